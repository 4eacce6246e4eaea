// The messages found, by sender, where each was filed, and the runs they
// make: one sender's messages in the order of their stamps, a new run
// beginning where the severity does not rise or more than a minute passes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "check/message.h"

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

struct Message {
  SentAt sent_at;
  int severity = 0;
  bool filed_while_waiting = false;  // first found after the first reading
  std::vector<Filing> filings;       // in the order found
};

struct Run {
  std::string sender;
  std::array<const Message*, 8> by_severity{};  // null where it did not arrive
  // Lines of the sender's older runs that are not reported with it.
  std::uint64_t older_left_out = 0;

  int Arrived() const;
  bool Complete() const { return Arrived() == 8; }
  // The stamp of its first message.
  const SentAt& Began() const;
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
    // By time, then severity. Those read before the wait are kept apart
    // from those filed while waiting, so the first never crowd out the
    // second.
    std::map<std::pair<std::int64_t, int>, Message> messages;
    std::uint64_t left_out = 0;  // lines of older runs not kept
  };

  // Whether a new message at key of its kind is kept, making room for it.
  static bool MakeRoom(Sender& sender, const std::pair<std::int64_t, int>& key, bool while_waiting);

  bool keep_every_run_;
  std::int64_t now_;
  std::map<std::string, Sender> senders_;
  // The sender of the last message added: a machine's messages mostly
  // come one after another. Senders are never removed.
  std::map<std::string, Sender>::iterator last_sender_ = senders_.end();
  std::map<std::string, AheadOfClock> ahead_;
  std::uint64_t machines_beyond_limit_ = 0;
};

}  // namespace check
