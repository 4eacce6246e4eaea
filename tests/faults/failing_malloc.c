/* Preloaded into the program by the fault suite: makes the Nth allocation
 * fail, or the Nth and every later one, counting malloc, calloc, realloc
 * and aligned allocations from the start of the process.
 * (The variables that steer it: failing_malloc_counter.h.)
 *
 * libfiu's preload library can fail every allocation or fail at random, but
 * not exactly the Nth one, which is what shows each allocation's failure. */
#define _GNU_SOURCE
#include <stddef.h>

#include "failing_malloc_counter.h"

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
