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

// The C++ runtime ends up here when it cannot even allocate the object of
// an error it is raising: memory has run out. Report that as any other
// uncaught error rather than abort.
[[noreturn]] void ReportTermination() noexcept {
  if (std::current_exception() == nullptr) {
    WriteUncaughtErrorReport("EOutOfMemory", "Out of memory", nullptr);
  } else {
    WriteUncaughtErrorReport("Exception", "Unknown exception", nullptr);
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
  } catch (const Exception& error) {
    WriteUncaughtErrorReport(error.Kind(), error.Message(), error.RaisedAt());
    return kFailureStatus;
  } catch (const std::bad_alloc&) {
    WriteUncaughtErrorReport("EOutOfMemory", "Out of memory", nullptr);
    return kFailureStatus;
  } catch (const std::exception& error) {
    WriteUncaughtErrorReport("Exception", error.what(), nullptr);
    return kFailureStatus;
  } catch (...) {
    WriteUncaughtErrorReport("Exception", "Unknown exception", nullptr);
    return kFailureStatus;
  }
  FlushStandardOutput();
  return 0;
}

}  // namespace runtime
