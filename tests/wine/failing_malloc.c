/* Linked into a test build of the Windows program only, with
 * -Wl,--wrap=malloc,--wrap=calloc,--wrap=realloc: makes the Nth allocation
 * fail, or the Nth and every later one, counting from the start of the
 * process. Wine's heap cannot be failed from outside, as a preloaded
 * library fails the Linux program's.
 *
 *   FAILING_MALLOC_AT=N      the first allocation to fail (1 is the first)
 *   FAILING_MALLOC_ONLY=1    only that one; otherwise it and all later ones
 *   FAILING_MALLOC_COUNT=F   at exit, writes to F the number of allocations
 *                            made before main and in all
 *
 * Only the Windows API is used here: the C runtime's own functions may
 * allocate, and would count. */
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <windows.h>

static unsigned long allocations;
static unsigned long before_main;
static unsigned long fail_at;
static int fail_only;
static int configured;

static unsigned long variable_number(const char* name) {
  char text[24];
  const DWORD length = GetEnvironmentVariableA(name, text, sizeof text);
  unsigned long number = 0;
  if (length == 0 || length >= sizeof text) return 0;
  for (DWORD i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    number = number * 10 + (text[i] - '0');
  return number;
}

static void write_count(void) {
  char path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("FAILING_MALLOC_COUNT", path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  char text[48];
  int used = sizeof text;
  const unsigned long numbers[] = {allocations, before_main};
  text[--used] = '\n';
  for (int i = 0; i < 2; ++i) {
    if (i > 0) text[--used] = ' ';
    unsigned long number = numbers[i];
    do {
      text[--used] = (char)('0' + number % 10);
      number /= 10;
    } while (number != 0);
  }
  const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written;
  WriteFile(file, text + used, (DWORD)(sizeof text - used), &written, NULL);
  CloseHandle(file);
}

/* Whether this allocation is one to fail. */
static int fails(void) {
  if (!configured) {
    fail_at = variable_number("FAILING_MALLOC_AT");
    fail_only = variable_number("FAILING_MALLOC_ONLY") == 1;
    configured = 1;
  }
  ++allocations;
  if (fail_at == 0 || allocations < fail_at) return 0;
  if (fail_only && allocations != fail_at) return 0;
  errno = ENOMEM;
  return 1;
}

void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* pointer, size_t size);

void* __wrap_malloc(size_t size) { return fails() ? NULL : __real_malloc(size); }
void* __wrap_calloc(size_t count, size_t size) { return fails() ? NULL : __real_calloc(count, size); }
void* __wrap_realloc(void* pointer, size_t size) { return fails() ? NULL : __real_realloc(pointer, size); }

/* Where the C and C++ runtimes' start-up ends and the program begins.
 * Linked with -Wl,--wrap=main. */
int __real_main(int argc, char** argv);
int __wrap_main(int argc, char** argv) {
  before_main = allocations;
  return __real_main(argc, argv);
}

/* The count is wanted when the program ends through exit(), as a run
 * without a fault does; registering a handler with atexit would itself
 * allocate. Linked with -Wl,--wrap=exit. */
void __real_exit(int status) __attribute__((noreturn));
void __wrap_exit(int status) {
  write_count();
  __real_exit(status);
}
