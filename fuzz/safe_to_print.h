// What the fuzz targets of the check ask of what it would print.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Valid UTF-8 throughout (what is not was escaped into ASCII), and none of
// its characters a control or one that reorders or hides text.
inline bool SafeToPrint(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > text.size() || (lead >= 0x80 && lead < 0xC2) || lead > 0xF4) return false;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    const bool hidden = (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
                        (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF;
    if (control || hidden) return false;
    i += length;
  }
  return true;
}

// Whether each blank-separated part of a classification as shown stands in
// the text it was read from, in any letter case and quotes aside
// ("facility=kern severity=emerg" is put together from two, as
// facility="kern" severity=emerg too).
inline bool ShownIn(std::string_view shown, std::string_view text) {
  const auto lower = [](std::string_view from) {
    std::string to;
    for (const char c : from) {
      if (c != '"') to += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return to;
  };
  const std::string haystack = lower(text);
  for (std::size_t start = 0; start <= shown.size();) {
    const std::size_t end = std::min(shown.find(' ', start), shown.size());
    if (haystack.find(lower(shown.substr(start, end - start))) == std::string::npos) return false;
    start = end + 1;
  }
  return true;
}
