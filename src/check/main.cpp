// syslogtest-check [--all] [--from NAME] [--wait SECONDS] [--expect FILE]
// [--json] FILE|FOLDER|-...:
// reads what a collector filed and tells, for the runs of syslogtest it
// finds there, which of the eight messages arrived, where each was filed
// and how, and which are missing.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "check/checker.h"
#include "check/printable.h"
#include "check/progress.h"
#include "runtime/console_streams.h"

namespace {

// Printed to standard error after a usage error, and to standard output ahead of kHelp for --help.
constexpr const char* kUsage =
    "usage: syslogtest-check [--all] [--from NAME] [--wait SECONDS] [--expect FILE] [--json]\n"
    "                        FILE|FOLDER|-...\n";
// One day in seconds, 86400, the upper bound that ReadSeconds accepts for --wait.
constexpr int kLongestWait = 24 * 60 * 60;

constexpr const char* kHelp =
    "Reads what a syslog collector filed and tells, for the runs of syslogtest found\n"
    "there, which of the eight messages arrived, where each was filed and how, and\n"
    "which are missing. Folders are read through every regular file below them,\n"
    "links not followed; compressed files are read as what they hold, and a line\n"
    "that is JSON as a store's record; - is standard input.\n"
    "\n"
    "  --all            every run of each sender, not only the newest\n"
    "  --from NAME      only the runs of the machine called NAME\n"
    "  --wait SECONDS   follow the files as they grow, until a run filed meanwhile\n"
    "                   has all eight, or the time is up\n"
    "  --expect FILE    the machines that should report, one name a line: each is\n"
    "                   complete, incomplete or silent, others not expected\n"
    "  --json           one JSON object a line for each machine\n"
    "\n"
    "Exit status: 0 when every run reported (every machine expected) has all eight,\n"
    "1 when one misses any, is silent, or none was found, 2 for a usage error or\n"
    "input that could not be read.\n";

// Prints the problem when there is one, then the usage text, and returns kTrouble, the status for
// usage errors.
int Usage(const std::string& problem) {
  if (!problem.empty()) static_cast<void>(std::fprintf(stderr, "syslogtest-check: %s\n", problem.c_str()));
  static_cast<void>(std::fputs(kUsage, stderr));
  return check::kTrouble;
}

// A whole number of seconds from 1 to a day.
bool ReadSeconds(std::string_view text, int& seconds) {
  // Five digits at most keep the running value within int (99999); the range check then rejects
  // anything above 86400, as well as 0.
  if (text.empty() || text.size() > 5) return false;
  seconds = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    seconds = seconds * 10 + (c - '0');
  }
  return seconds >= 1 && seconds <= kLongestWait;
}

}  // namespace

int main(int argc, char** argv) {
  runtime::PrepareStandardStreams();
  check::Options options;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Everything after "--", a lone "-" for standard input, and any argument not starting with '-'
    // is an input in its order.
    if (options_end || argument == "-" || argument.substr(0, 1) != "-") {
      options.inputs.emplace_back(argument);
      continue;
    }
    // --name VALUE or --name=VALUE
    const std::size_t equals = argument.find('=');
    // The part before '=', or the whole argument when it has none: "--wait=30" gives the name
    // "--wait" and the value "30".
    const std::string_view name = argument.substr(0, equals);
    // Takes the text after '=' or else the next argument, advancing i so that the loop skips it.
    // It fails only when no argument is left, and "--from=" yields an empty value that the callers
    // reject.
    const auto value = [&](std::string_view& out) {
      if (equals != std::string_view::npos) {
        out = argument.substr(equals + 1);
        return true;
      }
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string_view text;
    // Options without a value are compared whole, so "--all=x" falls through to an unknown option.
    if (argument == "--") {
      options_end = true;
    } else if (argument == "--help") {
      static_cast<void>(std::fputs(kUsage, stdout));
      static_cast<void>(std::fputs(kHelp, stdout));
      // Exits 0 only if standard output could be flushed, so that a write to a closed pipe ends in
      // kTrouble.
      return std::fflush(stdout) == 0 ? 0 : check::kTrouble;
    } else if (argument == "--all") {
      options.every_run = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (name == "--expect") {
      if (!value(text) || text.empty())
        return Usage("--expect needs a file of the machines that should report");
      options.expect = text;
    } else if (name == "--from") {
      if (!value(text) || text.empty()) return Usage("--from needs the name of a machine");
      options.from = text;
    } else if (name == "--wait") {
      int seconds = 0;
      if (!value(text) || !ReadSeconds(text, seconds))
        return Usage("--wait needs a number of seconds from 1 to 86400");
      options.wait_seconds = seconds;
    } else {
      return Usage("unknown option '" + check::Printable(argument) + "'");
    }
  }
  if (options.inputs.empty()) return Usage("name the files or folders to read, or - for standard input");

  try {
    // Progress is told whether standard error is a console.
    check::Progress progress(runtime::IsConsole(runtime::StandardStream::kError));
    check::Checker checker(std::move(options), progress);
    return checker.Check(stdout);
  } catch (const std::bad_alloc&) {
    static_cast<void>(std::fputs("syslogtest-check: out of memory\n", stderr));
    return check::kTrouble;
  }
}
