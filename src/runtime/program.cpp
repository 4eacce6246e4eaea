#include "runtime/program.h"

#include <cstdlib>
#include <exception>
#include <new>

#include "runtime/console.h"
#include "runtime/errors.h"
#include "runtime/format_settings.h"
#include "runtime/report.h"

namespace runtime {

namespace {

constexpr int kFailureStatus = 1;

// Reports the error in flight, whatever its type; called only while one is.
void ReportCurrentError() noexcept {
  try {
    throw;
  } catch (const Exception& error) {
    WriteUncaughtErrorReport(error.Kind(), error.Message(), error.RaisedAt());
  } catch (const std::bad_alloc&) {
    WriteUncaughtErrorReport("EOutOfMemory", "Out of memory", nullptr);
  } catch (const std::exception& error) {
    WriteUncaughtErrorReport("Exception", error.what(), nullptr);
  } catch (...) {
    WriteUncaughtErrorReport("Exception", "Unknown exception", nullptr);
  }
}

// An error that escapes a noexcept function is reported as what it is.
// With no error in flight, the only way the program gets here is the C++
// runtime failing to allocate the object of an error it is raising:
// memory has run out, so that is what is reported.
[[noreturn]] void ReportTermination() noexcept {
  if (std::current_exception() != nullptr) {
    ReportCurrentError();
  } else {
    WriteUncaughtErrorReport("EOutOfMemory", "Out of memory", nullptr);
  }
  std::_Exit(kFailureStatus);
}

}  // namespace

int RunConsoleProgram(void (*run)()) {
  std::set_terminate(ReportTermination);
  try {
    PrepareConsole();
    LoadLocaleFormatSettings();
    run();
  } catch (...) {
    ReportCurrentError();
    return kFailureStatus;
  }
  FlushStandardOutput();
  return 0;
}

}  // namespace runtime
