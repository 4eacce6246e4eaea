// The messages found, by sender, where each was filed, and the runs they
// make: one sender's messages in the order of their stamps, a new run
// beginning where the severity does not rise or more than a minute passes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/message.h"
#include "check/name_table.h"

namespace check {

// Where one file holds a message.
struct Filing {
  static constexpr std::size_t kLinesKept = 4;

  std::size_t file = 0;     // its name's index
  std::uint64_t times = 0;  // how many of its lines hold the message
  // The first few of them: within the message, so that a machine costs
  // little memory.
  std::array<std::uint64_t, kLinesKept> first_lines{};
  std::uint64_t last_line = 0;
  Classification classification;  // as the first of them shows it

  std::size_t LinesKept() const { return times < kLinesKept ? static_cast<std::size_t>(times) : kLinesKept; }
};

// A message found, and where files hold it. Most are filed once, on one
// line, without a classification shown: those take 24 bytes, as a fleet's
// log holds hundreds of thousands; the others keep their filings in full.
class Message {
 public:
  Message(std::int64_t at, int severity, bool filed_while_waiting)
      : at_(at),
        severity_(static_cast<std::int8_t>(severity)),
        filed_while_waiting_(filed_while_waiting),
        filed_once_(false) {}

  // SentAt's milliseconds.
  std::int64_t At() const { return at_; }
  SentAt Stamp() const { return SentAt::FromMilliseconds(at_); }
  int Severity() const { return severity_; }
  // Whether it was first found after the first reading.
  bool FiledWhileWaiting() const { return filed_while_waiting_; }
  // In the order found.
  std::vector<Filing> Filings() const;
  // How many lines hold it, in every file.
  std::uint64_t Lines() const;

  // Found at line of file, shown there with classification.
  void File(std::size_t file, std::uint64_t line, const Classification& classification);
  // What file from holds is in file into.
  void MergeFile(std::size_t from, std::size_t into);

 private:
  void KeepInFull();

  std::int64_t at_;
  // Its one filing, while there is only one and it fits.
  std::uint32_t line_ = 0;
  std::uint16_t file_ = 0;
  std::int8_t severity_;
  bool filed_while_waiting_ : 1;
  bool filed_once_ : 1;                       // line_ and file_ hold its one filing
  std::unique_ptr<std::vector<Filing>> all_;  // or its filings, in full
};

struct Run {
  std::string_view sender;                      // the log's own name for it
  std::array<const Message*, 8> by_severity{};  // null where it did not arrive
  // Lines of the sender's older runs that are not reported with it.
  std::uint64_t older_left_out = 0;

  int Arrived() const;
  bool Complete() const { return Arrived() == 8; }
  // The stamp of its first message.
  SentAt Began() const;
};

// A sender's messages stamped further ahead of the check's own clock than
// any time zone explains: a clock far off, or messages forged to pass for
// the newest run. They are set apart, never in a run.
struct AheadOfClock {
  std::string sender;
  std::uint64_t messages = 0;
  SentAt newest;
};

class MessageLog {
 public:
  // Keeping every run, or only what may still belong to each sender's
  // newest one, so that memory does not grow with the input. now is the
  // check's own local time in SentAt's milliseconds.
  MessageLog(bool keep_every_run, std::int64_t now) : keep_every_run_(keep_every_run), now_(now) {}
  // It points into itself.
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  // A message found at line of file.
  void Add(const Sighting& sighting, std::size_t file, std::uint64_t line, bool while_waiting);

  // What was found in file from is found in file into: the same lines,
  // under another name (a rotated file that was also read as new).
  void MergeFile(std::size_t from, std::size_t into);

  // Each sender's runs, senders in the order of their names, runs in the
  // order of time: every run, or the newest; of those with a message
  // filed while waiting, where only those count.
  std::vector<Run> Runs(bool every_run, bool only_filed_while_waiting) const;

  // What was set apart, senders in the order of their names.
  std::vector<AheadOfClock> AheadOfTheClock() const;

  // Lines of machines met after kMostMachines others, which are not kept.
  std::uint64_t MachinesBeyondLimit() const { return machines_beyond_limit_; }

  // How many machines are told apart at once; past it, memory would grow
  // with whoever sends, so their messages are not kept.
  static constexpr std::size_t kMostMachines = 100000;
  // Per machine, of the messages read before the wait and of those filed
  // while waiting: the newest run's eight, and the one before it.
  static constexpr std::size_t kKeptOfAKind = 9;

  static constexpr std::int64_t kLongestGap = std::int64_t{60} * 1000;
  // The furthest a sender's local time may be ahead of the check's: from
  // UTC-12 to UTC+14.
  static constexpr std::int64_t kFurthestAhead = std::int64_t{26} * 60 * 60 * 1000;

 private:
  struct Sender {
    std::string name;
    // In the order found. Those read before the wait are kept apart from
    // those filed while waiting, so the first never crowd out the second.
    std::vector<Message> messages;
    // Where each is, by its key, with every run kept; otherwise they are
    // few and looked through.
    std::unique_ptr<std::unordered_map<std::uint64_t, std::size_t>> index;
    std::uint64_t left_out = 0;  // lines of older runs not kept
  };

  // Time, then severity, in one number.
  static std::uint64_t KeyOf(std::int64_t at, int severity) {
    return static_cast<std::uint64_t>(at) * 8 + static_cast<std::uint64_t>(severity);
  }
  static std::uint64_t KeyOf(const Message& message) { return KeyOf(message.At(), message.Severity()); }

  // The sender's message at key, or null.
  static Message* Find(Sender& sender, std::uint64_t key);
  // Whether a new message at key of its kind is kept, making room for it.
  static bool MakeRoom(Sender& sender, std::uint64_t key, bool while_waiting);

  bool keep_every_run_;
  std::int64_t now_;
  // In the order first met; a fleet's are too many to keep in the order
  // of their names as they come. Senders are never removed, nor moved.
  std::deque<Sender> senders_;
  NameTable sender_names_{16, NameTable::Case::kExact};  // their numbers there
  // The sender of the last message added: a machine's messages mostly
  // come one after another.
  Sender* last_sender_ = nullptr;
  std::map<std::string, AheadOfClock> ahead_;
  std::uint64_t machines_beyond_limit_ = 0;
};

}  // namespace check
