/*
 * Checks the text naming a collector and returns the form in which it is stored. CheckedHostText
 * refuses empty text and anything shaped like IPv6. Text of digits and full stops goes to
 * DottedQuad, which rewrites it canonically; anything else is checked as a host name by length,
 * characters and labels. Each refusal is a StampError whose message shows the text through Quoted.
 * IsHostText reuses the same check to tell whether stored text is already in its kept form.
 */
#include "stamp/host_text.h"

#include <cstddef>

#include "collector/record.h"
#include "stamp/stamp.h"

namespace stamp {

namespace {

// CheckHostName measures the length after dropping one trailing full stop, so a 254-character name
// ending in a full stop passes.
constexpr std::size_t kLongestName = 253;  // without the full stop that may end it
constexpr std::size_t kLongestLabel = 63;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNameCharacter(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool IsIPv6Character(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

}  // namespace

std::string Quoted(std::string_view text) {
  // Each byte below 0x20 or from 0x7F up becomes four characters: a tab becomes \x09 and 0xFF
  // becomes \xff.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xF];
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

namespace {

// Digits and full stops alone: meant as a dotted quad, whatever else it is.
bool LooksNumeric(std::string_view text) {
  // Text made of full stops alone, such as "...", has no digit. It is therefore checked as a host
  // name, which refuses its empty labels.
  bool digit = false;
  for (const char c : text) {
    if (!IsDigit(c) && c != '.') return false;
    digit = digit || IsDigit(c);
  }
  return digit;
}

// Four numbers of one to three digits, each at most 255, as the build
// reads them; written back without leading zeros.
std::string DottedQuad(std::string_view text) {
  std::string canonical;
  std::string_view rest = text;
  for (int piece = 0; piece < 4; ++piece) {
    // For the first three pieces a missing full stop yields npos, which is refused. With "1.2.3",
    // the third piece finds no full stop and throws.
    const std::size_t dot = piece < 3 ? rest.find('.') : rest.size();
    const std::string_view number = rest.substr(0, dot);
    unsigned value = 0;
    // Every piece holds only digits, because LooksNumeric passed. A long piece may wrap value, but
    // its length refuses it anyway.
    for (const char c : number) value = value * 10 + static_cast<unsigned>(c - '0');
    if (dot == std::string_view::npos || number.empty() || number.size() > 3 || value > 255) {
      throw StampError(Quoted(text) + " is not an IPv4 address in dotted-quad form such as 192.0.2.10");
    }
    if (piece > 0) canonical += '.';
    canonical += std::to_string(value);
    // In the last piece dot equals rest.size(), so the rest is cleared without stepping past its
    // end.
    rest.remove_prefix(dot < rest.size() ? dot + 1 : dot);
  }
  return canonical;
}

// Letters, digits and hyphens in labels of 1 to 63 characters, no hyphen
// at a label's ends, joined by full stops; one full stop may end it.
void CheckHostName(std::string_view text) {
  const std::string refusal = Quoted(text) + " is not a host name: ";
  std::string_view name = text;
  // Only one trailing full stop is dropped; "a.." keeps one and fails for an empty label.
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  if (name.size() > kLongestName) {
    throw StampError(refusal + "it is longer than " + std::to_string(kLongestName) + " characters");
  }
  for (const char c : name) {
    if (!IsNameCharacter(c) && c != '.') {
      throw StampError(refusal + "it holds " + Quoted(std::string_view(&c, 1)) +
                       ", which is no letter, digit, hyphen or full stop");
    }
  }
  std::size_t start = 0;
  // The <= lets an empty name, from text ".", run once and be refused for its empty label. After
  // the last label, start passes size and the loop ends.
  while (start <= name.size()) {
    std::size_t end = name.find('.', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view label = name.substr(start, end - start);
    if (label.empty()) throw StampError(refusal + "it has an empty label");
    if (label.size() > kLongestLabel) {
      throw StampError(refusal + "a label is longer than " + std::to_string(kLongestLabel) + " characters");
    }
    if (label.front() == '-' || label.back() == '-') {
      throw StampError(refusal + "a label begins or ends with a hyphen");
    }
    start = end + 1;
  }
}

}  // namespace

std::string CheckedHostText(std::string_view text) {
  if (text.empty()) {
    throw StampError("no collector given: name an IPv4 address such as 192.0.2.10 or a host name");
  }
  // Text with a colon made only of hex digits, colons and full stops counts as IPv6. "host:514"
  // does not, since 'h' is not hex, and is then refused as a host name for its colon.
  bool ipv6 = text.find(':') != std::string_view::npos;
  for (const char c : text) ipv6 = ipv6 && IsIPv6Character(c);
  if (ipv6 || text.front() == '[') {
    throw StampError(Quoted(text) + " is an IPv6 address: the program sends over IPv4 only");
  }
  // Text of digits and full stops is never tried as a host name, so "1.2.3" is refused as an
  // address.
  if (LooksNumeric(text)) return DottedQuad(text);
  CheckHostName(text);
  static_assert(kLongestName + 1 <= collector::kHostRoom, "the record holds every host name");
  return std::string(text);
}

bool IsHostText(std::string_view text) {
  try {
    return CheckedHostText(text) == text;
  } catch (const StampError&) {
    return false;
  }
}

}  // namespace stamp
