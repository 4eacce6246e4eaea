// Runs the program named by its argument with the console's input buffer
// as standard output: the console accepts it as a console (GetConsoleMode
// succeeds) and refuses to have anything written to it, which is how a
// console write fails for a test. Exits with the program's status.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) return 100;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherited, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return 101;
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = input;
  start.hStdOutput = input;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (CreateProcessA(argv[1], nullptr, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process) == 0)
    return 102;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 103;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
