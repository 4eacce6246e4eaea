/* Preloaded into the program by the fault suite: makes the Nth allocation
 * fail, or the Nth and every later one, counting malloc, calloc, realloc
 * and aligned allocations from the start of the process.
 *
 *   FAILING_MALLOC_AT=N      the first allocation to fail (1 is the first)
 *   FAILING_MALLOC_ONLY=1    only that one; otherwise it and all later ones
 *   FAILING_MALLOC_COUNT=F   at exit, writes the number of allocations to F
 *
 * libfiu's preload library can fail every allocation or fail at random, but
 * not exactly the Nth one, which is what shows each allocation's failure. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static unsigned long allocations;
static unsigned long fail_at;
static int fail_only;
static int configured;

static void configure(void) {
  const char* at = getenv("FAILING_MALLOC_AT");
  const char* only = getenv("FAILING_MALLOC_ONLY");
  fail_at = at != NULL ? strtoul(at, NULL, 10) : 0;
  fail_only = only != NULL && strcmp(only, "1") == 0;
  configured = 1;
}

/* Whether this allocation is one to fail. */
static int fails(void) {
  if (!configured) configure();
  ++allocations;
  if (fail_at == 0 || allocations < fail_at) return 0;
  if (fail_only && allocations != fail_at) return 0;
  errno = ENOMEM;
  return 1;
}

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* pointer, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) { return fails() ? NULL : __libc_malloc(size); }
void* calloc(size_t count, size_t size) { return fails() ? NULL : __libc_calloc(count, size); }
void* realloc(void* pointer, size_t size) { return fails() ? NULL : __libc_realloc(pointer, size); }
void* memalign(size_t alignment, size_t size) { return fails() ? NULL : __libc_memalign(alignment, size); }
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** result, size_t alignment, size_t size) {
  void* pointer = memalign(alignment, size);
  if (pointer == NULL) return ENOMEM;
  *result = pointer;
  return 0;
}

__attribute__((destructor)) static void report_count(void) {
  const char* file = getenv("FAILING_MALLOC_COUNT");
  if (file == NULL) return;
  char text[32];
  const int length = snprintf(text, sizeof text, "%lu\n", allocations);
  const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (length > 0 && write(fd, text, (size_t)length) < 0) {
    /* nothing to do: the suite then sees no count */
  }
  close(fd);
}
