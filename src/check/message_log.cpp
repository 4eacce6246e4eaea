#include "check/message_log.h"

#include <algorithm>

namespace check {

int Run::Arrived() const {
  return static_cast<int>(std::count_if(by_severity.begin(), by_severity.end(),
                                        [](const Message* message) { return message != nullptr; }));
}

const SentAt& Run::Began() const {
  for (const Message* message : by_severity) {
    if (message != nullptr) return message->sent_at;
  }
  static const SentAt kNever;
  return kNever;
}

void MessageLog::Add(const Sighting& sighting, std::size_t file, std::uint64_t line, bool while_waiting) {
  const std::int64_t at = sighting.sent_at.Milliseconds();
  if (at > now_ + kFurthestAhead) {
    if (ahead_.size() >= kMostMachines && ahead_.count(sighting.sender) == 0) {
      ++machines_beyond_limit_;
      return;
    }
    AheadOfClock& ahead = ahead_[sighting.sender];
    if (ahead.messages++ == 0 || at > ahead.newest.Milliseconds()) ahead.newest = sighting.sent_at;
    ahead.sender = sighting.sender;
    return;
  }
  auto place = last_sender_ != senders_.end() && last_sender_->first == sighting.sender
                   ? last_sender_
                   : senders_.find(sighting.sender);
  if (place == senders_.end()) {
    if (senders_.size() >= kMostMachines) {
      ++machines_beyond_limit_;
      return;
    }
    place = senders_.try_emplace(sighting.sender).first;
  }
  last_sender_ = place;
  Sender& sender = place->second;
  const std::pair<std::int64_t, int> key{at, sighting.severity};
  auto found = sender.messages.find(key);
  if (found == sender.messages.end()) {
    if (!keep_every_run_ && !MakeRoom(sender, key, while_waiting)) {
      ++sender.left_out;  // older than every message kept of its kind
      return;
    }
    found = sender.messages.try_emplace(key).first;
    Message& message = found->second;
    message.sent_at = sighting.sent_at;
    message.severity = sighting.severity;
    message.filed_while_waiting = while_waiting;
  }
  Message& message = found->second;
  auto filing = std::find_if(message.filings.begin(), message.filings.end(),
                             [file](const Filing& f) { return f.file == file; });
  if (filing == message.filings.end()) {
    message.filings.push_back({file, 0, {}, 0, sighting.classification});
    filing = message.filings.end() - 1;
  } else if (filing->last_line == line) {
    // The same line again: a long line's pieces overlap, and a collector
    // may file the message twice in one line, once with the raw PRI.
    if (filing->times == 1 && !filing->classification.Shown())
      filing->classification = sighting.classification;
    return;
  }
  if (filing->times < Filing::kLinesKept) filing->first_lines[static_cast<std::size_t>(filing->times)] = line;
  ++filing->times;
  filing->last_line = line;
}

void MessageLog::MergeFile(std::size_t from, std::size_t into) {
  for (auto& [name, sender] : senders_) {
    for (auto& [key, message] : sender.messages) {
      std::vector<Filing>& filings = message.filings;
      const auto of = [&filings](std::size_t file) {
        return std::find_if(filings.begin(), filings.end(),
                            [file](const Filing& f) { return f.file == file; });
      };
      const auto merged = of(from);
      if (merged == filings.end()) continue;
      if (of(into) != filings.end()) {
        filings.erase(merged);
      } else {
        merged->file = into;
      }
    }
  }
}

// The newest run is the last few of a sender's messages in the order of
// time, and the one before them tells where it begins: so the newest
// kKeptOfAKind of the messages read before the wait, and of those filed
// while waiting, are all it needs, whatever the input.
bool MessageLog::MakeRoom(Sender& sender, const std::pair<std::int64_t, int>& key, bool while_waiting) {
  auto oldest = sender.messages.end();
  std::size_t of_its_kind = 0;
  for (auto it = sender.messages.begin(); it != sender.messages.end(); ++it) {
    if (it->second.filed_while_waiting != while_waiting) continue;
    if (of_its_kind++ == 0) oldest = it;
  }
  if (of_its_kind < kKeptOfAKind) return true;
  if (key < oldest->first) return false;
  for (const Filing& filing : oldest->second.filings) sender.left_out += filing.times;
  sender.messages.erase(oldest);
  return true;
}

std::vector<Run> MessageLog::Runs(bool every_run, bool only_filed_while_waiting) const {
  std::vector<Run> runs;
  runs.reserve(senders_.size());
  for (const auto& [name, sender] : senders_) {
    std::vector<Run> of_sender;
    bool filed_while_waiting = false;
    const Message* previous = nullptr;
    for (const auto& [key, message] : sender.messages) {
      const bool begins = previous == nullptr || message.severity <= previous->severity ||
                          key.first - previous->sent_at.Milliseconds() > kLongestGap;
      if (begins) {
        if (!of_sender.empty() && only_filed_while_waiting && !filed_while_waiting) of_sender.pop_back();
        of_sender.push_back({name, {}});
        filed_while_waiting = false;
      }
      of_sender.back().by_severity[static_cast<std::size_t>(message.severity)] = &message;
      filed_while_waiting = filed_while_waiting || message.filed_while_waiting;
      previous = &message;
    }
    if (!of_sender.empty() && only_filed_while_waiting && !filed_while_waiting) of_sender.pop_back();
    if (!every_run && !of_sender.empty()) {
      std::uint64_t older = sender.left_out;
      for (auto run = of_sender.begin(); run + 1 < of_sender.end(); ++run) {
        for (const Message* message : run->by_severity) {
          if (message == nullptr) continue;
          for (const Filing& filing : message->filings) older += filing.times;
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
  for (const auto& [name, set_apart] : ahead_) ahead.push_back(set_apart);
  return ahead;
}

}  // namespace check
