#include "check/checker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "check/input_stream.h"
#include "check/line_messages.h"
#include "check/printable.h"
#include "check/report.h"
#include "runtime/ascii.h"
#include "runtime/local_time.h"
#include "runtime/pause.h"

namespace check {

namespace {

// Machine names are told apart without regard to letter case, as Windows
// reports its own in capitals.
bool SameName(std::string_view a, std::string_view b) { return runtime::EqualsIgnoringAsciiCase(a, b); }

std::string Quoted(const std::string& path) { return "'" + Printable(path) + "'"; }

// This machine's local time, as a stamp's milliseconds count: a sender's
// stamp far ahead of it was not made by a clock that is right.
std::int64_t NowInMilliseconds() {
  constexpr double kMillisecondsADay = 24.0 * 60 * 60 * 1000;
  return std::llround(runtime::CurrentLocalTime() * kMillisecondsADay);
}

}  // namespace

Checker::Checker(Options options, Progress& progress)
    : options_(std::move(options)),
      progress_(progress),
      log_(options_.every_run, NowInMilliseconds()),
      open_budget_(files::OpenFileBudget()),
      scanner_(
          [this](std::uint64_t line, std::string_view text) { Found(current_file_, false, line, text); }) {}

void Checker::Found(std::size_t file, bool while_waiting, std::uint64_t line, std::string_view text) {
  FindMessages(text, [&](const Sighting& sighting) {
    if (!options_.from.empty() && !SameName(sighting.sender, options_.from)) return;
    log_.Add(sighting, file, line, waiting_ || while_waiting);
  });
}

void Checker::Problem(const std::string& text) {
  progress_.Clear();
  static_cast<void>(std::fprintf(stderr, "syslogtest-check: %s\n", text.c_str()));
  troubled_ = true;
}

void Checker::Track(const InputName& name) {
  Tracked input;
  input.name = name;
  input.file = file_names_.size();
  file_names_.push_back(name.path == "-" ? "(standard input)" : name.path);
  inputs_.push_back(std::move(input));
}

void Checker::Scan(InputStream& stream, LineScanner& scanner) {
  std::uint64_t counted = stream.FileBytes();
  for (bool first = true;; first = false) {
    // Between any two blocks of however large a file, the wait's end holds.
    if (!first && deadline_ && std::chrono::steady_clock::now() >= *deadline_) {
      time_up_ = true;
      break;
    }
    char* space = scanner.Space();  // first: it makes the room SpaceSize() tells
    const std::size_t got = stream.Read(space, scanner.SpaceSize());
    if (got == 0) break;
    scanner.Filled(got);
    bytes_ += stream.FileBytes() - counted;
    counted = stream.FileBytes();
    progress_.Reading(current_file_, inputs_.size(), bytes_);
  }
  bytes_ += stream.FileBytes() - counted;
}

void Checker::Guarded(Tracked& input, const std::function<void()>& read) {
  current_file_ = input.file;
  std::string problem;
  try {
    read();
    return;
  } catch (const files::FileError& error) {
    problem = "cannot read " + Quoted(file_names_[input.file]) + ": " + error.what();
    // A file that could not be opened may yet be, while waiting.
    input.unopened = !input.open.has_value();
    input.done = !input.unopened;
  } catch (const DamagedInput& error) {
    problem =
        Quoted(file_names_[input.file]) + " is damaged: " + error.what() + "; what came before was read";
    input.done = true;
  }
  // Nothing of it is read again: its descriptor goes at once.
  input.pipe_scanner.reset();
  input.pipe.reset();
  Close(input);
  // Told once, and again only when the reason changes.
  if (problem != input.problem) Problem(problem);
  input.problem = problem;
}

void Checker::Close(Tracked& input) {
  input.open.reset();
  if (input.kept) --kept_open_;
  input.kept = false;
}

void Checker::ReadFirst(Tracked& input) {
  Guarded(input, [this, &input] {
    const bool standard_input = input.name.path == "-";
    if (!standard_input) {
      const std::optional<files::FileStatus> listed = files::StatusAt(input.name.path, input.name.named);
      if (options_.wait_seconds && !listed) {
        input.missing = true;  // it may yet come
        return;
      }
      // Known before it is opened, so that one that cannot be is not
      // taken up again as new at every look while waiting.
      if (listed) {
        input.identity = listed->identity;
        input.identified = true;
      }
    }
    input.open = standard_input ? files::InputFile::StandardInput()
                                : files::InputFile(input.name.path, input.name.named);
    const files::FileStatus status = input.open->Status();
    if (status.kind == files::FileKind::kFolder) {  // it became one since it was listed
      input.open.reset();
      return;
    }
    // A named fifo is read as a pipe; what a folder held must still be the
    // regular file that was listed, not something put in its place since.
    const bool regular = status.kind == files::FileKind::kRegular;
    if (!regular && (status.kind != files::FileKind::kPipe || !input.name.named)) {
      throw files::FileError("it is not a regular file");
    }
    if (!input.name.named && status.identity != input.name.listed) {
      throw files::FileError("it changed while it was being read");
    }
    if (status.system_view) throw files::FileError(kSystemViewReason);
    input.identity = status.identity;
    input.identified = true;
    if (status.kind == files::FileKind::kPipe && options_.wait_seconds) {
      // Read as it comes, so that waiting for it can end. A pipe has no
      // past: what comes down it, now or later, counts as filed meanwhile.
      input.pipe = std::make_unique<InputStream>(*input.open, true);
      input.pipe_scanner =
          std::make_unique<LineScanner>([this, file = input.file](std::uint64_t line, std::string_view text) {
            Found(file, true, line, text);
          });
      ReadPipe(input);
      return;
    }
    ReadFile(input);
    // Only a plain file that may grow is kept open, while waiting, and only
    // as many as the descriptors allow: the others are opened at each look.
    if (status.kind == files::FileKind::kPipe) input.done = true;
    if (input.done || !options_.wait_seconds || kept_open_ >= open_budget_) {
      input.open.reset();
    } else {
      input.kept = true;
      ++kept_open_;
    }
  });
}

void Checker::ReadFile(Tracked& input) {
  if (input.offset > 0) input.open->SeekTo(input.offset);  // a pipe is read once, and cannot seek
  InputStream stream(*input.open, input.offset == 0);
  scanner_.Restart(input.line_ends);
  try {
    Scan(stream, scanner_);
  } catch (const DamagedInput&) {
    scanner_.Finish();  // what came before the damage
    throw;
  }
  input.offset += scanner_.Consumed();
  input.line_ends = scanner_.LineEnds();
  scanner_.Finish();
  input.done = stream.Compressed();
  if (stream.Unfinished()) NoteUnfinished(input);
}

void Checker::NoteUnfinished(const Tracked& input) {
  progress_.Clear();
  static_cast<void>(
      std::fprintf(stderr,
                   "syslogtest-check: note: %s ends inside its compressed data, as a file still "
                   "being written does: read as far as it goes\n",
                   Quoted(file_names_[input.file]).c_str()));
}

void Checker::ReadPipe(Tracked& input) {
  Guarded(input, [this, &input] {
    LineScanner& scanner = *input.pipe_scanner;
    while (input.open->WaitForData(0)) {
      const std::uint64_t before = input.pipe->FileBytes();
      char* space = scanner.Space();
      const std::size_t got = input.pipe->Read(space, scanner.SpaceSize());
      bytes_ += input.pipe->FileBytes() - before;
      if (got == 0) {
        scanner.Finish();
        input.done = true;
        if (input.pipe->Unfinished()) NoteUnfinished(input);
        return;
      }
      scanner.Filled(got);
    }
  });
}

// One look at every input while waiting: what was added to each file, a
// file that took another's place at its path (a rotation) or was cut
// back, files new in the folders named, and what came down a pipe.
void Checker::Look() {
  for (const std::string& argument : options_.inputs) {
    std::optional<files::FileStatus> status;
    try {
      status = files::StatusAt(argument, true);
    } catch (const files::FileError&) {
      continue;
    }
    if (!status || status->kind != files::FileKind::kFolder) continue;
    for (const InputName& name : ListFolder(argument, [](const std::string&, const std::string&) {})) {
      std::optional<files::FileStatus> found;
      try {
        found = files::StatusAt(name.path, false);
      } catch (const files::FileError&) {
        continue;
      }
      const auto known = [&found](const Tracked& input) {
        return input.identified && input.identity == found->identity;
      };
      if (!found || std::any_of(inputs_.begin(), inputs_.end(), known)) continue;
      Track(name);
      ReadFirst(inputs_.back());
    }
  }
  for (Tracked& input : inputs_) {
    if (input.done) continue;
    if (input.pipe) {
      ReadPipe(input);
      continue;
    }
    if (input.missing || input.unopened) {
      input.missing = input.unopened = false;
      ReadFirst(input);
      continue;
    }
    if (time_up_) break;
    Guarded(input, [this, &input] {
      const bool reopened = !input.open;
      if (reopened) {
        // Not kept open: found again by its name, as what it was, or as
        // the file that took its place since the last look.
        const std::optional<files::FileStatus> at_path = files::StatusAt(input.name.path, input.name.named);
        if (!at_path || at_path->kind != files::FileKind::kRegular) return;
        input.open = files::InputFile(input.name.path, input.name.named);
        const files::FileStatus opened = input.open->Status();
        if (opened.kind != files::FileKind::kRegular) throw files::FileError("it is not a regular file");
        if (opened.identity != input.identity) {
          input.identity = opened.identity;
          input.offset = input.line_ends = 0;
        }
      }
      const files::FileStatus now = input.open->Status();
      if (now.size < input.offset) {  // cut back where it stands, as copytruncate does
        input.offset = input.line_ends = 0;
        input.open->SeekTo(0);
      }
      if (now.size > input.offset) ReadFile(input);
      const std::optional<files::FileStatus> at_path = files::StatusAt(input.name.path, input.name.named);
      if (!input.done && at_path && at_path->kind == files::FileKind::kRegular &&
          at_path->identity != input.identity) {
        // Rotated: what was written to the old file is read; now the new
        // one, unless a folder's listing already took it up.
        const auto taken = [&at_path](const Tracked& other) {
          return other.identified && other.identity == at_path->identity;
        };
        if (std::any_of(inputs_.begin(), inputs_.end(), taken)) {
          input.done = true;
          Close(input);
          return;
        }
        input.open = files::InputFile(input.name.path, input.name.named);
        input.identity = input.open->Status().identity;
        input.offset = input.line_ends = 0;
        ReadFile(input);
      }
      if (reopened) input.open.reset();
    });
  }
}

bool Checker::AllArrivedWhileWaiting() const {
  const std::vector<Run> runs = log_.Runs(false, true);
  return !runs.empty() &&
         std::all_of(runs.begin(), runs.end(), [](const Run& run) { return run.Complete(); });
}

std::string Checker::Searched() const {
  std::string names;
  for (const std::string& input : options_.inputs) names += (names.empty() ? "" : ", ") + Printable(input);
  return std::to_string(file_names_.size()) + (file_names_.size() == 1 ? " file, " : " files, ") +
         ByteCount(bytes_) + ": " + names;
}

int Checker::Check(std::FILE* out) {
  // The wait bounds the whole run, its first reading too.
  if (options_.wait_seconds) {
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(*options_.wait_seconds);
  }
  for (const InputName& name :
       ListInputs(options_.inputs, [this](const std::string&path, const std::string&reason) {
         Problem("cannot read " + Quoted(path) + ": " + reason);
       })) {
    Track(name);
  }
  for (Tracked& input : inputs_) {
    if (time_up_) break;
    ReadFirst(input);
  }

  if (options_.wait_seconds) {
    waiting_ = true;
    while (!time_up_ && !AllArrivedWhileWaiting()) {
      const auto left = *deadline_ - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) break;
      progress_.Waiting(
          std::chrono::duration_cast<std::chrono::seconds>(left + std::chrono::milliseconds(999)));
      runtime::Pause(kLookEvery);
      Look();
    }
    for (const Tracked& input : inputs_) {
      if (input.missing) Problem("cannot read " + Quoted(file_names_[input.file]) + ": it never appeared");
    }
  }
  progress_.Clear();
  if (time_up_) Problem("the time waited was up before every file was read to its end");
  if (log_.MachinesBeyondLimit() > 0) {
    Problem("messages came from more than " + std::to_string(MessageLog::kMostMachines) + " machines: the " +
            std::to_string(log_.MachinesBeyondLimit()) + " lines of those met after the first " +
            std::to_string(MessageLog::kMostMachines) + " were not kept, and are not reported");
  }

  const std::vector<Run> runs = log_.Runs(options_.every_run, waiting_);
  // Written run by run, so that a report of many machines is never held
  // whole in memory.
  bool written = true;
  const auto write = [&](const std::string& text) {
    written = written && std::fputs(text.c_str(), out) >= 0;
  };
  for (std::size_t i = 0; i < runs.size() && written; ++i)
    write((i == 0 ? "" : "\n") + RunReport(runs[i], file_names_));
  if (runs.empty()) {
    const std::string from = options_.from.empty() ? "" : " from " + Printable(options_.from);
    write(waiting_ ? "No message of syslogtest" + from + " was filed in the " +
                         std::to_string(*options_.wait_seconds) + " seconds waited, in " + Searched() + "\n"
                   : "No message of syslogtest" + from + " was found in " + Searched() + "\n");
  }
  for (const AheadOfClock& ahead : log_.AheadOfTheClock()) write(AheadReport(ahead));
  if (!written || std::fflush(out) != 0) {
    Problem(std::string("cannot write the report: ") + std::strerror(errno));
    return kTrouble;
  }
  if (troubled_) return kTrouble;
  const bool all =
      !runs.empty() && std::all_of(runs.begin(), runs.end(), [](const Run& run) { return run.Complete(); });
  return all ? kAllArrived : kNotAllArrived;
}

}  // namespace check
