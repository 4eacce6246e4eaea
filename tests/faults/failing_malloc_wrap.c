/* Linked into a test build of a statically linked program, with
 * -Wl,--wrap=malloc,--wrap=calloc,--wrap=realloc: makes the Nth allocation
 * fail, or the Nth and every later one, as failing_malloc.c does for a
 * program that a preloaded library reaches. It counts what is allocated
 * through those symbols: by the program, the C++ runtime, and the C
 * library where it calls them by name, but not where it calls its
 * allocator by its own internal names.
 * (The variables that steer it: failing_malloc_counter.h.) */
#include <stddef.h>

#include "failing_malloc_counter.h"

void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* pointer, size_t size);

void* __wrap_malloc(size_t size) { return fails() ? NULL : __real_malloc(size); }
void* __wrap_calloc(size_t count, size_t size) { return fails() ? NULL : __real_calloc(count, size); }
void* __wrap_realloc(void* pointer, size_t size) { return fails() ? NULL : __real_realloc(pointer, size); }
