/*
 * Treats two paths as one file when stat, which follows links, reports the same device and inode
 * for both.
 */
#include <sys/stat.h>

#include "stamp/same_file.h"

namespace stamp {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace stamp
