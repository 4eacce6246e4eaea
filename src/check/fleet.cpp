#include "check/fleet.h"

#include <algorithm>
#include <unordered_set>

#include "check/name_table.h"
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
  NameTable listed(expected != nullptr ? expected->size() : 0);
  if (expected != nullptr) {
    for (const std::string& name : *expected) listed.Add(name);
  }
  std::vector<bool> found(listed.Size());
  std::vector<Machine> machines;
  machines.reserve(runs.size());
  for (const Run& run : runs) {
    Machine machine{run.sender, run.Complete() ? MachineStatus::kComplete : MachineStatus::kIncomplete, &run};
    if (expected != nullptr) {
      const std::optional<std::size_t> listing = listed.Find(run.sender);
      if (listing) {
        found[*listing] = true;
      } else {
        machine.status = MachineStatus::kUnexpected;
      }
    }
    machines.push_back(machine);
  }
  if (expected != nullptr) {
    for (const std::string& name : *expected) {
      if (!found[*listed.Find(name)]) machines.push_back({name, MachineStatus::kSilent, nullptr});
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
  NameTable names(machines.size());
  for (const Machine& machine : machines) names.Add(machine.name);
  return names.Size();
}

std::string FleetSummary(const std::vector<Machine>& machines) {
  // A machine once, as its newest run has it (runs come in the order of
  // time): --all reports each run.
  NameTable names(machines.size());
  std::vector<MachineStatus> newest;
  for (const Machine& machine : machines) {
    const std::size_t number = names.Add(machine.name);
    if (number == newest.size()) newest.push_back(machine.status);
    newest[number] = machine.status;
  }
  const auto count = [&newest](MachineStatus status) {
    return static_cast<std::size_t>(std::count(newest.begin(), newest.end(), status));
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
