#include "check/inputs.h"

#include <algorithm>

#include "files/files.h"

namespace check {

namespace {

void Walk(const std::string& folder, std::vector<files::FileIdentity>& walked, std::vector<InputName>& found,
          const ListingError& error) {
  std::vector<std::string> names;
  try {
    names = files::FolderEntries(folder);
  } catch (const files::FileError& failure) {
    error(folder, failure.what());
    return;
  }
  for (const std::string& name : names) {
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
      found.push_back({path, false});
    } else if (status->kind == files::FileKind::kFolder &&
               std::find(walked.begin(), walked.end(), status->identity) == walked.end()) {
      walked.push_back(status->identity);
      Walk(path, walked, found, error);
    }
    // Links, pipes, devices and sockets below a folder are not read.
  }
}

}  // namespace

std::vector<InputName> ListFolder(const std::string& folder, const ListingError& error) {
  std::vector<InputName> found;
  std::vector<files::FileIdentity> walked;
  try {
    if (const auto status = files::StatusAt(folder, /*follow_link=*/true)) walked.push_back(status->identity);
  } catch (const files::FileError&) {
    // Walking it says why.
  }
  Walk(folder, walked, found, error);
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
      inputs.push_back({argument, true});
    }
  }
  return inputs;
}

}  // namespace check
