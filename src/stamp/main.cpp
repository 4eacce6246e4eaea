// syslogtest-stamp PROGRAM ADDRESS[:PORT] OUTPUT: writes OUTPUT, a copy of
// PROGRAM that sends to ADDRESS and PORT. PROGRAM is only read; OUTPUT is
// written under another name beside it and renamed into place, so that a
// failure leaves no OUTPUT, not even a part of one.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "stamp/same_file.h"
#include "stamp/stamp.h"

namespace {

namespace fs = std::filesystem;
using stamp::StampError;

constexpr int kRefused = 1;
constexpr int kUsage = 2;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string ReadProgram(const fs::path& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) throw StampError("cannot read " + Quoted(path) + ": it is a folder");
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (file == nullptr) throw StampError("cannot read " + Quoted(path) + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  const int reason = errno;
  static_cast<void>(std::fclose(file));  // read only: nothing to lose
  if (failed) throw StampError("cannot read " + Quoted(path) + ": " + std::strerror(reason));
  return bytes;
}

// A name beside path that nothing has yet.
fs::path TemporaryBeside(const fs::path& path) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  for (unsigned attempt = 0;; ++attempt) {
    fs::path candidate = path;
    candidate += ".stamp-" + std::to_string(now) + "-" + std::to_string(attempt);
    // Where it cannot be told, writing there says why.
    std::error_code error;
    if (!fs::exists(candidate, error)) return candidate;
  }
}

void WriteOutput(const fs::path& path, const std::string& bytes, fs::perms permissions) {
  const fs::path temporary = TemporaryBeside(path);
  std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
  if (file == nullptr) throw StampError("cannot write " + Quoted(path) + ": " + std::strerror(errno));
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  written = std::fflush(file) == 0 && written;
  int reason = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    reason = errno;
  }
  std::error_code error;
  if (written) {
    fs::permissions(temporary, permissions, error);
    if (!error) fs::rename(temporary, path, error);
    if (error) reason = 0;
  }
  if (!written || error) {
    fs::remove(temporary, error);
    throw StampError("cannot write " + Quoted(path) + ": " +
                     (reason != 0 ? std::strerror(reason) : error.message()));
  }
}

void Stamp(const fs::path& program, std::string_view destination_text, const fs::path& output) {
  const collector::Destination destination = stamp::ParseDestination(destination_text);
  std::string bytes = ReadProgram(program);
  if (stamp::SameFile(program, output)) {
    throw StampError(Quoted(output) + " is the program itself: write the copy elsewhere");
  }
  try {
    stamp::StampProgram(bytes, destination);
  } catch (const StampError& refusal) {
    throw StampError(Quoted(program) + " is " + refusal.what());
  }
  WriteOutput(output, bytes, fs::status(program).permissions());
}

// Where standard error cannot take the line, the status still tells.
int Refuse(const char* reason) {
  static_cast<void>(std::fprintf(stderr, "syslogtest-stamp: %s\n", reason));
  return kRefused;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    static_cast<void>(std::fputs("usage: syslogtest-stamp PROGRAM ADDRESS[:PORT] OUTPUT\n", stderr));
    return kUsage;
  }
  try {
    Stamp(argv[1], argv[2], argv[3]);
  } catch (const std::bad_alloc&) {
    return Refuse("out of memory");
  } catch (const std::exception& refusal) {
    return Refuse(refusal.what());
  }
  return 0;
}
