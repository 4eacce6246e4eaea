// A fleet: the machines that should report (an expect list), and what
// became of each: complete, incomplete, silent, or found but not expected.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/message_log.h"
#include "check/name_table.h"
#include "runtime/background.h"

namespace check {

// The names of an expect list: one a line, blanks around it and a
// carriage return at its end left out; blank lines and lines beginning
// with "#" ignored. A name listed again, in any letter case, is one
// machine of ExpectedMachines. Raises files::FileError where the file
// cannot be read.
std::vector<std::string> ReadExpectList(const std::string& path);

// An expect list's machines, each found by its name in any letter case
// under one number, the first name listed for it.
class ExpectedMachines {
 public:
  // names must outlive it.
  explicit ExpectedMachines(const std::vector<std::string>& names);

  const std::vector<std::string>& Names() const { return names_; }
  // The number of the name listed at index.
  std::size_t NumberOf(std::size_t index) const { return numbers_[index]; }
  std::size_t Count() const { return table_.Size(); }
  std::optional<std::size_t> Find(std::string_view name) const { return table_.Find(name); }

 private:
  const std::vector<std::string>& names_;
  NameTable table_;
  std::vector<std::size_t> numbers_;
};

enum class MachineStatus { kComplete, kIncomplete, kSilent, kUnexpected };

struct Machine {
  std::string_view name;  // the run's, or the expect list's
  MachineStatus status = MachineStatus::kSilent;
  const Run* run = nullptr;  // none where it is silent
  // The same for each run of one machine (--all reports each), another for
  // each machine: what tells machines apart without comparing names again.
  std::size_t number = 0;
};

// The machines of a report: each run reported, with its status, in the
// order of the runs; then each expected machine without a run, in the
// order of the list. Without an expect list, every machine is expected.
// A fleet's runs are looked up in the list half on helper, where given.
std::vector<Machine> FleetOf(const std::vector<Run>& runs, const ExpectedMachines* expected,
                             runtime::Background* helper = nullptr);

// Whether every expected machine is complete, and one was at least.
bool AllComplete(const std::vector<Machine>& machines);

// Whether there is more than one machine, each once however many runs of
// each.
bool ManyMachines(const std::vector<Machine>& machines);

// "1000 machines: 990 complete, 3 incomplete, 7 silent", with ", 2 not
// expected" where there are any.
std::string FleetSummary(const std::vector<Machine>& machines);

// "complete", "incomplete", "silent", "unexpected".
const char* StatusName(MachineStatus status);

}  // namespace check
