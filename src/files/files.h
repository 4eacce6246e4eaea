// Files as the tools use them: read without being led by links into
// devices or loops, and written only whole, under a new name beside their
// place that is then renamed into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// A file operation the system refused; what() is the reason as the system
// words it, such as "No such file or directory".
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FileKind { kRegular, kFolder, kLink, kPipe, kOther };

// Which file a name leads to: two names of one file have the same.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;

  friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.volume == b.volume && a.index == b.index;
  }
  friend bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }
};

struct FileStatus {
  FileKind kind = FileKind::kOther;
  std::uint64_t size = 0;
  FileIdentity identity;
  // The permission bits (0777 at most); 0755 where the system has none.
  unsigned permissions = 0;
  // On a file system that shows the system's state (proc, sysfs and the
  // like) rather than holding stored files; known of an open file only.
  bool system_view = false;
};

// A folder's names, as listed through the folder that was opened.
struct Folder {
  FileStatus status;               // of the folder opened
  std::vector<std::string> names;  // without "." and "..", in byte order
};

// An open file, read from where the last read ended; closed when it goes.
class InputFile {
 public:
  // Opens path for reading. A link at path is followed only where asked;
  // otherwise opening it fails. Opening never waits for a pipe's writer.
  InputFile(const std::string& path, bool follow_link);
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Standard input, which is not closed when this goes.
  static InputFile StandardInput();

  FileStatus Status() const;
  // Up to size bytes, waiting for a pipe's writer; 0 at the end.
  std::size_t Read(char* buffer, std::size_t size);
  // Whether a read would return at once, with bytes or at the end,
  // waiting up to milliseconds for that: always so of a regular file.
  bool WaitForData(int milliseconds);
  // Reads on from offset bytes after the start.
  void SeekTo(std::uint64_t offset);
  // Up to size bytes from offset bytes after the start of a regular file;
  // 0 at its end. Where the next Read begins stays as it was. Safe on
  // another thread while this one does the same, where there are threads.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);

 private:
  explicit InputFile(std::intptr_t handle, bool owned) : handle_(handle), owned_(owned) {}
  void Close() noexcept;

  std::intptr_t handle_;
  bool owned_;
};

// What stands at path: with follow_link, the file a link leads to;
// without, a link itself. Nothing where nothing stands there.
std::optional<FileStatus> StatusAt(const std::string& path, bool follow_link);

// Opens the folder at path, a link there followed only where asked, and
// lists it; anything but a folder is refused.
Folder ReadFolder(const std::string& path, bool follow_link);

// path and name joined with the system's separator.
std::string JoinPath(const std::string& path, const std::string& name);

// The folder that holds path, as JoinPath would have joined it: "." for a
// name without a folder.
std::string FolderOf(const std::string& path);

// How many files a tool may keep open at once, leaving the rest of what
// the system allows it to files it opens for a moment.
std::size_t OpenFileBudget();

// The permission bits that new files are denied (the umask); 0 where the
// system has none.
unsigned CreationMask();

// Makes the file at path hold bytes: writes them into a new file beside
// path, created exclusively and never through a link, gives it
// permissions, flushes it to the disk and renames it over path. Anything
// that fails removes the new file and raises FileError with the reason.
void WriteWholeFile(const std::string& path, std::string_view bytes, unsigned permissions);

}  // namespace files
