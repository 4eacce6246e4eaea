#include "check/printable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace check {

namespace {

struct Range {
  std::uint32_t first;
  std::uint32_t last;
};

// C1 controls, and Unicode's format characters (general category Cf) with
// the line and paragraph separators: none has a glyph of its own, and the
// bidirectional ones reorder what follows them on the line.
constexpr Range kHidden[] = {
    {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},
    {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

bool Hidden(std::uint32_t code_point) {
  return std::any_of(std::begin(kHidden), std::end(kHidden), [&](const Range& range) {
    return code_point >= range.first && code_point <= range.last;
  });
}

void AppendHex(std::string& out, std::uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

bool Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at the start of text, and its
// code point; 0 where it is not one (overlong forms, surrogates and code
// points past U+10FFFF are not).
std::size_t Sequence(std::string_view text, std::uint32_t& code_point) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;  // the bounds of the byte after the lead
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || at(1) < low || at(1) > high) return 0;
  code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (!Continuation(at(i))) return 0;
    code_point = code_point << 6 | (at(i) & 0x3F);
  }
  return length;
}

}  // namespace

std::string Printable(std::string_view text) {
  // Most names are plain ASCII: copied whole.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    return std::string(text);
  }
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x80) {
      shown += byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte);
      text.remove_prefix(1);
      continue;
    }
    std::uint32_t code_point = 0;
    const std::size_t length = Sequence(text, code_point);
    if (length == 0) {
      shown += "\\x";
      AppendHex(shown, byte, 2);
      text.remove_prefix(1);
    } else if (Hidden(code_point)) {
      shown += code_point > 0xFFFF ? "\\U" : "\\u";
      AppendHex(shown, code_point, code_point > 0xFFFF ? 8 : 4);
      text.remove_prefix(length);
    } else {
      shown.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return shown;
}

}  // namespace check
