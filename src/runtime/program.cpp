#include "runtime/program.h"

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "runtime/console.h"
#include "runtime/errors.h"
#include "runtime/format_settings.h"
#include "runtime/report.h"

namespace runtime {

namespace {

constexpr int kFailureStatus = 1;

void ReportUncaught(std::string_view kind, std::string_view message, const void* raised_at) noexcept {
  FlushStandardOutput();
  try {
    WriteStandardError(
        ConvertAnsiToOem(UncaughtErrorReport(kind, ModuleFileName(), ModuleOffset(raised_at), message)));
  } catch (...) {
    // Building the report needs memory; say at least what happened.
    WriteStandardError("Exception ");
    WriteStandardError(kind);
    WriteStandardError("\r\n\r\n");
  }
}

}  // namespace

int RunConsoleProgram(void (*run)()) {
  try {
    PrepareConsole();
    LoadLocaleFormatSettings();
    run();
  } catch (const Exception& error) {
    ReportUncaught(error.Kind(), error.Message(), error.RaisedAt());
    return kFailureStatus;
  } catch (const std::bad_alloc&) {
    ReportUncaught("EOutOfMemory", "Out of memory", nullptr);
    return kFailureStatus;
  } catch (const std::exception& error) {
    ReportUncaught("Exception", error.what(), nullptr);
    return kFailureStatus;
  } catch (...) {
    ReportUncaught("Exception", "Unknown exception", nullptr);
    return kFailureStatus;
  }
  FlushStandardOutput();
  return 0;
}

}  // namespace runtime
