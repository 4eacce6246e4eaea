/*
 * Reads an expect list into names, numbers the listed machines by name in any letter case, and
 * matches each run's sender against them. Every run, and each listed machine without a run,
 * becomes a Machine with a status and a number. Listed machines take numbers below the list's
 * count and others take numbers after it, so FleetSummary and ManyMachines count machines, not
 * runs.
 */
#include "check/fleet.h"

#include <algorithm>
#include <optional>

#include "check/name_table.h"
#include "files/files.h"
#include "runtime/ascii.h"

namespace check {

namespace {

std::string_view Trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  // An all-blank line gives an empty view, which take skips.
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
}

}  // namespace

std::vector<std::string> ReadExpectList(const std::string& path) {
  files::InputFile file(path, true);
  if (file.Status().kind == files::FileKind::kFolder) throw files::FileError("it is a folder");
  std::vector<std::string> names;
  const auto take = [&names](std::string_view line) {
    const std::string_view name = Trimmed(line);
    if (!name.empty() && name[0] != '#') names.emplace_back(name);
  };
  std::string line;  // begun in an earlier block
  char block[1 << 16];
  for (std::size_t got; (got = file.Read(block, sizeof block)) > 0;) {
    std::string_view rest(block, got);
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
      if (line.empty()) {
        take(rest.substr(0, end));
      } else {
        take(line.append(rest.substr(0, end)));
        line.clear();
      }
    }
    // Whatever follows the block's last newline waits in line for the next block, so a name split
    // across two reads is taken whole.
    line.append(rest);
  }
  // The last line may have no newline; an empty one adds nothing.
  take(line);
  return names;
}

ExpectedMachines::ExpectedMachines(const std::vector<std::string>& names)
    : names_(names), table_(names.size()) {
  numbers_.reserve(names.size());
  // A name listed again gets the number of its first listing, so numbers_ can repeat and Count can
  // be less than the list's size.
  for (const std::string& name : names) numbers_.push_back(table_.Add(name));
}

std::vector<Machine> FleetOf(const std::vector<Run>& runs, const ExpectedMachines* expected,
                             runtime::Background* helper) {
  const std::size_t listed = expected != nullptr ? expected->Count() : 0;
  // Where each run is listed. Each lookup is a few reads far apart in a
  // fleet's table, so a fleet's are shared with the helper; a few runs take
  // less time than starting a thread.
  constexpr std::size_t kRunsWorthAThread = 4096;
  std::vector<std::optional<std::size_t>> listings(runs.size());
  if (expected != nullptr) {
    const auto look_up = [&runs, &listings, expected](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to; ++i) listings[i] = expected->Find(runs[i].sender);
    };
    // Each index is written by one side only: the helper fills the second half and this thread the
    // first, and Finish is called before listings are read.
    if (helper != nullptr && runs.size() >= kRunsWorthAThread) {
      const std::size_t half = runs.size() / 2;
      const runtime::Settle settle{*helper};
      helper->Begin([&look_up, half, &runs] { look_up(half, runs.size()); });
      look_up(0, half);
      helper->Finish();
    } else {
      look_up(0, runs.size());
    }
  }
  std::vector<bool> found(listed);
  // The machines not listed are numbered after those listed.
  NameTable unlisted(expected != nullptr ? 0 : runs.size());
  std::vector<Machine> machines;
  machines.reserve(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Run& run = runs[i];
    Machine machine{run.sender, run.Complete() ? MachineStatus::kComplete : MachineStatus::kIncomplete, &run};
    const std::optional<std::size_t>& listing = listings[i];
    if (listing) {
      found[*listing] = true;
      machine.number = *listing;
    } else {
      if (expected != nullptr) machine.status = MachineStatus::kUnexpected;
      // With three distinct listed names, the first unlisted sender gets 3, and a later run of
      // that same sender gets 3 again.
      machine.number = listed + unlisted.Add(run.sender);
    }
    machines.push_back(machine);
  }
  if (expected != nullptr) {
    // Listed machines that no run matched come last, in list order, under their list numbers.
    for (std::size_t i = 0; i < expected->Names().size(); ++i) {
      const std::size_t number = expected->NumberOf(i);
      if (found[number]) continue;
      machines.push_back({expected->Names()[i], MachineStatus::kSilent, nullptr, number});
      found[number] = true;  // listed again, it is the same machine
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
  // An empty fleet, or one of unexpected machines only, is not all complete.
  return any;
}

bool ManyMachines(const std::vector<Machine>& machines) {
  return std::any_of(machines.begin(), machines.end(), [&machines](const Machine& machine) {
    // On an empty vector any_of calls nothing, so front is never read.
    return !runtime::EqualsIgnoringAsciiCase(machine.name, machines.front().name);
  });
}

std::string FleetSummary(const std::vector<Machine>& machines) {
  // A machine once, as its newest run has it (runs come in the order of
  // time): --all reports each run.
  std::vector<std::optional<MachineStatus>> newest;
  for (const Machine& machine : machines) {
    // Later entries of a number overwrite earlier ones; numbers that no entry has stay empty and
    // are left out of every count.
    if (machine.number >= newest.size()) newest.resize(machine.number + 1);
    newest[machine.number] = machine.status;
  }
  const auto count = [&newest](MachineStatus status) {
    return static_cast<std::size_t>(std::count(newest.begin(), newest.end(), status));
  };
  const auto all = static_cast<std::size_t>(
      std::count_if(newest.begin(), newest.end(), [](const auto& status) { return status.has_value(); }));
  const std::size_t unexpected = count(MachineStatus::kUnexpected);
  return std::to_string(all) + " machines: " + std::to_string(count(MachineStatus::kComplete)) +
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
  // Reached only for a value outside the four named.
  return "";
}

}  // namespace check
