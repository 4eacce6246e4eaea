#include "check/fleet.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "files/files.h"
#include "runtime/ascii.h"

namespace check {

namespace {

// Machine names compared in any letter case, as Windows sends its own in
// capitals.
std::string Folded(std::string_view name) { return runtime::AsciiLowered(name); }

std::string_view Trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
}

}  // namespace

std::vector<std::string> ReadExpectList(const std::string& path) {
  files::InputFile file(path, true);
  if (file.Status().kind == files::FileKind::kFolder) throw files::FileError("it is a folder");
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  std::string line;
  const auto take = [&] {
    const std::string_view name = Trimmed(line);
    if (!name.empty() && name[0] != '#' && seen.insert(Folded(name)).second) names.emplace_back(name);
    line.clear();
  };
  char block[1 << 16];
  for (std::size_t got; (got = file.Read(block, sizeof block)) > 0;) {
    for (std::size_t i = 0; i < got; ++i) {
      if (block[i] == '\n') {
        take();
      } else {
        line += block[i];
      }
    }
  }
  take();
  return names;
}

std::vector<Machine> FleetOf(const std::vector<Run>& runs, const std::vector<std::string>* expected) {
  std::unordered_set<std::string> listed;
  if (expected != nullptr) {
    for (const std::string& name : *expected) listed.insert(Folded(name));
  }
  std::vector<Machine> machines;
  std::unordered_set<std::string> found;
  for (const Run& run : runs) {
    Machine machine;
    machine.name = run.sender;
    machine.run = &run;
    const std::string folded = Folded(run.sender);
    found.insert(folded);
    if (expected != nullptr && listed.count(folded) == 0) {
      machine.status = MachineStatus::kUnexpected;
    } else {
      machine.status = run.Complete() ? MachineStatus::kComplete : MachineStatus::kIncomplete;
    }
    machines.push_back(std::move(machine));
  }
  if (expected != nullptr) {
    for (const std::string& name : *expected) {
      if (found.count(Folded(name)) == 0) machines.push_back({name, MachineStatus::kSilent, nullptr});
    }
  }
  return machines;
}

bool AllComplete(const std::vector<Machine>& machines) {
  bool any = false;
  for (const Machine& machine : machines) {
    if (machine.status == MachineStatus::kUnexpected) continue;
    if (machine.status != MachineStatus::kComplete) return false;
    any = true;
  }
  return any;
}

std::size_t MachineCount(const std::vector<Machine>& machines) {
  std::unordered_set<std::string> names;
  for (const Machine& machine : machines) names.insert(Folded(machine.name));
  return names.size();
}

std::string FleetSummary(const std::vector<Machine>& machines) {
  // A machine once, as its newest run has it (runs come in the order of
  // time): --all reports each run.
  std::unordered_map<std::string, MachineStatus> newest;
  for (const Machine& machine : machines) newest[Folded(machine.name)] = machine.status;
  const auto count = [&newest](MachineStatus status) {
    return static_cast<std::size_t>(std::count_if(
        newest.begin(), newest.end(), [status](const auto& machine) { return machine.second == status; }));
  };
  const std::size_t unexpected = count(MachineStatus::kUnexpected);
  return std::to_string(newest.size()) + " machines: " + std::to_string(count(MachineStatus::kComplete)) +
         " complete, " + std::to_string(count(MachineStatus::kIncomplete)) + " incomplete, " +
         std::to_string(count(MachineStatus::kSilent)) + " silent" +
         (unexpected == 0 ? "" : ", " + std::to_string(unexpected) + " not expected") + "\n";
}

const char* StatusName(MachineStatus status) {
  switch (status) {
    case MachineStatus::kComplete:
      return "complete";
    case MachineStatus::kIncomplete:
      return "incomplete";
    case MachineStatus::kSilent:
      return "silent";
    case MachineStatus::kUnexpected:
      return "unexpected";
  }
  return "";
}

}  // namespace check
