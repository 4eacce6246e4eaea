// Any bytes as a collector's file: every message the recogniser takes is
// one whose text it could have been, its classification read from the line, every line the scanner hands on
// lies in the input and holds a message's end, and both read nothing outside what they are given. What would
// be printed of a sender's name or a classification holds no byte a terminal acts on: no C0 control, no DEL,
// no C1 control raw or in UTF-8, no bidirectional or format character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check/line_scanner.h"
#include "check/message.h"
#include "check/printable.h"
#include "safe_to_print.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  std::size_t handed_on = 0;
  check::LineScanner scanner(
      [&](std::uint64_t line, std::string_view text) {
        if (line == 0 || text.find(check::kMessageEnd) == std::string_view::npos) std::abort();
        ++handed_on;
        for (std::size_t at = text.find(check::kMessageEnd); at != std::string_view::npos;
             at = text.find(check::kMessageEnd, at + 1)) {
          const auto sighting = check::RecogniseMessage(text, at);
          if (!sighting) continue;
          // What it read must stand in the line as a message's text.
          const std::string end = " severity=" + std::to_string(sighting->severity) + ", ";
          if (sighting->severity < 0 || sighting->severity > 7 || sighting->sender.size() > 256 ||
              text.find(end) == std::string_view::npos ||
              text.find(sighting->sender) == std::string_view::npos) {
            std::abort();
          }
          if (!SafeToPrint(check::Printable(sighting->sender)) ||
              !SafeToPrint(check::Printable(sighting->classification.shown))) {
            std::abort();
          }
          const auto& shown = sighting->classification;
          if (shown.Shown() && (shown.facility > 23 || shown.severity > 7 || !ShownIn(shown.shown, text))) {
            std::abort();
          }
        }
      },
      64);  // a small buffer, so that long lines and pieces come up
  for (std::size_t at = 0; at < input.size();) {
    char* space = scanner.Space();
    const std::size_t chunk = std::min<std::size_t>({scanner.SpaceSize(), input.size() - at, 1 + at % 97});
    input.copy(space, chunk, at);
    scanner.Filled(chunk);
    at += chunk;
  }
  scanner.Finish();
  if (handed_on > size) std::abort();
  return 0;
}
