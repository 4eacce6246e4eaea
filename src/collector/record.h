// Where the program sends: the collector's host text (a dotted quad or a
// host name, looked up at every send) and its UDP port, kept in one fixed,
// marked record in the program's read-only data, so that a program already
// built can be pointed elsewhere without a compiler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace collector {

// The record, byte by byte, the same on every machine: a mark that opens
// it and names its format; the values: the host text's length, the text
// padded with zero bytes to its full room, the port with its high byte
// first; the complement of the values; a mark that closes it.
constexpr std::size_t kRecordSize = 534;
constexpr std::size_t kOpeningMarkSize = 16;
constexpr std::size_t kValuesAt = 16;
// A host name of 253 characters, and the full stop that may end it.
constexpr std::size_t kHostRoom = 254;
constexpr std::size_t kHostAt = kValuesAt + 1;
constexpr std::size_t kPortAt = kHostAt + kHostRoom;
constexpr std::size_t kValuesSize = 1 + kHostRoom + 2;
constexpr std::size_t kCheckAt = kValuesAt + kValuesSize;
constexpr std::size_t kClosingMarkAt = kCheckAt + kValuesSize;
constexpr std::size_t kClosingMarkSize = kRecordSize - kClosingMarkAt;
using Record = std::array<unsigned char, kRecordSize>;
static_assert(kClosingMarkSize == 4, "the closing mark is \"/END\"");

// Writes host (at most kHostRoom bytes; the caller checks) and port into a
// record's value bytes, and their complement into its check bytes.
constexpr void WriteDestination(unsigned char* record, std::string_view host, std::uint16_t port) noexcept {
  record[kValuesAt] = static_cast<unsigned char>(host.size());
  for (std::size_t i = 0; i < kHostRoom; ++i) {
    record[kHostAt + i] = i < host.size() ? static_cast<unsigned char>(host[i]) : 0;
  }
  record[kPortAt] = static_cast<unsigned char>(port >> 8);
  record[kPortAt + 1] = static_cast<unsigned char>(port & 0xFF);
  for (std::size_t i = 0; i < kValuesSize; ++i) {
    record[kCheckAt + i] = static_cast<unsigned char>(~record[kValuesAt + i]);
  }
}

// Whether a record's check bytes are the complement of its value bytes,
// its length fits its room and the room past the text is all zero bytes.
constexpr bool ValuesIntact(const unsigned char* record) noexcept {
  for (std::size_t i = 0; i < kValuesSize; ++i) {
    if (record[kCheckAt + i] != static_cast<unsigned char>(~record[kValuesAt + i])) return false;
  }
  const std::size_t length = record[kValuesAt];
  if (length > kHostRoom) return false;
  for (std::size_t i = length; i < kHostRoom; ++i) {
    if (record[kHostAt + i] != 0) return false;
  }
  return true;
}

// Only the program's own record may hold the marks, so that it can be found
// as the one place they stand: this is for building that record at compile
// time, and nothing else should keep a copy of it.
constexpr Record MakeRecord(std::string_view host, std::uint16_t port) noexcept {
  constexpr char kOpening[] = "SYSLOGTEST/DEST\x02";
  constexpr char kClosing[] = "/END";
  Record record{};
  for (std::size_t i = 0; i < kOpeningMarkSize; ++i) record[i] = static_cast<unsigned char>(kOpening[i]);
  WriteDestination(record.data(), host, port);
  for (std::size_t i = 0; i < kClosingMarkSize; ++i) {
    record[kClosingMarkAt + i] = static_cast<unsigned char>(kClosing[i]);
  }
  return record;
}

// The host text's length as the record holds it, never past its room.
constexpr std::size_t HostLengthOf(const unsigned char* record) noexcept {
  const std::size_t length = record[kValuesAt];
  return length < kHostRoom ? length : kHostRoom;
}

constexpr std::uint16_t PortOf(const unsigned char* record) noexcept {
  return static_cast<std::uint16_t>(record[kPortAt] << 8 | record[kPortAt + 1]);
}

}  // namespace collector
