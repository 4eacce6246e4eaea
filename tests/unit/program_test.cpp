#include "runtime/program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "runtime/console.h"
#include "runtime/errors.h"
#include "support/captured_output.h"

namespace {

// The report with the module's name as "MODULE" and its location, when it
// is eight upper-case hexadecimal digits, as "XXXXXXXX".
std::string Generalized(std::string report) {
  for (const std::string module : {"unit_tests.exe", "unit_tests"}) {
    const std::size_t at = report.find(" module " + module + " at ");
    if (at != std::string::npos) {
      report.replace(at + 8, module.size(), "MODULE");
      break;
    }
  }
  const std::size_t at = report.find(" at ");
  if (at != std::string::npos && at + 12 <= report.size() &&
      report.find_first_not_of("0123456789ABCDEF", at + 4) == at + 12 &&
      report.substr(at + 4, 8) != "00000000") {
    report.replace(at + 4, 8, "XXXXXXXX");
  }
  return report;
}

struct ProgramCase {
  const char* name;
  void (*run)();
  int status;
  const char* report;
};

TEST(RunConsoleProgram, ReportsWhateverLeavesTheRunAndExitsWithOne) {
  const ProgramCase cases[] = {
      {"success", [] {}, 0, ""},
      {"typed error", [] { runtime::Raise<runtime::EIdSocketError>(10065); }, 1,
       "Exception EIdSocketError in module MODULE at XXXXXXXX.\r\nSocket Error # 10065\r\nNo route to "
       "host.\r\n\r\n"},
      {"no memory", [] { throw std::bad_alloc(); }, 1,
       "Exception EOutOfMemory in module MODULE at 00000000.\r\nOut of memory.\r\n\r\n"},
      {"other error", [] { throw std::runtime_error("odd"); }, 1,
       "Exception Exception in module MODULE at 00000000.\r\nodd.\r\n\r\n"},
      {"not an exception", [] { throw 42; }, 1,
       "Exception Exception in module MODULE at 00000000.\r\nUnknown exception.\r\n\r\n"},
  };
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    const std::string written = CapturedOutput({2}, [&] { status = runtime::RunConsoleProgram(c.run); });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(Generalized(written), c.report);
  }
}

// What standard output holds goes out before the report, never after it
// or into it.
TEST(RunConsoleProgram, WritesStandardOutputBeforeTheReport) {
  int status = -1;
  const std::string written = CapturedOutput({1, 2}, [&] {
    status = runtime::RunConsoleProgram([] {
      runtime::WriteConsoleLine("Done");
      runtime::Raise<runtime::EIdNotAllBytesSent>();
    });
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(
      Generalized(written),
      "Done\r\nException EIdNotAllBytesSent in module MODULE at XXXXXXXX.\r\nNot all bytes sent.\r\n\r\n");
}

// On success what standard output holds goes out as the run ends, once.
TEST(RunConsoleProgram, WritesStandardOutputOnceAtTheEnd) {
  int status = -1;
  const std::string written = CapturedOutput(
      {1, 2}, [&] { status = runtime::RunConsoleProgram([] { runtime::WriteConsoleLine("Done"); }); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(written, "Done\r\n");
}

// An error that leaves a noexcept function ends in std::terminate and is
// reported as what it is. With nothing in flight, the only way there is the
// C++ runtime failing to allocate the error it is raising: out of memory,
// reported in full. The dying run writes its report into a file, which
// works alike on every platform's death tests.
void RaiseThroughNoexcept() noexcept { runtime::Raise<runtime::EIdSocketError>(10065); }
void ThrowBadAlloc() { throw std::bad_alloc(); }
void RunOutOfMemoryThroughNoexcept() noexcept { ThrowBadAlloc(); }

// What a run that dies in std::terminate writes to standard error: the
// dying run writes its report into a file, which works alike on every
// platform's death tests. One death test per test, as Windows re-runs the
// test's body up to it in the child.
std::string ReportOfTerminatedRun(void (*run)()) {
  // One file per test, as tests may run side by side.
  const std::string name =
      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".txt";
  const char* const path = name.c_str();
  std::remove(path);
  EXPECT_EXIT(
      {
        std::FILE* report = std::fopen(path, "wb");
        if (report == nullptr || dup2(fileno(report), 2) < 0) std::_Exit(3);
        runtime::RunConsoleProgram(run);
      },
      ::testing::ExitedWithCode(1), "");
  std::FILE* report = std::fopen(path, "rb");
  if (report == nullptr) return "no report file";
  const std::string written = ReadAndClose(report);
  std::remove(path);
  return Generalized(written);
}

#define SKIP_DEATH_TEST_WHERE_EMULATED()                                                       \
  if (std::getenv("SYSLOGTEST_EMULATED") != nullptr) {                                         \
    GTEST_SKIP() << "qemu-user cannot follow the child of a death test; native builds run it"; \
  }

TEST(RunConsoleProgramDeathTest, ReportsTerminationWithNothingInFlightAsOutOfMemory) {
  SKIP_DEATH_TEST_WHERE_EMULATED();
  EXPECT_EQ(ReportOfTerminatedRun([] { std::terminate(); }),
            "Exception EOutOfMemory in module MODULE at 00000000.\r\nOut of memory.\r\n\r\n");
}

TEST(RunConsoleProgramDeathTest, ReportsATypedErrorThroughNoexceptAsWhatItIs) {
  SKIP_DEATH_TEST_WHERE_EMULATED();
  EXPECT_EQ(ReportOfTerminatedRun(RaiseThroughNoexcept),
            "Exception EIdSocketError in module MODULE at XXXXXXXX.\r\nSocket Error # 10065\r\nNo route to "
            "host.\r\n\r\n");
}

TEST(RunConsoleProgramDeathTest, ReportsRunningOutOfMemoryThroughNoexcept) {
  SKIP_DEATH_TEST_WHERE_EMULATED();
  EXPECT_EQ(ReportOfTerminatedRun(RunOutOfMemoryThroughNoexcept),
            "Exception EOutOfMemory in module MODULE at 00000000.\r\nOut of memory.\r\n\r\n");
}

}  // namespace
