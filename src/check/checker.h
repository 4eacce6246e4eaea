// One invocation of syslogtest-check: what it reads, what it finds there,
// what it prints, and its exit status.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/chunk_reader.h"
#include "check/input_stream.h"
#include "check/inputs.h"
#include "check/line_scanner.h"
#include "check/message_log.h"
#include "check/progress.h"
#include "files/files.h"
#include "runtime/background.h"

namespace check {

struct Options {
  std::vector<std::string> inputs;  // files, folders, "-"
  bool every_run = false;           // --all
  std::string from;                 // --from: one sender; empty for all
  std::optional<int> wait_seconds;  // --wait
  std::string expect;               // --expect: the file of the machines that should report
  bool json = false;                // --json
};

// Exit statuses.
constexpr int kAllArrived = 0;
constexpr int kNotAllArrived = 1;
constexpr int kTrouble = 2;  // usage, or input that could not be read

class Checker {
 public:
  Checker(Options options, Progress& progress);

  // Reads the inputs, follows them while waiting where asked, writes the
  // report to out and problems to standard error; the exit status.
  int Check(std::FILE* out);

  // How often the files are looked at while waiting, in milliseconds.
  static constexpr int kLookEvery = 200;
  // How long, once all eight arrived, a file rotated away is looked for.
  static constexpr std::chrono::seconds kSettling{2};

 private:
  // An input, and how far it has been read.
  struct Tracked {
    InputName name;
    std::size_t file = 0;                  // the index of its name in the report
    std::optional<files::InputFile> open;  // kept open while waiting
    files::FileIdentity identity;
    bool identified = false;      // identity is known
    std::uint64_t offset = 0;     // up to and with its last whole line
    std::uint64_t line_ends = 0;  // before offset
    bool missing = false;         // named, and not there yet
    bool done = false;            // not to be read again: compressed, or a pipe that ended
    bool unopened = false;        // could not be opened: tried again while waiting
    bool kept = false;            // kept open while waiting
    // Not at its name any more (renamed, removed, or cut back where it
    // stands), and not yet found elsewhere: what was read of it keeps its
    // last name until then.
    bool gone = false;
    // offset counts bytes of content to pass over, not bytes of the file:
    // it is a compressed copy of what was read of it before.
    bool skip_content = false;
    bool met_while_waiting = false;  // first met after the first reading
    bool renewed = false;            // the file that took a gone one's place at its name
    bool moved = false;              // found where it went, under another name
    std::string head;                // its first bytes of content, which a copy of it begins with too
    std::string tail;                // the bytes before offset, which are still there unless it was cut back
    std::string problem;             // what was last told of it
    // A pipe's own, as it is read a little at a time.
    std::unique_ptr<InputStream> pipe;
    std::unique_ptr<LineScanner> pipe_scanner;
  };

  void Track(const InputName& name);
  // Runs read, current_file_ the input's; where the input cannot be read
  // or is damaged, names it and the reason, and reads it no more.
  void Guarded(Tracked& input, const std::function<void()>& read);
  void ReadFirst(Tracked& input);
  // What a first reading that found no file leaves of input.
  static void NotThere(Tracked& input);
  // Opens input's file at its name, as it was last seen there; false where
  // the file left that name between that look and the opening.
  static bool OpenAtName(Tracked& input);
  // Closes input's file, if it is open, and counts it no more as kept.
  void Close(Tracked& input);
  // Reads a file from its offset to its end, the rest of a line left
  // for the next read.
  void ReadFile(Tracked& input);
  // Reads the whole lines of a large plain file from its offset in chunks,
  // two at a time, as far as chunks can be cut; ReadFile reads the rest.
  void ReadInChunks(Tracked& input);
  // Takes chunk, if it is the next of input's lines.
  bool TakeChunk(Tracked& input, const Chunk& chunk);
  void ReadPipe(Tracked& input);
  // Reads stream to its end through scanner.
  void Scan(InputStream& stream, LineScanner& scanner, std::string* head = nullptr);
  void Look();
  // Reads what was added to a file while waiting, and notices where it
  // went: renamed (rotated), cut back (copytruncate) or removed.
  void Follow(std::size_t index);
  // Looks, beside where a gone input last was, for the file it now is: the
  // same file renamed, or a copy of it (compressed or not) that begins with
  // its head; reads the rest of that under its place in the report.
  void FindWhereItWent(std::size_t index);
  enum class Kinship { kNone, kRenamed, kCopy };
  // How the file at path stands to a gone input.
  Kinship KinshipOf(Tracked& gone, const std::string& path, const files::FileStatus& status);
  // Whether a file new in a folder is where a gone input went; if so, it
  // becomes that input.
  bool ClaimedByGone(const std::string& path, const files::FileStatus& status);
  // Makes path, the file of identity (the same file renamed, or a copy),
  // what input is, and reads on in it.
  void TakeOver(Tracked& input, const std::string& path, const files::FileIdentity& identity, bool copy);
  // Whether the bytes before offset are still those read.
  static bool TailHolds(Tracked& input);
  static void KeepTail(Tracked& input);
  // Whether an input other than this one (if any) is the file of identity,
  // and still is.
  bool KnownElsewhere(const Tracked* input, const files::FileIdentity& identity) const;
  // Whether input's name still leads to the file it read; true where that
  // cannot be told.
  static bool StillAtItsName(const Tracked& input);
  // Follows what stands at a gone input's name now, if that is a file not
  // followed yet, or, for a name given, waits for one.
  void FollowWhatTakesItsPlace(const Tracked& gone, const std::optional<files::FileStatus>& at_path);
  // Starts to follow path anew, where another file took a gone one's place.
  void FollowAnew(const InputName& name, const files::FileIdentity& identity);
  bool AllArrivedWhileWaiting() const;
  // Whether any input went from its name (a rotation), whether or not it
  // was noticed yet.
  bool AnyWentFromItsName() const;
  // Takes the messages of a line of file that a scanner handed on, counted
  // as filed while waiting once the wait began, or where while_waiting.
  void Found(std::size_t file, bool while_waiting, std::uint64_t line, std::string_view text);
  void Keep(std::size_t file, bool while_waiting, std::uint64_t line, const Sighting& sighting);
  void Problem(const std::string& text);
  // Tells, without making it a problem, that a compressed input ended as
  // one still being written does.
  void NoteUnfinished(const Tracked& input);
  std::string Searched() const;

  Options options_;
  std::optional<std::vector<std::string>> expected_;  // from --expect
  Progress& progress_;
  MessageLog log_;
  std::vector<std::string> file_names_;
  std::deque<Tracked> inputs_;  // a deque: what is added while waiting leaves the others where they are
  // Files found not to be a copy of a gone input, by the gone input's place in the report.
  std::vector<std::pair<std::size_t, files::FileIdentity>> looked_into_;
  std::size_t current_file_ = 0;
  bool waiting_ = false;                                           // past the first reading
  std::optional<std::chrono::steady_clock::time_point> deadline_;  // of the wait
  bool time_up_ = false;
  std::size_t open_budget_;  // files kept open while waiting, at most
  std::size_t kept_open_ = 0;
  bool troubled_ = false;
  std::uint64_t bytes_ = 0;
  LineScanner scanner_;
  // Scans chunks of a large file beside this thread.
  runtime::Background reader_;
};

}  // namespace check
