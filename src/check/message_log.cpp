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
    AheadOfClock& ahead = ahead_[sighting.sender];
    if (ahead.messages++ == 0 || at > ahead.newest.Milliseconds()) ahead.newest = sighting.sent_at;
    ahead.sender = sighting.sender;
    return;
  }
  Sender& sender = senders_[sighting.sender];
  std::optional<std::int64_t>& newest = while_waiting ? sender.newest_while_waiting : sender.newest;
  if (!keep_every_run_ && newest) {
    // Too old for the newest run; and a newer message makes older ones so.
    if (at < *newest - kNewestRunReach) {
      ++sender.left_out;
      return;
    }
    if (at > *newest) {
      const auto end = sender.messages.lower_bound({at - kNewestRunReach, -1});
      for (auto old = sender.messages.begin(); old != end;) {
        // Only a message filed while waiting makes those before the wait
        // too old, not the other way round.
        if (!while_waiting && old->second.filed_while_waiting) {
          ++old;
          continue;
        }
        ++sender.left_out;
        old = sender.messages.erase(old);
      }
    }
  }
  newest = newest ? std::max(*newest, at) : at;

  auto [found, added] = sender.messages.try_emplace({at, sighting.severity});
  Message& message = found->second;
  if (added) {
    message.sent_at = sighting.sent_at;
    message.severity = sighting.severity;
    message.filed_while_waiting = while_waiting;
  }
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
  ++filing->times;
  filing->last_line = line;
  if (filing->lines.size() < Filing::kLinesKept) filing->lines.push_back(line);
}

std::vector<Run> MessageLog::Runs(bool every_run, bool only_filed_while_waiting) const {
  std::vector<Run> runs;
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
      for (auto run = of_sender.begin(); run + 1 < of_sender.end(); ++run) older += run->Arrived();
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
