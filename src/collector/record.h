// Where the program sends: the collector's IPv4 address and UDP port, kept
// in one fixed, marked record in the program's read-only data, so that a
// program already built can be pointed elsewhere without a compiler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace collector {

struct Destination {
  std::array<std::uint8_t, 4> address{};
  std::uint16_t port = 0;
};

// The record, byte by byte, the same on every machine: a mark that opens
// it and names its format, the address, the port with its high byte
// first, the complement of those six bytes, and a mark that closes it.
constexpr std::size_t kRecordSize = 32;
constexpr std::size_t kOpeningMarkSize = 16;
constexpr std::size_t kValuesAt = 16;
constexpr std::size_t kValuesSize = 6;
constexpr std::size_t kCheckAt = kValuesAt + kValuesSize;
constexpr std::size_t kClosingMarkAt = kCheckAt + kValuesSize;
constexpr std::size_t kClosingMarkSize = kRecordSize - kClosingMarkAt;
using Record = std::array<unsigned char, kRecordSize>;

// Writes destination into a record's value bytes, and their complement
// into its check bytes.
constexpr void WriteDestination(unsigned char* record, const Destination& destination) noexcept {
  const unsigned char values[kValuesSize] = {destination.address[0],
                                             destination.address[1],
                                             destination.address[2],
                                             destination.address[3],
                                             static_cast<unsigned char>(destination.port >> 8),
                                             static_cast<unsigned char>(destination.port & 0xFF)};
  for (std::size_t i = 0; i < kValuesSize; ++i) {
    record[kValuesAt + i] = values[i];
    record[kCheckAt + i] = static_cast<unsigned char>(~values[i]);
  }
}

// Whether a record's check bytes are the complement of its value bytes.
constexpr bool ValuesIntact(const unsigned char* record) noexcept {
  for (std::size_t i = 0; i < kValuesSize; ++i) {
    if (record[kCheckAt + i] != static_cast<unsigned char>(~record[kValuesAt + i])) return false;
  }
  return true;
}

// Only the program's own record may hold the marks, so that it can be found
// as the one place they stand: this is for building that record at compile
// time, and nothing else should keep a copy of it.
constexpr Record MakeRecord(const Destination& destination) noexcept {
  constexpr char kOpening[] = "SYSLOGTEST/DEST\x01";
  constexpr char kClosing[] = "/END";
  Record record{};
  for (std::size_t i = 0; i < kOpeningMarkSize; ++i) record[i] = static_cast<unsigned char>(kOpening[i]);
  WriteDestination(record.data(), destination);
  for (std::size_t i = 0; i < kClosingMarkSize; ++i) {
    record[kClosingMarkAt + i] = static_cast<unsigned char>(kClosing[i]);
  }
  return record;
}

// The destination held by a record's value bytes.
constexpr Destination DestinationOf(const unsigned char* record) noexcept {
  Destination destination;
  for (std::size_t i = 0; i < 4; ++i) destination.address[i] = record[kValuesAt + i];
  destination.port = static_cast<std::uint16_t>(record[kValuesAt + 4] << 8 | record[kValuesAt + 5]);
  return destination;
}

}  // namespace collector
