/* The counter that failing_malloc.c and failing_malloc_wrap.c share: which
 * allocation is to fail, read from the environment, and the count written
 * at exit.
 *
 *   FAILING_MALLOC_AT=N      the first allocation to fail (1 is the first)
 *   FAILING_MALLOC_ONLY=1    only that one; otherwise it and all later ones
 *   FAILING_MALLOC_COUNT=F   at exit, writes the number of allocations to F */
#include <errno.h>
#include <fcntl.h>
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
