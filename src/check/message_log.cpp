/*
 * Keeps each sender's messages in compact form and groups them into runs. MessageLog::Add first
 * sets apart messages stamped too far ahead of now_. It then finds or adds the sender, up to
 * kMostMachines, and looks the message up by a key made of time and severity. Unless every run is
 * kept, it makes room by evicting the oldest message of the same kind, then files the line on the
 * Message. A Message holds one filing inline and switches to a vector of Filing at the first
 * filing that does not fit. Runs sorts senders by name and messages by key, and cuts a new run
 * where severity stops rising or more than a minute passes.
 */
#include "check/message_log.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace check {

// Counts the severities present, from 0 for an empty run to 8 for a complete one.
int Run::Arrived() const {
  return static_cast<int>(std::count_if(by_severity.begin(), by_severity.end(),
                                        [](const Message* message) { return message != nullptr; }));
}

SentAt Run::Began() const {
  // The lowest severity present gives the stamp; a run with no message yields a default SentAt.
  for (const Message* message : by_severity) {
    if (message != nullptr) return message->Stamp();
  }
  return {};
}

namespace {

// Any part of a classification set means the message cannot stay in its compact form, which keeps
// no classification.
bool FiledInFull(const Classification& classification) {
  return classification.facility >= 0 || classification.severity >= 0 || !classification.shown.empty();
}

std::vector<Filing>::iterator FilingIn(std::vector<Filing>& filings, std::size_t file) {
  return std::find_if(filings.begin(), filings.end(), [file](const Filing& f) { return f.file == file; });
}

void FileIn(std::vector<Filing>& filings, std::size_t file, std::uint64_t line,
            const Classification& classification) {
  // A new filing starts with times 0 and falls through, so its first line is counted below like
  // any later one.
  auto filing = FilingIn(filings, file);
  if (filing == filings.end()) {
    filings.push_back({file, 0, {}, 0, classification});
    filing = filings.end() - 1;
  } else if (filing->last_line == line) {
    // The same line again: a long line's pieces overlap, and a collector
    // may file the message twice in one line, once with the raw PRI.
    if (filing->times == 1 && !filing->classification.Shown()) filing->classification = classification;
    // The repeat is not counted, and only a first filing that showed no classification takes the
    // repeat's one.
    return;
  }
  // Past kLinesKept only times and last_line grow: at times 6, lines one to four are kept.
  if (filing->times < Filing::kLinesKept) filing->first_lines[static_cast<std::size_t>(filing->times)] = line;
  ++filing->times;
  filing->last_line = line;
}

}  // namespace

std::vector<Filing> Message::Filings() const {
  // Returns a copy; the compact form becomes one filing of one line with an empty classification.
  if (all_) return *all_;
  if (!filed_once_) return {};
  return {{file_, 1, {line_}, line_, {}}};
}

std::uint64_t Message::Lines() const {
  if (!all_) return filed_once_ ? 1 : 0;
  std::uint64_t lines = 0;
  for (const Filing& filing : *all_) lines += filing.times;
  return lines;
}

void Message::KeepInFull() {
  // Filings must be read before filed_once_ is cleared, because it builds its result from the
  // compact fields.
  all_ = std::make_unique<std::vector<Filing>>(Filings());
  filed_once_ = false;
}

void Message::File(std::size_t file, std::uint64_t line, const Classification& classification) {
  if (!all_) {
    const bool plain = !FiledInFull(classification);
    // The compact form takes only a first, plain filing whose file index fits 16 bits and whose
    // line fits 32 bits.
    if (!filed_once_ && plain && file <= UINT16_MAX && line <= UINT32_MAX) {
      file_ = static_cast<std::uint16_t>(file);
      line_ = static_cast<std::uint32_t>(line);
      filed_once_ = true;
      return;
    }
    if (filed_once_ && plain && file == file_ && line == line_) return;  // the same line again
    KeepInFull();
  }
  FileIn(*all_, file, line, classification);
}

void Message::MergeFile(std::size_t from, std::size_t into) {
  if (!all_) {
    // A compact message held in another file is left as it is.
    if (!filed_once_ || file_ != from) return;
    KeepInFull();  // into may not fit; and a merge is rare
  }
  std::vector<Filing>& filings = *all_;
  const auto merged = FilingIn(filings, from);
  if (merged == filings.end()) return;
  // Where into already has a filing, the lines are the same ones, so the from filing is dropped
  // instead of counted twice; otherwise it is renamed.
  if (FilingIn(filings, into) != filings.end()) {
    filings.erase(merged);
  } else {
    merged->file = into;
  }
}

void MessageLog::Add(const Sighting& sighting, std::size_t file, std::uint64_t line, bool while_waiting) {
  const std::int64_t at =
      sighting.sent_milliseconds ? *sighting.sent_milliseconds : sighting.sent_at.Milliseconds();
  // Stamps more than 26 hours past now_ go to ahead_, which is capped at kMostMachines senders;
  // only a count and the newest stamp are kept for each.
  if (at > now_ + kFurthestAhead) {
    if (ahead_.size() >= kMostMachines && ahead_.count(sighting.sender) == 0) {
      ++machines_beyond_limit_;
      return;
    }
    AheadOfClock& ahead = ahead_[sighting.sender];
    // The first message sets newest; a later one replaces it only if stamped later.
    if (ahead.messages++ == 0 || at > ahead.newest.Milliseconds()) ahead.newest = sighting.sent_at;
    ahead.sender = sighting.sender;
    return;
  }
  // The cached sender skips the name lookup while one machine's lines come in a row; the pointer
  // stays valid because a deque's emplace_back moves no element.
  if (last_sender_ == nullptr || last_sender_->name != sighting.sender) {
    if (const std::optional<std::size_t> known = sender_names_.Find(sighting.sender)) {
      last_sender_ = &senders_[*known];
    } else {
      if (senders_.size() >= kMostMachines) {
        ++machines_beyond_limit_;
        return;
      }
      Sender& added = senders_.emplace_back();
      added.name = sighting.sender;
      added.messages.reserve(kKeptOfAKind);  // a run, and the message before it
      if (keep_every_run_) added.index = std::make_unique<std::unordered_map<std::uint64_t, std::size_t>>();
      sender_names_.Add(added.name);  // numbered as senders_ is
      last_sender_ = &added;
    }
  }
  Sender& sender = *last_sender_;
  // Severity takes the low three bits, so keys order by time, then severity: at 1000 with severity
  // 3 the key is 8003.
  const std::uint64_t key = KeyOf(at, sighting.severity);
  Message* message = Find(sender, key);
  if (message == nullptr) {
    // With every run kept nothing is evicted, so the positions stored in index stay correct.
    if (!keep_every_run_ && !MakeRoom(sender, key, while_waiting)) {
      ++sender.left_out;  // older than every message kept of its kind
      return;
    }
    // The position recorded is the one the emplace below gives the message.
    if (sender.index) sender.index->emplace(key, sender.messages.size());
    message = &sender.messages.emplace_back(at, sighting.severity, while_waiting);
  }
  message->File(file, line, sighting.classification);
}

Message* MessageLog::Find(Sender& sender, std::uint64_t key) {
  if (sender.index) {
    const auto found = sender.index->find(key);
    return found == sender.index->end() ? nullptr : &sender.messages[found->second];
  }
  // Mostly the last one, as a run's lines come together.
  for (auto message = sender.messages.rbegin(); message != sender.messages.rend(); ++message) {
    if (KeyOf(*message) == key) return &*message;
  }
  return nullptr;
}

void MessageLog::MergeFile(std::size_t from, std::size_t into) {
  for (Sender& sender : senders_) {
    for (Message& message : sender.messages) message.MergeFile(from, into);
  }
}

// The newest run is the last few of a sender's messages in the order of
// time, and the one before them tells where it begins: so the newest
// kKeptOfAKind of the messages read before the wait, and of those filed
// while waiting, are all it needs, whatever the input.
bool MessageLog::MakeRoom(Sender& sender, std::uint64_t key, bool while_waiting) {
  if (sender.messages.size() < kKeptOfAKind) return true;  // a run and no more, as most are
  auto oldest = sender.messages.end();
  std::size_t of_its_kind = 0;
  for (auto it = sender.messages.begin(); it != sender.messages.end(); ++it) {
    if (it->FiledWhileWaiting() != while_waiting) continue;
    ++of_its_kind;
    if (oldest == sender.messages.end() || KeyOf(*it) < KeyOf(*oldest)) oldest = it;
  }
  if (of_its_kind < kKeptOfAKind) return true;
  // A newcomer older than every kept message of its kind is refused, and Add counts it as one line
  // left out.
  if (key < KeyOf(*oldest)) return false;
  // The evicted message's lines go into left_out so that reports still count them.
  sender.left_out += oldest->Lines();
  sender.messages.erase(oldest);
  return true;
}

std::vector<Run> MessageLog::Runs(bool every_run, bool only_filed_while_waiting) const {
  // Sorting pointers leaves senders_ and the numbers in sender_names_ unchanged.
  std::vector<const Sender*> by_name;
  by_name.reserve(senders_.size());
  for (const Sender& sender : senders_) by_name.push_back(&sender);
  const auto named_before = [](const Sender* a, const Sender* b) { return a->name < b->name; };
  // A fleet's log mostly comes in the order of its names already.
  if (!std::is_sorted(by_name.begin(), by_name.end(), named_before))
    std::sort(by_name.begin(), by_name.end(), named_before);
  std::vector<Run> runs;
  runs.reserve(senders_.size());
  // Made once, for each sender in turn.
  std::vector<const Message*> in_time;
  std::vector<Run> of_sender;
  for (const Sender* of : by_name) {
    const Sender& sender = *of;
    in_time.clear();
    of_sender.clear();
    for (const Message& message : sender.messages) in_time.push_back(&message);
    const auto earlier = [](const Message* a, const Message* b) { return KeyOf(*a) < KeyOf(*b); };
    // A collector mostly files a run in the order it was sent.
    if (!std::is_sorted(in_time.begin(), in_time.end(), earlier))
      std::sort(in_time.begin(), in_time.end(), earlier);
    bool filed_while_waiting = false;
    const Message* previous = nullptr;
    for (const Message* message : in_time) {
      // Severities 0 to 7 followed by 0 again make two runs, and so does a pause of 61 seconds
      // between two messages.
      const bool begins = previous == nullptr || message->Severity() <= previous->Severity() ||
                          message->At() - previous->At() > kLongestGap;
      if (begins) {
        // When only runs filed while waiting count, a finished run without such a message is
        // dropped before the next one starts.
        if (!of_sender.empty() && only_filed_while_waiting && !filed_while_waiting) of_sender.pop_back();
        of_sender.push_back({sender.name, {}});
        filed_while_waiting = false;
      }
      // Severity is 0 to 7 and indexes the eight slots; a repeated severity would already have
      // started a new run.
      of_sender.back().by_severity[static_cast<std::size_t>(message->Severity())] = message;
      filed_while_waiting = filed_while_waiting || message->FiledWhileWaiting();
      previous = message;
    }
    if (!of_sender.empty() && only_filed_while_waiting && !filed_while_waiting) of_sender.pop_back();
    // Only the newest run is kept; the lines of the runs before it, plus those evicted, go to its
    // older_left_out, which is 0 when only runs filed while waiting count.
    if (!every_run && !of_sender.empty()) {
      std::uint64_t older = sender.left_out;
      for (auto run = of_sender.begin(); run + 1 < of_sender.end(); ++run) {
        for (const Message* message : run->by_severity) {
          if (message != nullptr) older += message->Lines();
        }
      }
      of_sender.erase(of_sender.begin(), of_sender.end() - 1);
      of_sender.back().older_left_out = only_filed_while_waiting ? 0 : older;
    }
    runs.insert(runs.end(), of_sender.begin(), of_sender.end());
  }
  return runs;
}

std::vector<AheadOfClock> MessageLog::AheadOfTheClock() const {
  std::vector<AheadOfClock> ahead;
  // std::map iterates in name order, giving the order the header promises.
  for (const auto& [name, set_apart] : ahead_) ahead.push_back(set_apart);
  return ahead;
}

}  // namespace check
