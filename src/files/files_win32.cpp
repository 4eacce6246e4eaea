#include <windows.h>

#include <algorithm>

#include "files/files.h"
#include "files/temporary_name.h"
#include "runtime/errors.h"

namespace files {

namespace {

[[noreturn]] void Fail(DWORD error) {
  char text[512];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      error, 0, text, sizeof text, nullptr);
  throw FileError(length > 0 ? runtime::TrimSystemMessage(std::string(text, length))
                             : "system error " + std::to_string(error));
}

// The member that holds a descriptor on POSIX systems holds the HANDLE.
// How often a pipe is looked at while data is awaited, in milliseconds.
constexpr int kPipeLook = 20;

HANDLE Handle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}

// Paths come in the ANSI code page, as the command line does.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Narrow(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.pop_back();  // the terminator
  return narrow;
}

FileStatus StatusOf(HANDLE handle) {
  FileStatus status;
  status.permissions = 0755;
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE:
      status.kind = FileKind::kPipe;
      return status;
    case FILE_TYPE_DISK:
      break;
    default:
      return status;  // a device: the console, NUL, ...
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) == 0) Fail(GetLastError());
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    status.kind = FileKind::kLink;
  } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    status.kind = FileKind::kFolder;
  } else {
    status.kind = FileKind::kRegular;
  }
  status.size = static_cast<std::uint64_t>(information.nFileSizeHigh) << 32U | information.nFileSizeLow;
  status.identity = {
      information.dwVolumeSerialNumber,
      static_cast<std::uint64_t>(information.nFileIndexHigh) << 32U | information.nFileIndexLow};
  return status;
}

// Opened to be read, or only to be looked at; folders too. Others may go
// on writing, renaming and removing the file meanwhile, as a collector does.
HANDLE OpenExisting(const std::string& path, DWORD access, bool follow_link) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, flags, nullptr);
}

std::string FolderPart(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace

InputFile::InputFile(const std::string& path, bool follow_link) : handle_(-1), owned_(true) {
  const HANDLE handle = OpenExisting(path, GENERIC_READ, follow_link);
  if (handle == INVALID_HANDLE_VALUE) Fail(GetLastError());
  handle_ = reinterpret_cast<std::intptr_t>(handle);
}

InputFile InputFile::StandardInput() {
  return InputFile(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE)), false);
}

void InputFile::Close() noexcept {
  if (owned_ && Handle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(Handle(handle_));
  handle_ = -1;
}

FileStatus InputFile::Status() const { return StatusOf(Handle(handle_)); }

// Not const: a read moves the file's position.
// NOLINTNEXTLINE(readability-make-member-function-const)
std::size_t InputFile::Read(char* buffer, std::size_t size) {
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30U));
  if (ReadFile(Handle(handle_), buffer, wanted, &got, nullptr) != 0) return got;
  const DWORD error = GetLastError();
  // A pipe whose writer is gone has ended.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
  Fail(error);
}

// A read at an offset moves a synchronous handle's position: it is put
// back, as pread leaves it.
// NOLINTNEXTLINE(readability-make-member-function-const)
std::size_t InputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  const HANDLE handle = Handle(handle_);
  LARGE_INTEGER position{};
  if (SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT) == 0) Fail(GetLastError());
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFU);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32U);
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30U));
  const bool read = ReadFile(handle, buffer, wanted, &got, &at) != 0;
  const DWORD error = read ? ERROR_SUCCESS : GetLastError();
  if (SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) == 0) Fail(GetLastError());
  if (read) return got;
  if (error == ERROR_HANDLE_EOF) return 0;
  Fail(error);
}

// NOLINTNEXTLINE(readability-make-member-function-const)
bool InputFile::WaitForData(int milliseconds) {
  const HANDLE handle = Handle(handle_);
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE:
      // A pipe cannot be waited on: it is looked at until the time is up.
      for (int waited = 0;; waited += kPipeLook) {
        DWORD available = 0;
        if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) == 0) {
          const DWORD error = GetLastError();
          // Its end; or a pipe that cannot be looked into (Wine's, from a
          // POSIX pipe), which a read then waits on.
          if (error == ERROR_BROKEN_PIPE || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) {
            return true;
          }
          Fail(error);
        }
        if (available > 0) return true;
        if (waited >= milliseconds) return false;
        Sleep(kPipeLook);
      }
    case FILE_TYPE_CHAR:
      return WaitForSingleObject(handle, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
    default:
      return true;
  }
}

// NOLINTNEXTLINE(readability-make-member-function-const)
void InputFile::SeekTo(std::uint64_t offset) {
  LARGE_INTEGER distance{};
  distance.QuadPart = static_cast<LONGLONG>(offset);
  if (SetFilePointerEx(Handle(handle_), distance, nullptr, FILE_BEGIN) == 0) Fail(GetLastError());
}

std::optional<FileStatus> StatusAt(const std::string& path, bool follow_link) {
  const HANDLE handle = OpenExisting(path, 0, follow_link);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    Fail(error);
  }
  try {
    FileStatus status = StatusOf(handle);
    CloseHandle(handle);
    return status;
  } catch (...) {
    CloseHandle(handle);
    throw;
  }
}

Folder ReadFolder(const std::string& path, bool follow_link) {
  const HANDLE handle = OpenExisting(path, 0, follow_link);
  if (handle == INVALID_HANDLE_VALUE) Fail(GetLastError());
  Folder listed;
  try {
    listed.status = StatusOf(handle);
  } catch (...) {
    CloseHandle(handle);
    throw;
  }
  if (listed.status.kind != FileKind::kFolder) {
    CloseHandle(handle);
    Fail(ERROR_DIRECTORY);
  }
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW(Wide(JoinPath(path, "*")).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    Fail(error);
  }
  DWORD error = 0;
  while (error == 0) {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") listed.names.push_back(Narrow(entry.cFileName));
    if (FindNextFileW(search, &entry) == 0) error = GetLastError();
  }
  FindClose(search);
  CloseHandle(handle);
  if (error != ERROR_NO_MORE_FILES) Fail(error);
  // Listed by its name: what stands there now must still be what was opened.
  const std::optional<FileStatus> now = StatusAt(path, follow_link);
  if (!now || now->identity != listed.status.identity) Fail(ERROR_DIRECTORY);
  std::sort(listed.names.begin(), listed.names.end());
  return listed;
}

// Windows sets no small limit on a process's handles.
std::size_t OpenFileBudget() { return 8192; }

std::string JoinPath(const std::string& path, const std::string& name) {
  if (!path.empty() && std::string_view("\\/:").find(path.back()) != std::string_view::npos)
    return path + name;
  return path + '\\' + name;
}

std::string FolderOf(const std::string& path) {
  const std::size_t last = path.find_last_of("\\/:");
  if (last == std::string::npos) return ".";
  // "C:\" and "C:" stand for themselves; "\logs" for its root.
  return last == 0 || path[last] == ':' || (last == 2 && path[1] == ':') ? path.substr(0, last + 1)
                                                                         : path.substr(0, last);
}

unsigned CreationMask() { return 0; }

void WriteWholeFile(const std::string& path, std::string_view bytes, unsigned /*permissions*/) {
  const std::string folder = FolderPart(path);
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 1; file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = Wide(folder + TemporaryName());
    // CREATE_NEW fails on any name that exists, a link's included.
    file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS || attempt == kTemporaryNameAttempts) Fail(error);
    }
  }
  DWORD error = 0;
  while (!bytes.empty() && error == 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30U));
    if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0) {
      error = GetLastError();
    } else {
      bytes.remove_prefix(written);
    }
  }
  if (error == 0 && FlushFileBuffers(file) == 0) error = GetLastError();
  if (CloseHandle(file) == 0 && error == 0) error = GetLastError();
  if (error == 0 && MoveFileExW(temporary.c_str(), Wide(path).c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    error = GetLastError();
  }
  if (error != 0) {
    DeleteFileW(temporary.c_str());
    Fail(error);
  }
}

}  // namespace files
