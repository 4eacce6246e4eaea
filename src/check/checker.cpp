#include "check/checker.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "check/fleet.h"
#include "check/input_stream.h"
#include "check/line_messages.h"
#include "check/printable.h"
#include "check/report.h"
#include "check/shared_chunks.h"
#include "runtime/ascii.h"
#include "runtime/local_time.h"
#include "runtime/pause.h"

namespace check {

namespace {

// Machine names are told apart without regard to letter case, as Windows
// reports its own in capitals.
bool SameName(std::string_view a, std::string_view b) { return runtime::EqualsIgnoringAsciiCase(a, b); }

std::string Quoted(const std::string& path) { return "'" + Printable(path) + "'"; }

// How much of a file's first content tells a copy of it, and how much of
// what stands before the offset tells that it was not cut back and
// written again: log lines begin with their time, so a copy begins as the
// file did and new lines differ from the old.
constexpr std::size_t kHeadSize = 256;
constexpr std::size_t kTailSize = 64;

// Up to size bytes of file from offset on: fewer only at its end.
std::string ReadAt(files::InputFile& file, std::uint64_t offset, std::size_t size) {
  file.SeekTo(offset);
  std::string bytes(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const std::size_t more = file.Read(bytes.data() + got, size - got);
    if (more == 0) break;
    got += more;
  }
  bytes.resize(got);
  return bytes;
}

// This machine's local time, as a stamp's milliseconds count: a sender's
// stamp far ahead of it was not made by a clock that is right.
std::int64_t NowInMilliseconds() {
  constexpr double kMillisecondsADay = 24.0 * 60 * 60 * 1000;
  return std::llround(runtime::CurrentLocalTime() * kMillisecondsADay);
}

// Writes each machine's part of a report to out, in order; false where a
// write failed. The parts are made a block at a time, every other block on
// the helper, so that a fleet's report takes about half as long to make
// (a report of one block starts no thread), and memory holds two blocks,
// never the whole report.
bool WriteEach(const std::vector<Machine>& machines, std::FILE* out, runtime::Background& helper,
               const std::function<std::string(const Machine&)>& part) {
  constexpr std::size_t kBlock = 1024;
  const auto make = [&machines, &part](std::size_t from, std::size_t to, std::string& text) {
    text.clear();
    for (std::size_t i = from; i < to; ++i) text += part(machines[i]);
  };
  std::string mine;
  std::string theirs;
  const runtime::Settle settle{helper};  // nothing of theirs is left to the helper past this
  for (std::size_t from = 0; from < machines.size(); from += 2 * kBlock) {
    const std::size_t middle = std::min(from + kBlock, machines.size());
    const std::size_t to = std::min(middle + kBlock, machines.size());
    if (middle < to) helper.Begin([&make, &theirs, middle, to] { make(middle, to, theirs); });
    make(from, middle, mine);
    if (middle < to) helper.Finish();
    if (std::fputs(mine.c_str(), out) < 0 || (middle < to && std::fputs(theirs.c_str(), out) < 0))
      return false;
  }
  return true;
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
  FindMessages(text, [&](const Sighting& sighting) { Keep(file, while_waiting, line, sighting); });
}

void Checker::Keep(std::size_t file, bool while_waiting, std::uint64_t line, const Sighting& sighting) {
  if (!options_.from.empty() && !SameName(sighting.sender, options_.from)) return;
  log_.Add(sighting, file, line, waiting_ || while_waiting);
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

void Checker::Scan(InputStream& stream, LineScanner& scanner, std::string* head) {
  std::uint64_t counted = stream.FileBytes();
  for (bool first = true;; first = false) {
    // Between any two blocks of however large a file, the wait's end holds;
    // a file whose end comes next was read to its end all the same.
    const bool late = !first && deadline_ && std::chrono::steady_clock::now() >= *deadline_;
    char* space = scanner.Space();  // first: it makes the room SpaceSize() tells
    const std::size_t got = stream.Read(space, scanner.SpaceSize());
    if (got == 0) break;
    if (head != nullptr && head->size() < kHeadSize)
      head->append(space, std::min(got, kHeadSize - head->size()));
    scanner.Filled(got);
    bytes_ += stream.FileBytes() - counted;
    counted = stream.FileBytes();
    progress_.Reading(current_file_, inputs_.size(), bytes_);
    if (late) {
      time_up_ = true;
      break;
    }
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

void Checker::NotThere(Tracked& input) {
  // A file named may yet come; one met in a folder went since, before
  // anything of it was read.
  input.missing = input.name.named;
  input.done = !input.name.named;
}

void Checker::ReadFirst(Tracked& input) {
  Guarded(input, [this, &input] {
    const bool standard_input = input.name.path == "-";
    if (!standard_input) {
      const std::optional<files::FileStatus> listed = files::StatusAt(input.name.path, input.name.named);
      if (options_.wait_seconds && !listed) {
        NotThere(input);
        return;
      }
      // Known before it is opened, so that one that cannot be is not
      // taken up again as new at every look while waiting.
      if (listed) {
        input.identity = listed->identity;
        input.identified = true;
      }
    }
    if (standard_input) {
      input.open = files::InputFile::StandardInput();
    } else if (!options_.wait_seconds) {
      input.open = files::InputFile(input.name.path, input.name.named);
    } else if (!OpenAtName(input)) {
      NotThere(input);
      return;
    }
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
      if (!options_.wait_seconds) throw files::FileError("it changed while it was being read");
      // Another file took the name since it was listed, as a rotation
      // renames files onto others: the next look takes each up where it is.
      input.open.reset();
      input.identified = false;
      input.done = true;
      return;
    }
    if (status.system_view) throw files::FileError(kSystemViewReason);
    input.identity = status.identity;
    input.identified = true;
    // Named twice, or named and found in a folder named too: read once,
    // under the name it was met by first.
    if (KnownElsewhere(&input, status.identity)) {
      input.done = true;
      input.open.reset();
      return;
    }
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

bool Checker::OpenAtName(Tracked& input) {
  try {
    input.open = files::InputFile(input.name.path, input.name.named);
    return true;
  } catch (const files::FileError&) {
    // A rotation removes and renames files at any moment: one that went
    // from its name just now is gone, not unreadable.
    const std::optional<files::FileStatus> now = files::StatusAt(input.name.path, input.name.named);
    if (now && now->identity == input.identity) throw;
    return false;
  }
}

void Checker::ReadFile(Tracked& input) {
  const bool skip = std::exchange(input.skip_content, false);
  if (!skip) ReadInChunks(input);
  // A pipe is read once, and cannot seek.
  if (input.offset > 0 && !skip) input.open->SeekTo(input.offset);
  InputStream stream(*input.open, input.offset == 0 || skip);
  if (skip) {
    // What was read before of the file this is a copy of.
    std::vector<char> passed(std::min<std::uint64_t>(input.offset, LineScanner::kBlockSize));
    for (std::uint64_t left = input.offset; left > 0;) {
      const std::size_t got = stream.Read(passed.data(), std::min<std::uint64_t>(left, passed.size()));
      if (got == 0) break;
      left -= got;
    }
  }
  scanner_.Restart(input.line_ends);
  try {
    Scan(stream, scanner_, input.offset == 0 ? &input.head : nullptr);
  } catch (const DamagedInput&) {
    scanner_.Finish();  // what came before the damage
    throw;
  }
  input.offset += scanner_.Consumed();
  input.line_ends = scanner_.LineEnds();
  scanner_.Finish();
  input.done = stream.Compressed();
  if (stream.Unfinished()) NoteUnfinished(input);
  if (!input.done && options_.wait_seconds) KeepTail(input);
}

void Checker::ReadInChunks(Tracked& input) {
  constexpr std::uint64_t kReach = ChunkReader::kChunkSize + ChunkReader::kOverhang;
  const files::FileStatus status = input.open->Status();
  const auto holds_chunk = [&status](std::uint64_t offset) {
    return status.size >= offset && status.size - offset >= kReach;
  };
  // Worth it from two chunks on; a compressed file is read as it comes.
  if (status.kind != files::FileKind::kRegular || !holds_chunk(input.offset + ChunkReader::kChunkSize))
    return;
  if (input.offset == 0) {
    std::array<char, kLongestMagic> first{};
    const std::size_t got = input.open->ReadAt(0, first.data(), first.size());
    if (MayBeCompressed(std::string_view(first.data(), got))) return;
  }
  const std::uint64_t next = input.offset + ChunkReader::kChunkSize;
  ChunkReader here(*input.open);
  {
    // The first chunk alone: a file that cannot be cut into chunks (a
    // sparse one, one long line) takes no thread.
    Chunk first;
    here.Read(input.offset, true, first);
    if (input.offset == 0) input.head = std::string(here.Lines().substr(0, kHeadSize));
    if (!TakeChunk(input, first)) return;
  }
  std::uint64_t count = 0;
  while (holds_chunk(next + count * ChunkReader::kChunkSize)) ++count;
  SharedChunks shared(*input.open, next, count, here, reader_);
  while (const Chunk* chunk = shared.Next()) {
    if (deadline_ && std::chrono::steady_clock::now() >= *deadline_) break;
    if (!TakeChunk(input, *chunk)) break;
  }
}

bool Checker::TakeChunk(Tracked& input, const Chunk& chunk) {
  if (!chunk.whole || chunk.begins != input.offset) return false;
  for (const ChunkMessage& message : chunk.messages)
    Keep(input.file, false, input.line_ends + message.line, message.sighting);
  input.offset = chunk.ends;
  input.line_ends += chunk.line_ends;
  bytes_ += chunk.ends - chunk.begins;
  progress_.Reading(current_file_, inputs_.size(), bytes_);
  return true;
}

void Checker::KeepTail(Tracked& input) {
  const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(input.offset, kTailSize));
  input.tail = ReadAt(*input.open, input.offset - size, size);
  input.open->SeekTo(input.offset);
}

bool Checker::TailHolds(Tracked& input) {
  const bool holds = ReadAt(*input.open, input.offset - input.tail.size(), input.tail.size()) == input.tail;
  input.open->SeekTo(input.offset);
  return holds;
}

bool Checker::KnownElsewhere(const Tracked* input, const files::FileIdentity& identity) const {
  return std::any_of(inputs_.begin(), inputs_.end(), [&](const Tracked& other) {
    if (&other == input || !other.identified || other.gone || other.identity != identity) return false;
    return StillAtItsName(other);  // where it cannot tell, not read twice
  });
}

bool Checker::StillAtItsName(const Tracked& input) {
  // A file removed gives its number to the next one made, as a rotation
  // removes and makes files: the number alone does not tell.
  try {
    const std::optional<files::FileStatus> at_name = files::StatusAt(input.name.path, input.name.named);
    return at_name && at_name->identity == input.identity;
  } catch (const files::FileError&) {
    return true;
  }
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
// file that went from its name (a rotation) or was cut back, where each
// such file went, files new in the folders named, and what came down a
// pipe.
void Checker::Look() {
  const std::size_t count = inputs_.size();  // those added meanwhile are read as they are added
  for (std::size_t i = 0; i < count; ++i) {
    Tracked& input = inputs_[i];
    if (input.done || input.gone) continue;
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
    Follow(i);
  }
  for (std::size_t i = 0; i < inputs_.size() && !time_up_; ++i) {
    if (inputs_[i].gone) FindWhereItWent(i);
  }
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
      if (!found || KnownElsewhere(nullptr, found->identity) || ClaimedByGone(name.path, *found)) continue;
      Track(name);
      inputs_.back().met_while_waiting = true;
      ReadFirst(inputs_.back());
    }
  }
}

void Checker::FollowAnew(const InputName& name, const files::FileIdentity& identity) {
  InputName anew = name;
  anew.listed = identity;
  Track(anew);
  inputs_.back().met_while_waiting = true;
  inputs_.back().renewed = true;
  ReadFirst(inputs_.back());
}

void Checker::FollowWhatTakesItsPlace(const Tracked& gone, const std::optional<files::FileStatus>& at_path) {
  if (at_path && at_path->kind == files::FileKind::kRegular) {
    if (!KnownElsewhere(&gone, at_path->identity)) FollowAnew(gone.name, at_path->identity);
  } else if (!at_path && gone.name.named) {
    // A file named is waited for at its name: the collector makes it anew.
    FollowAnew(gone.name, {});
  }
}

void Checker::Follow(std::size_t index) {
  Tracked& input = inputs_[index];
  Guarded(input, [this, &input] {
    const bool reopened = !input.open;
    if (reopened) {
      // Not kept open: found again by its name, if it is still there.
      const std::optional<files::FileStatus> at_path = files::StatusAt(input.name.path, input.name.named);
      if (!at_path || at_path->kind != files::FileKind::kRegular || at_path->identity != input.identity) {
        input.gone = true;
        FollowWhatTakesItsPlace(input, at_path);
        return;
      }
      if (!OpenAtName(input)) {
        input.gone = true;
        FollowWhatTakesItsPlace(input, files::StatusAt(input.name.path, input.name.named));
        return;
      }
      if (input.open->Status().identity != input.identity) {
        input.open.reset();
        return;  // replaced between the two looks: seen as such at the next
      }
    }
    const files::FileStatus now = input.open->Status();
    if (now.size < input.offset || (input.offset > 0 && !TailHolds(input))) {
      // Cut back where it stands, as copytruncate does, even where it grew
      // past its old length since: what was read of it is gone from here,
      // and what stands here now is read from its start, as another file.
      Close(input);
      input.gone = true;
      input.identified = false;  // this file is the new input's now
      FollowAnew(input.name, now.identity);
      return;
    }
    if (now.size > input.offset) ReadFile(input);
    const std::optional<files::FileStatus> at_path = files::StatusAt(input.name.path, input.name.named);
    if (!at_path || at_path->identity != input.identity) {
      // Renamed (rotated) or removed: what was written to it is read; where
      // it went is looked for; what took its place is followed anew.
      Close(input);
      input.gone = true;
      FollowWhatTakesItsPlace(input, at_path);
      return;
    }
    if (reopened) input.open.reset();
  });
}

namespace {

// The first size bytes of content of the file at path, fewer where it has
// fewer; nothing where it cannot be read.
std::string ContentBegins(const std::string& path, std::size_t size) {
  std::string begins(size, '\0');
  std::size_t got = 0;
  try {
    files::InputFile file(path, false);
    InputStream stream(file, true);
    while (got < size) {
      const std::size_t more = stream.Read(begins.data() + got, size - got);
      if (more == 0) break;
      got += more;
    }
  } catch (const std::exception&) {
    got = 0;
  }
  begins.resize(got);
  return begins;
}

}  // namespace

Checker::Kinship Checker::KinshipOf(Tracked& gone, const std::string& path, const files::FileStatus& status) {
  // The same file under another name, renamed by a rotation: one that
  // still begins as it did, as the number of a file removed is given to
  // the next one made.
  if (gone.identified && status.identity == gone.identity)
    return ContentBegins(path, gone.head.size()) == gone.head ? Kinship::kRenamed : Kinship::kNone;
  // Or a copy of it, compressed or not, which begins as it did; each file
  // is looked into once, but for one still being written.
  const std::pair<std::size_t, files::FileIdentity> looked{gone.file, status.identity};
  if (gone.head.empty() || std::find(looked_into_.begin(), looked_into_.end(), looked) != looked_into_.end())
    return Kinship::kNone;
  const std::string begins = ContentBegins(path, gone.head.size());
  if (begins == gone.head) return Kinship::kCopy;
  if (begins.size() == gone.head.size() || gone.head.compare(0, begins.size(), begins) != 0)
    looked_into_.push_back(looked);
  return Kinship::kNone;
}

bool Checker::ClaimedByGone(const std::string& path, const files::FileStatus& status) {
  for (Tracked& gone : inputs_) {
    if (!gone.gone) continue;
    const Kinship kinship = KinshipOf(gone, path, status);
    if (kinship == Kinship::kNone) continue;
    TakeOver(gone, path, status.identity, kinship == Kinship::kCopy);
    return true;
  }
  return false;
}

void Checker::FindWhereItWent(std::size_t index) {
  Tracked& input = inputs_[index];
  const std::string folder = files::FolderOf(input.name.path);
  std::vector<std::pair<std::string, files::FileStatus>> files;
  try {
    for (const std::string& name : files::ReadFolder(folder, input.name.named).names) {
      const std::string path = files::JoinPath(folder, name);
      try {
        const std::optional<files::FileStatus> found = files::StatusAt(path, false);
        if (found && found->kind == files::FileKind::kRegular) files.emplace_back(path, *found);
      } catch (const files::FileError&) {
        // looked at again at the next look
      }
    }
  } catch (const files::FileError&) {
    return;  // looked for again at the next look
  }
  const auto reader_of = [this, &input](const files::FileIdentity& identity) {
    return std::find_if(inputs_.begin(), inputs_.end(), [&](const Tracked& other) {
      return &other != &input && other.identified && other.identity == identity;
    });
  };
  const auto read_as_it_began = [&input](const Tracked& reader) {
    return reader.head.size() >= input.head.size() &&
           reader.head.compare(0, input.head.size(), input.head) == 0;
  };
  // Both read the same lines: they are named once, where they now are.
  const auto merge_into = [this, &input](const Tracked& reader) {
    log_.MergeFile(input.file, reader.file);
    input.gone = false;
    input.done = true;
  };
  for (const auto& [path, status] : files) {
    if (input.identified && status.identity == input.identity &&
        KinshipOf(input, path, status) == Kinship::kRenamed) {
      // Already met under its new name, where a second rotation renamed it
      // before this one was noticed.
      const auto reader = reader_of(status.identity);
      if (reader != inputs_.end() && read_as_it_began(*reader)) {
        merge_into(*reader);
      } else {
        TakeOver(input, path, status.identity, /*copy=*/false);
      }
      return;
    }
  }
  // A copy not read yet, or one read since the wait began, as a file of
  // its own or as where another input went (both copies of one file).
  if (input.head.empty()) return;
  for (const auto& [path, status] : files) {
    const files::FileIdentity& identity = status.identity;
    const auto reader = reader_of(identity);
    if (reader != inputs_.end()) {
      if (!(reader->met_while_waiting || reader->moved) || reader->renewed || !read_as_it_began(*reader))
        continue;
      merge_into(*reader);
      return;
    }
    if (KinshipOf(input, path, status) == Kinship::kCopy) {
      TakeOver(input, path, identity, /*copy=*/true);
      return;
    }
  }
}

void Checker::TakeOver(Tracked& input, const std::string& path, const files::FileIdentity& identity,
                       bool copy) {
  // Its lines are named where they now are, and what it holds beyond what
  // was read is read on.
  file_names_[input.file] = path;
  input.moved = true;
  input.name.path = path;
  input.name.named = false;
  input.name.listed = identity;
  input.gone = false;
  input.identity = identity;
  input.identified = true;
  Guarded(input, [this, &input, copy] {
    // Gone from there too, or another file took that name meanwhile:
    // looked for again at the next look.
    if (!OpenAtName(input)) {
      input.gone = true;
      return;
    }
    if (input.open->Status().identity != input.identity) {
      input.open.reset();
      input.gone = true;
      return;
    }
    input.skip_content = copy;
    ReadFile(input);
    input.open.reset();
  });
}

bool Checker::AnyWentFromItsName() const {
  return std::any_of(inputs_.begin(), inputs_.end(), [](const Tracked& input) {
    if (input.gone) return true;
    // Gone too where a rotation moved it since the last look at it; the
    // next look notices it.
    if (input.done || !input.identified || input.pipe || input.name.path == "-") return false;
    return !StillAtItsName(input);
  });
}

bool Checker::AllArrivedWhileWaiting() const {
  // Every machine expected, or, without a list, every one found.
  const std::optional<ExpectedMachines> listed =
      expected_ ? std::make_optional<ExpectedMachines>(*expected_) : std::nullopt;
  return AllComplete(FleetOf(log_.Runs(false, true), listed ? &*listed : nullptr));
}

std::string Checker::Searched() const {
  std::string names;
  for (const std::string& input : options_.inputs) names += (names.empty() ? "" : ", ") + Printable(input);
  return std::to_string(file_names_.size()) + (file_names_.size() == 1 ? " file, " : " files, ") +
         ByteCount(bytes_) + ": " + names;
}

int Checker::Check(std::FILE* out) {
  if (!options_.expect.empty()) {
    try {
      expected_ = ReadExpectList(options_.expect);
    } catch (const files::FileError& error) {
      Problem("cannot read the expect list " + Quoted(options_.expect) + ": " + error.what());
      return kTrouble;
    }
  }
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
    std::optional<std::chrono::steady_clock::time_point> settled_by;
    while (!time_up_) {
      if (AllArrivedWhileWaiting()) {
        // A file rotated away is given a moment to be found where it went
        // (a compressed copy takes its place once written), so that its
        // lines are named where they are.
        if (!AnyWentFromItsName()) break;
        if (!settled_by) settled_by = std::chrono::steady_clock::now() + kSettling;
        if (std::chrono::steady_clock::now() >= *settled_by) break;
      }
      const auto left = *deadline_ - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) break;
      progress_.Waiting(
          std::chrono::duration_cast<std::chrono::seconds>(left + std::chrono::milliseconds(999)));
      runtime::Pause(kLookEvery);
      Look();
    }
    for (const Tracked& input : inputs_) {
      if (input.missing && !input.renewed)
        Problem("cannot read " + Quoted(file_names_[input.file]) + ": it never appeared");
    }
  }
  progress_.Clear();
  if (time_up_) Problem("the time waited was up before every file was read to its end");
  if (log_.MachinesBeyondLimit() > 0) {
    Problem("messages came from more than " + std::to_string(MessageLog::kMostMachines) + " machines: the " +
            std::to_string(log_.MachinesBeyondLimit()) + " lines of those met after the first " +
            std::to_string(MessageLog::kMostMachines) + " were not kept, and are not reported");
  }

  const std::vector<std::string>* expected = expected_ ? &*expected_ : nullptr;
  // Restricted to one machine, the list expects that one only, if it does.
  std::vector<std::string> expected_from;
  if (expected != nullptr && !options_.from.empty()) {
    for (const std::string& name : *expected) {
      if (SameName(name, options_.from)) expected_from.push_back(name);
    }
    expected = &expected_from;
  }
  // A long list's machines are told apart on the helper while the runs are
  // made; a short list takes less time than starting a thread.
  constexpr std::size_t kListWorthAThread = 4096;
  std::optional<ExpectedMachines> listed;
  const runtime::Settle settle{reader_};
  if (expected != nullptr && expected->size() >= kListWorthAThread) {
    reader_.Begin([&listed, expected] { listed.emplace(*expected); });
  } else if (expected != nullptr) {
    listed.emplace(*expected);
  }
  const std::vector<Run> runs = log_.Runs(options_.every_run, waiting_);
  reader_.Finish();
  const std::vector<Machine> machines = FleetOf(runs, listed ? &*listed : nullptr, &reader_);
  // Written machine by machine, so that a report of many is never held
  // whole in memory.
  bool written = true;
  const auto write = [&](const std::string& text) {
    written = written && std::fputs(text.c_str(), out) >= 0;
  };
  const std::vector<AheadOfClock> ahead = log_.AheadOfTheClock();
  if (options_.json) {
    written = WriteEach(machines, out, reader_,
                        [this](const Machine& machine) { return MachineJson(machine, file_names_) + "\n"; });
    // Not a machine's record: told beside them.
    for (const AheadOfClock& sender : ahead) {
      progress_.Clear();
      static_cast<void>(std::fprintf(stderr, "syslogtest-check: %s", AheadReport(sender).c_str()));
    }
  } else if (ManyMachines(machines)) {
    written = WriteEach(machines, out, reader_,
                        [this](const Machine& machine) { return MachineReport(machine, file_names_); });
    write(FleetSummary(machines));
  } else {
    for (std::size_t i = 0; i < runs.size() && written; ++i)
      write((i == 0 ? "" : "\n") + RunReport(runs[i], file_names_));
    if (runs.empty()) {
      const std::string one = !machines.empty() ? std::string(machines[0].name) : options_.from;
      const std::string from = one.empty() ? "" : " from " + Printable(one);
      write(waiting_ ? "No message of syslogtest" + from + " was filed in the " +
                           std::to_string(*options_.wait_seconds) + " seconds waited, in " + Searched() + "\n"
                     : "No message of syslogtest" + from + " was found in " + Searched() + "\n");
    }
  }
  if (!options_.json) {
    for (const AheadOfClock& sender : ahead) write(AheadReport(sender));
  }
  if (!written || std::fflush(out) != 0) {
    Problem(std::string("cannot write the report: ") + std::strerror(errno));
    return kTrouble;
  }
  if (troubled_) return kTrouble;
  return AllComplete(machines) ? kAllArrived : kNotAllArrived;
}

}  // namespace check
