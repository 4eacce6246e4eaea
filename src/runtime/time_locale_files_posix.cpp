/*
 * Finds a locale's LC_TIME items by mapping the system's locale files read-only and passing their
 * bytes to the parsers of time_locale_data. ReadTimeLocaleFiles chooses the search order. With
 * LOCPATH set, only its colon-separated folders are searched. Otherwise the archive is tried under
 * the name, then under its alias, then the folders of /usr/lib/locale. Each MappedFile unmaps when
 * it leaves scope, so its bytes are parsed while it still lives.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "runtime/time_locale_files.h"

namespace runtime {

namespace {

constexpr const char* kLocaleFolder = "/usr/lib/locale";
constexpr const char* kArchive = "/usr/lib/locale/locale-archive";
constexpr const char* kAliasFile = "/usr/share/locale/locale.alias";

// A regular file's bytes, mapped for reading for as long as this lives;
// empty where it cannot be.
class MappedFile {
 public:
  // The descriptor is closed before the constructor returns, whatever happened. A missing, empty
  // or non-regular file leaves bytes_ empty, and every parser called here returns nothing for
  // empty input.
  explicit MappedFile(const std::string& path) {
    const int descriptor =
        open(path.c_str(), O_RDONLY | O_CLOEXEC);  // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (descriptor < 0) return;
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
      void* address =
          mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
      if (address != MAP_FAILED)
        bytes_ = {static_cast<const char*>(address), static_cast<std::size_t>(status.st_size)};
    }
    static_cast<void>(close(descriptor));  // the mapping stays
  }
  ~MappedFile() {
    // bytes_ is non-empty only after a successful mmap of a file larger than zero, so an empty
    // view means nothing was mapped.
    if (!bytes_.empty()) static_cast<void>(munmap(const_cast<char*>(bytes_.data()), bytes_.size()));
  }
  // A copy would unmap the same pages a second time.
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view bytes() const { return bytes_; }

 private:
  std::string_view bytes_;
};

std::optional<TimeItems> FromArchive(const std::string& name) {
  const MappedFile archive(kArchive);
  const std::optional<std::string_view> data =
      FindTimeDataInArchive(archive.bytes(), WithNormalizedCodeset(name));
  // data points into archive's mapping, so it is parsed before archive is destroyed on return;
  // TimeItems keeps its own copies of the strings.
  return data ? ParseTimeLocaleData(*data) : std::nullopt;
}

std::optional<TimeItems> FromFolders(std::string_view folders, const std::string& name) {
  // Candidate names form the outer loop, so each name is tried in every folder before a shorter
  // one. With LOCPATH "a:b" and "de_DE.UTF-8", the order is a/de_DE.UTF-8, b/de_DE.UTF-8,
  // a/de_DE.utf8, and so on.
  for (const std::string& candidate : LocaleFolderNames(name)) {
    std::string_view rest = folders;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
      // An empty entry, as in "a::b" or after a trailing colon, is skipped; otherwise it would
      // build a path starting at the root folder.
      if (folder.empty()) continue;
      const MappedFile file(std::string(folder) + "/" + candidate + "/LC_TIME");
      // A missing file or one that fails to parse moves on to the next folder.
      if (std::optional<TimeItems> items = ParseTimeLocaleData(file.bytes())) return items;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Alias(const std::string& name) {
  const MappedFile aliases(kAliasFile);
  return ExpandLocaleAlias(aliases.bytes(), name);
}

// Names the C library would not load: a path, or one too long to be a name.
bool Acceptable(const std::string& name) { return name.size() <= 255 && name.find('/') == std::string::npos; }

}  // namespace

std::optional<TimeItems> ReadTimeLocaleFiles(const std::string& name) {
  if (!Acceptable(name)) return std::nullopt;
  // Not where the program runs with privileges it was given: then, as the
  // C library does, only the system's own files.
  const char* locale_path = secure_getenv("LOCPATH");
  if (locale_path != nullptr && *locale_path != '\0') {
    const std::optional<std::string> alias = Alias(name);
    // Under LOCPATH an acceptable alias replaces the name outright, and the name itself is then
    // not tried.
    return FromFolders(locale_path, alias && Acceptable(*alias) ? *alias : name);
  }
  // locale.alias is read only when the archive has nothing under the name as given.
  if (std::optional<TimeItems> items = FromArchive(name)) return items;
  const std::optional<std::string> alias = Alias(name);
  const bool aliased = alias && Acceptable(*alias);
  if (aliased) {
    if (std::optional<TimeItems> items = FromArchive(*alias)) return items;
  }
  return FromFolders(kLocaleFolder, aliased ? *alias : name);
}

}  // namespace runtime
