// syslogtest-stamp PROGRAM HOST[:PORT] OUTPUT: writes OUTPUT, a copy of
// PROGRAM that sends to HOST (an address, or a name it looks up) and PORT.
// PROGRAM is only read; OUTPUT is written into a new file beside it and
// renamed into place, so that a failure leaves no OUTPUT, not even a part
// of one.
// syslogtest-stamp PROGRAM: says where PROGRAM sends.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "files/files.h"
#include "stamp/stamp.h"

namespace {

using files::FileKind;
using stamp::StampError;

constexpr int kRefused = 1;
constexpr int kUsage = 2;
// Far larger than any program of ours; a file beyond it is not read whole.
constexpr std::uint64_t kLargestProgram = std::uint64_t{64} << 20U;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

struct Program {
  std::string bytes;
  files::FileStatus status;
};

Program ReadProgram(const std::string& path) {
  try {
    files::InputFile file(path, /*follow_link=*/true);
    Program program{{}, file.Status()};
    if (program.status.kind == FileKind::kFolder)
      throw StampError("cannot read " + Quoted(path) + ": it is a folder");
    if (program.status.kind != FileKind::kRegular) {
      throw StampError("cannot read " + Quoted(path) + ": it is not a regular file");
    }
    const std::string too_large = Quoted(path) + " is not a program of ours: it is larger than 64 MiB";
    if (program.status.size > kLargestProgram) throw StampError(too_large);
    program.bytes.reserve(static_cast<std::size_t>(program.status.size));
    char buffer[65536];
    // Read to the end, which may lie beyond the size seen when it opened.
    while (const std::size_t got = file.Read(buffer, sizeof buffer)) {
      if (program.bytes.size() + got > kLargestProgram) throw StampError(too_large);
      program.bytes.append(buffer, got);
    }
    return program;
  } catch (const files::FileError& error) {
    throw StampError("cannot read " + Quoted(path) + ": " + error.what());
  }
}

// An OUTPUT that exists is replaced only where it is a regular file, and
// never where it is the program itself.
void CheckOutput(const std::string& path, const files::FileStatus& program) {
  std::optional<files::FileStatus> existing;
  try {
    existing = files::StatusAt(path, /*follow_link=*/false);
  } catch (const files::FileError& error) {
    throw StampError("cannot write " + Quoted(path) + ": " + error.what());
  }
  if (!existing) return;
  switch (existing->kind) {
    case FileKind::kRegular:
      break;
    case FileKind::kFolder:
      throw StampError("cannot write " + Quoted(path) + ": Is a directory");
    case FileKind::kLink:
      throw StampError("cannot write " + Quoted(path) + ": it is a link, not a regular file");
    default:
      throw StampError("cannot write " + Quoted(path) + ": it is not a regular file");
  }
  if (existing->identity == program.identity) {
    throw StampError(Quoted(path) + " is the program itself: write the copy elsewhere");
  }
}

void Stamp(const std::string& program_path, std::string_view destination_text, const std::string& output) {
  const stamp::Destination destination = stamp::ParseDestination(destination_text);
  Program program = ReadProgram(program_path);
  CheckOutput(output, program.status);
  try {
    stamp::StampProgram(program.bytes, destination);
  } catch (const StampError& refusal) {
    throw StampError(Quoted(program_path) + " is " + refusal.what());
  }
  // A copy named otherwise would be written, and then not run.
  if (stamp::IsWindowsProgram(program.bytes) && !stamp::HasWindowsProgramName(output)) {
    throw StampError("cannot write " + Quoted(output) +
                     ": Windows runs a program only under a name that ends in .exe");
  }
  // As cp makes a copy: the permission bits alone, under the umask.
  const unsigned permissions = program.status.permissions & ~files::CreationMask();
  try {
    files::WriteWholeFile(output, program.bytes, permissions);
  } catch (const files::FileError& error) {
    throw StampError("cannot write " + Quoted(output) + ": " + error.what());
  }
}

void Tell(const std::string& program_path) {
  const Program program = ReadProgram(program_path);
  stamp::Destination destination;
  try {
    destination = stamp::ReadDestination(program.bytes);
  } catch (const StampError& refusal) {
    throw StampError(Quoted(program_path) + " is " + refusal.what());
  }
  const std::string line = stamp::DestinationText(destination) + "\n";
  if (std::fputs(line.c_str(), stdout) < 0 || std::fflush(stdout) != 0)
    throw StampError(std::string("cannot write to standard output: ") + std::strerror(errno));
}

// Where standard error cannot take the line, the status still tells.
int Refuse(const char* reason) {
  static_cast<void>(std::fprintf(stderr, "syslogtest-stamp: %s\n", reason));
  return kRefused;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    static_cast<void>(std::fputs("usage: syslogtest-stamp PROGRAM [HOST[:PORT] OUTPUT]\n", stderr));
    return kUsage;
  }
  try {
    if (argc == 2) {
      Tell(argv[1]);
    } else {
      Stamp(argv[1], argv[2], argv[3]);
    }
  } catch (const std::bad_alloc&) {
    return Refuse("out of memory");
  } catch (const std::exception& refusal) {
    return Refuse(refusal.what());
  }
  return 0;
}
