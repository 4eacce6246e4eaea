// The files an invocation names: files as given, standard input as "-",
// and every regular file below a folder, links not followed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/files.h"

namespace check {

// Why a folder or file on proc, sysfs and the like is not read.
inline constexpr const char* kSystemViewReason =
    "it shows the system's state, not stored files (proc, sysfs and the like)";

struct InputName {
  std::string path;    // "-" for standard input
  bool named = false;  // given as an argument, so that a link there is followed
  // Of a file found in a folder: what was listed, which is what must be
  // opened.
  files::FileIdentity listed;
};

// Called for what cannot be listed, with the system's reason.
using ListingError = std::function<void(const std::string& path, const std::string& reason)>;

// The files to read for the arguments, in their order, each folder's in
// the order of their names. A folder met again, by a loop of mounts,
// is not listed twice.
std::vector<InputName> ListInputs(const std::vector<std::string>& arguments, const ListingError& error);

// The regular files below folder, as ListInputs lists them.
std::vector<InputName> ListFolder(const std::string& folder, const ListingError& error);

}  // namespace check
