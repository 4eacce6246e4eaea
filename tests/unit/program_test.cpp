#include "runtime/program.h"

#include <gtest/gtest.h>

#include <new>
#include <regex>
#include <stdexcept>
#include <string>

#include "runtime/errors.h"

namespace {

struct ProgramCase {
  const char* name;
  void (*run)();
  int status;
  const char* report;  // a regular expression for all of standard error
};

TEST(RunConsoleProgram, ReportsWhateverLeavesTheRunAndExitsWithOne) {
  const ProgramCase cases[] = {
      {"success", [] {}, 0, ""},
      {"typed error", [] { runtime::Raise<runtime::EIdSocketError>(10065); }, 1,
       "Exception EIdSocketError in module unit_tests(\\.exe)? at [0-9A-F]{8}\\.\r\n"
       "Socket Error # 10065\r\nNo route to host\\.\r\n\r\n"},
      {"no memory", [] { throw std::bad_alloc(); }, 1,
       "Exception EOutOfMemory in module unit_tests(\\.exe)? at 00000000\\.\r\nOut of memory\\.\r\n\r\n"},
      {"other error", [] { throw std::runtime_error("odd"); }, 1,
       "Exception Exception in module unit_tests(\\.exe)? at 00000000\\.\r\nodd\\.\r\n\r\n"},
      {"not an exception", [] { throw 42; }, 1,
       "Exception Exception in module unit_tests(\\.exe)? at 00000000\\.\r\nUnknown exception\\.\r\n\r\n"},
  };
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    const int status = runtime::RunConsoleProgram(c.run);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(std::regex_match(written, std::regex(c.report))) << written;
  }
}

}  // namespace
