/*
 * Treats two paths as one file when both open and report the same volume serial number and file
 * index. Identify opens each path only to query it, then closes the handle before returning, so no
 * handle outlives the comparison. If either path cannot be opened or queried, the two count as
 * different files.
 */
#include <windows.h>

#include "stamp/same_file.h"

namespace stamp {

namespace {

// The volume and the file's index on it, which hard links share.
bool Identify(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& information) {
  // Access 0 asks for metadata only, the share flags keep other holders from blocking the open,
  // and backup semantics let a directory be opened too.
  const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  return known;
}

}  // namespace

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return Identify(a, first) && Identify(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace stamp
