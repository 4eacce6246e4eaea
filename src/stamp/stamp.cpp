#include "stamp/stamp.h"

#include <array>
#include <cstddef>
#include <string>

#include "collector/record.h"
#include "runtime/ascii.h"
#include "stamp/host_text.h"
#include "stamp/program_image.h"

namespace stamp {

namespace {

using collector::kRecordSize;

constexpr std::uint16_t kDefaultPort = 514;

// The record's marks with every bit flipped, and flipped back as the tool
// runs: the tool must not hold the marks themselves, or it would take
// itself for a program to stamp. The flip is read through volatile so that
// the compiler cannot undo it ahead of time.
constexpr std::array<unsigned char, collector::kOpeningMarkSize> kFlippedOpening = {
    0xAC, 0xA6, 0xAC, 0xB3, 0xB0, 0xB8, 0xAB, 0xBA, 0xAC, 0xAB, 0xD0, 0xBB, 0xBA, 0xAC, 0xAB, 0xFD};
constexpr std::array<unsigned char, collector::kClosingMarkSize> kFlippedClosing = {0xD0, 0xBA, 0xB1, 0xBB};
const volatile unsigned char kFlip = 0xFF;

template <std::size_t N>
std::string Unflipped(const std::array<unsigned char, N>& flipped) {
  std::string mark(N, '\0');
  for (std::size_t i = 0; i < N; ++i) mark[i] = static_cast<char>(flipped[i] ^ kFlip);
  return mark;
}

// A decimal number of one to digits digits, or -1.
long Decimal(std::string_view text, std::size_t digits) {
  if (text.empty() || text.size() > digits) return -1;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

Destination ParseDestination(std::string_view text) {
  // An IPv6 address holds colons of its own, and is written in brackets
  // where a port follows.
  if (!text.empty() && text.front() == '[') return {CheckedHostText(text), kDefaultPort};
  Destination destination;
  destination.port = kDefaultPort;
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
    const long port = Decimal(text.substr(colon + 1), 5);
    if (port < 1 || port > 65535) {
      throw StampError("the port " + Quoted(text.substr(colon + 1)) + " is not a number from 1 to 65535");
    }
    destination.port = static_cast<std::uint16_t>(port);
    text = text.substr(0, colon);
  }
  destination.host = CheckedHostText(text);
  return destination;
}

namespace {

// Where the one whole collector record of a whole program of ours begins.
std::size_t FindRecord(std::string_view program) {
  switch (CheckProgramImage(program)) {
    case ImageCheck::kNotAProgram:
      throw StampError("not a program of ours: neither a Linux nor a Windows program");
    case ImageCheck::kCutShort:
      throw StampError("damaged: the file is cut short");
    case ImageCheck::kWhole:
      break;
  }
  const std::string opening = Unflipped(kFlippedOpening);
  const std::size_t at = program.find(opening);
  if (at == std::string::npos) throw StampError("not a program of ours: it holds no collector record");
  if (program.find(opening, at + 1) != std::string::npos) {
    throw StampError("damaged: it holds more than one collector record");
  }
  if (program.size() - at < kRecordSize) throw StampError("damaged: its collector record is cut short");
  const auto* record = reinterpret_cast<const unsigned char*>(&program[at]);
  const bool closed = program.compare(at + collector::kClosingMarkAt, collector::kClosingMarkSize,
                                      Unflipped(kFlippedClosing)) == 0;
  if (!closed || !collector::ValuesIntact(record) ||
      !IsHostText(std::string_view(&program[at + collector::kHostAt], collector::HostLengthOf(record))) ||
      collector::PortOf(record) == 0) {
    throw StampError("damaged: its collector record is malformed");
  }
  return at;
}

}  // namespace

void StampProgram(std::string& program, const Destination& destination) {
  const std::size_t at = FindRecord(program);
  collector::WriteDestination(reinterpret_cast<unsigned char*>(&program[at]), destination.host,
                              destination.port);
}

Destination ReadDestination(std::string_view program) {
  const std::size_t at = FindRecord(program);
  const auto* record = reinterpret_cast<const unsigned char*>(program.data() + at);
  return {std::string(program.substr(at + collector::kHostAt, collector::HostLengthOf(record))),
          collector::PortOf(record)};
}

std::string DestinationText(const Destination& destination) {
  return destination.host + ":" + std::to_string(destination.port);
}

bool IsWindowsProgram(std::string_view program) { return program.substr(0, 2) == "MZ"; }

bool HasWindowsProgramName(std::string_view name) {
  constexpr std::string_view kEnding = ".exe";
  return name.size() >= kEnding.size() &&
         runtime::EqualsIgnoringAsciiCase(name.substr(name.size() - kEnding.size()), kEnding);
}

}  // namespace stamp
