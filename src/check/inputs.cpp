#include "check/inputs.h"

#include <algorithm>
#include <optional>

#include "files/files.h"

namespace check {

namespace {

// Lists folder, opened as what was found there (expected, where it was
// met in a walk), and the folders below it. A folder that shows the
// system's state is not entered below a named one.
void Walk(const std::string& folder, const std::optional<files::FileIdentity>& expected,
          std::vector<files::FileIdentity>& walked, std::vector<InputName>& found,
          const ListingError& error) {
  files::Folder listed;
  try {
    listed = files::ReadFolder(folder, /*follow_link=*/!expected);
  } catch (const files::FileError& failure) {
    error(folder, failure.what());
    return;
  }
  if (expected && listed.status.identity != *expected) {
    // Swapped, for a link or another folder, since it was listed.
    error(folder, "it changed while it was being read");
    return;
  }
  if (listed.status.system_view) {
    if (!expected) error(folder, kSystemViewReason);
    return;
  }
  if (!expected) walked.push_back(listed.status.identity);
  for (const std::string& name : listed.names) {
    const std::string path = files::JoinPath(folder, name);
    std::optional<files::FileStatus> status;
    try {
      status = files::StatusAt(path, /*follow_link=*/false);
    } catch (const files::FileError& failure) {
      error(path, failure.what());
      continue;
    }
    if (!status) continue;  // gone meanwhile
    if (status->kind == files::FileKind::kRegular) {
      found.push_back({path, false, status->identity});
    } else if (status->kind == files::FileKind::kFolder &&
               std::find(walked.begin(), walked.end(), status->identity) == walked.end()) {
      walked.push_back(status->identity);
      Walk(path, status->identity, walked, found, error);
    }
    // Links, pipes, devices and sockets below a folder are not read.
  }
}

}  // namespace

std::vector<InputName> ListFolder(const std::string& folder, const ListingError& error) {
  std::vector<InputName> found;
  std::vector<files::FileIdentity> walked;
  Walk(folder, std::nullopt, walked, found, error);
  return found;
}

std::vector<InputName> ListInputs(const std::vector<std::string>& arguments, const ListingError& error) {
  std::vector<InputName> inputs;
  for (const std::string& argument : arguments) {
    std::optional<files::FileStatus> status;
    try {
      if (argument != "-") status = files::StatusAt(argument, /*follow_link=*/true);
    } catch (const files::FileError&) {
      // Reading it says why.
    }
    if (status && status->kind == files::FileKind::kFolder) {
      const std::vector<InputName> below = ListFolder(argument, error);
      inputs.insert(inputs.end(), below.begin(), below.end());
    } else {
      inputs.push_back({argument, true, {}});
    }
  }
  return inputs;
}

}  // namespace check
