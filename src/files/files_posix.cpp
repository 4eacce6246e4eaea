#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "files/files.h"
#include "files/temporary_name.h"

namespace files {

namespace {

[[noreturn]] void Fail(int error) { throw FileError(std::strerror(error)); }

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

FileStatus StatusOf(const struct stat& status) {
  FileStatus result;
  if (S_ISREG(status.st_mode)) {
    result.kind = FileKind::kRegular;
  } else if (S_ISDIR(status.st_mode)) {
    result.kind = FileKind::kFolder;
  } else if (S_ISLNK(status.st_mode)) {
    result.kind = FileKind::kLink;
  } else if (S_ISFIFO(status.st_mode)) {
    result.kind = FileKind::kPipe;
  }
  result.size = static_cast<std::uint64_t>(status.st_size);
  result.identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  result.permissions = status.st_mode & 0777U;
  return result;
}

// File systems that show the system's state as files, which may never end
// or may wait for the kernel: proc, sysfs, devpts, debugfs, tracefs,
// securityfs, cgroup, cgroup2, bpf, pstore, efivarfs, configfs, fusectl,
// selinuxfs, mqueue, binfmt_misc and nsfs.
constexpr unsigned long kSystemViews[] = {
    0x9fa0,     0x62656572, 0x1cd1,     0x64626720, 0x74726163, 0x73636673,
    0x27e0eb,   0x63677270, 0xcafe4a11, 0x6165676c, 0xde5e81e4, 0x62656570,
    0x65735543, 0xf97cff8c, 0x19800202, 0x42494e4d, 0x6e736673,
};

bool ShowsTheSystem(int descriptor) {
  struct statfs system {};
  if (fstatfs(descriptor, &system) != 0) return false;  // then its reads tell
  const auto type = static_cast<unsigned long>(system.f_type);
  return std::find(std::begin(kSystemViews), std::end(kSystemViews), type) != std::end(kSystemViews);
}

// Where path's folder ends: the new file goes there, beside path.
std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// 0, or the errno of the write that failed.
int WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

InputFile::InputFile(const std::string& path, bool follow_link) : handle_(-1), owned_(true) {
  // Not blocking, so that a pipe without a writer cannot hold the open.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow_link ? 0 : O_NOFOLLOW);
  int descriptor = -1;
  do {
    descriptor = open(path.c_str(), flags);  // NOLINT(cppcoreguidelines-pro-type-vararg)
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) Fail(errno);
  handle_ = descriptor;
  // Reads, though, wait as usual.
  const int status_flags = fcntl(descriptor, F_GETFL);  // NOLINT(cppcoreguidelines-pro-type-vararg)
  if (status_flags < 0 || fcntl(descriptor, F_SETFL, status_flags & ~O_NONBLOCK) <
                              0) {  // NOLINT(cppcoreguidelines-pro-type-vararg)
    const int error = errno;
    Close();
    Fail(error);
  }
}

InputFile InputFile::StandardInput() { return InputFile(STDIN_FILENO, false); }

void InputFile::Close() noexcept {
  // Only read from: a failed close loses nothing.
  if (owned_ && handle_ >= 0) static_cast<void>(close(Descriptor(handle_)));
  handle_ = -1;
}

FileStatus InputFile::Status() const {
  struct stat status {};
  if (fstat(Descriptor(handle_), &status) != 0) Fail(errno);
  FileStatus result = StatusOf(status);
  result.system_view = ShowsTheSystem(Descriptor(handle_));
  return result;
}

// Not const: a read moves the file's position.
// NOLINTNEXTLINE(readability-make-member-function-const)
std::size_t InputFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = read(Descriptor(handle_), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) Fail(errno);
  }
}

// NOLINTNEXTLINE(readability-make-member-function-const)
std::size_t InputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = pread(Descriptor(handle_), buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) Fail(errno);
  }
}

// NOLINTNEXTLINE(readability-make-member-function-const)
bool InputFile::WaitForData(int milliseconds) {
  pollfd ready{Descriptor(handle_), POLLIN, 0};
  const int result = poll(&ready, 1, milliseconds);
  if (result < 0 && errno != EINTR) Fail(errno);
  return result > 0;
}

// NOLINTNEXTLINE(readability-make-member-function-const)
void InputFile::SeekTo(std::uint64_t offset) {
  if (lseek(Descriptor(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) Fail(errno);
}

std::optional<FileStatus> StatusAt(const std::string& path, bool follow_link) {
  struct stat status {};
  const int result = follow_link ? stat(path.c_str(), &status) : lstat(path.c_str(), &status);
  if (result == 0) return StatusOf(status);
  if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
  Fail(errno);
}

Folder ReadFolder(const std::string& path, bool follow_link) {
  // Opened once, never waiting, and read through that descriptor, so
  // that what is listed is the folder whose status is told.
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (follow_link ? 0 : O_NOFOLLOW);
  const int descriptor = open(path.c_str(), flags);  // NOLINT(cppcoreguidelines-pro-type-vararg)
  if (descriptor < 0) Fail(errno == ELOOP && !follow_link ? ENOTDIR : errno);
  Folder listed;
  struct stat status {};
  if (fstat(descriptor, &status) != 0) {
    const int error = errno;
    static_cast<void>(close(descriptor));
    Fail(error);
  }
  listed.status = StatusOf(status);
  listed.status.system_view = ShowsTheSystem(descriptor);
  DIR* folder = fdopendir(descriptor);
  if (folder == nullptr) {
    const int error = errno;
    static_cast<void>(close(descriptor));
    Fail(error);
  }
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(folder);  // NOLINT(concurrency-mt-unsafe): one thread reads it
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") listed.names.emplace_back(name);
  }
  const int error = errno;
  static_cast<void>(closedir(folder));
  if (error != 0) Fail(error);
  std::sort(listed.names.begin(), listed.names.end());
  return listed;
}

std::size_t OpenFileBudget() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1024;
  return static_cast<std::size_t>(limit.rlim_cur / 2);
}

std::string JoinPath(const std::string& path, const std::string& name) {
  return !path.empty() && path.back() == '/' ? path + name : path + '/' + name;
}

std::string FolderOf(const std::string& path) {
  const std::size_t last = path.find_last_of('/');
  if (last == std::string::npos) return ".";
  return last == 0 ? "/" : path.substr(0, last);
}

unsigned CreationMask() {
  // umask can only be read by setting it; the tools run one thread.
  const mode_t mask = umask(077);
  umask(mask);
  return mask & 0777U;
}

namespace {

// Writes bytes into the new file, sets its permissions, flushes it; 0 or
// the error.
int Fill(int descriptor, std::string_view bytes, unsigned permissions) {
  int error = WriteAll(descriptor, bytes);
  if (error == 0 && fchmod(descriptor, permissions & 0777U) != 0) error = errno;
  if (error == 0 && fsync(descriptor) != 0) error = errno;
  return error;
}

// An unnamed file in folder, which nothing can see until it is linked, so
// that a kill at any moment leaves nothing; -1 where the file system has
// no such files.
int OpenUnnamed(const std::string& folder) {
  const std::string where = folder.empty() ? "." : folder;
  const int descriptor = open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                              0600);  // NOLINT(cppcoreguidelines-pro-type-vararg)
  if (descriptor >= 0) return descriptor;
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return -1;
  Fail(errno);
}

// Gives the whole unnamed file a name beside path: through its descriptor
// where allowed, else through /proc. Never through a link at the name.
// Empty where neither can be had (no privilege, and no /proc).
std::string NameUnnamed(int descriptor, const std::string& folder) {
  for (unsigned attempt = 1;; ++attempt) {
    std::string temporary = folder + TemporaryName();
    int result = linkat(descriptor, "", AT_FDCWD, temporary.c_str(), AT_EMPTY_PATH);
    if (result != 0 && errno == ENOENT) {  // not allowed so: no CAP_DAC_READ_SEARCH
      const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
      result = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW);
    }
    if (result == 0) return temporary;
    if (errno == ENOENT) return {};
    if (errno != EEXIST || attempt == kTemporaryNameAttempts) Fail(errno);
  }
}

// Whether the copy was written so; false where the unnamed file could not
// be named, and nothing was left.
bool WriteThroughUnnamed(int descriptor, const std::string& path, std::string_view bytes,
                         unsigned permissions) {
  int error = Fill(descriptor, bytes, permissions);
  std::string temporary;
  if (error == 0) {
    try {
      temporary = NameUnnamed(descriptor, FolderPart(path));
    } catch (const FileError&) {
      static_cast<void>(close(descriptor));
      throw;
    }
    if (temporary.empty()) {
      static_cast<void>(close(descriptor));
      return false;
    }
  }
  // Whatever close says, the descriptor is gone; a failure may mean the
  // bytes are not all on the disk.
  if (close(descriptor) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    if (!temporary.empty()) static_cast<void>(unlink(temporary.c_str()));
    Fail(error);
  }
  return true;
}

}  // namespace

void WriteWholeFile(const std::string& path, std::string_view bytes, unsigned permissions) {
  const std::string folder = FolderPart(path);
  const int unnamed = OpenUnnamed(folder);
  if (unnamed >= 0 && WriteThroughUnnamed(unnamed, path, bytes, permissions)) return;
  // A file system without unnamed files: a named one, made exclusively.
  std::string temporary;
  int descriptor = -1;
  for (unsigned attempt = 1; descriptor < 0; ++attempt) {
    temporary = folder + TemporaryName();
    descriptor = open(temporary.c_str(),  // NOLINT(cppcoreguidelines-pro-type-vararg)
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    const bool taken = descriptor < 0 && (errno == EEXIST || errno == EINTR);
    if (descriptor < 0 && (!taken || attempt == kTemporaryNameAttempts)) Fail(errno);
  }
  int error = Fill(descriptor, bytes, permissions);
  if (close(descriptor) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    static_cast<void>(unlink(temporary.c_str()));
    Fail(error);
  }
}

}  // namespace files
