/*
 * Decides whether bytes form a whole ELF or PE program by checking that every range its headers
 * describe lies inside the file. CheckProgramImage picks the format from the leading magic,
 * refuses anything under 64 bytes, then hands off to CheckElf or CheckPe. Each of these reads
 * fixed-width fields through a Reader in the file's byte order. A read or range that falls outside
 * the file sets a lasting flag on the Reader instead of stopping at once, and that flag gives the
 * verdict at the end.
 */
#include "stamp/program_image.h"

#include <cstddef>
#include <cstdint>

namespace stamp {

namespace {

// Reads unsigned fields of either byte order, and tells when a read or a
// described range falls outside the file.
class Reader {
 public:
  Reader(std::string_view bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}

  // Builds the value most significant byte first, so a little-endian field is walked backwards:
  // bytes 34 12 at size 2 give 0x1234. An out-of-range read yields 0 and marks the reader cut
  // short.
  std::uint64_t Field(std::uint64_t at, std::size_t size) {
    if (!Holds(at, size)) return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const auto byte = static_cast<unsigned char>(bytes_[at + (big_endian_ ? i : size - 1 - i)]);
      value = value << 8 | byte;
    }
    return value;
  }

  // Whether [at, at + size) lies within the file; remembers when not.
  bool Holds(std::uint64_t at, std::uint64_t size) {
    // Compares size with the room left after at rather than adding the two, so a huge offset
    // cannot wrap around: in a 100-byte file, at 90 with size 20 fails because 20 > 10.
    const bool inside = at <= bytes_.size() && size <= bytes_.size() - at;
    cut_short_ = cut_short_ || !inside;
    return inside;
  }

  bool CutShort() const { return cut_short_; }

 private:
  std::string_view bytes_;
  bool big_endian_;
  bool cut_short_ = false;
};

constexpr std::uint32_t kSectionWithoutBytes = 8;  // SHT_NOBITS

// The caller guarantees at least 64 bytes, so the identification bytes and every header field read
// here exist. Byte 4 selects the 32- or 64-bit layout and byte 5 the byte order; the field offsets
// follow the ELF header for each layout.
ImageCheck CheckElf(std::string_view bytes) {
  const bool wide = bytes[4] == 2;
  if ((bytes[4] != 1 && !wide) || (bytes[5] != 1 && bytes[5] != 2)) return ImageCheck::kNotAProgram;
  Reader elf(bytes, bytes[5] == 2);
  const std::size_t word = wide ? 8 : 4;
  const std::uint64_t segments_at = elf.Field(wide ? 32 : 28, word);
  const std::uint64_t sections_at = elf.Field(wide ? 40 : 32, word);
  const std::uint64_t segment_size = elf.Field(wide ? 54 : 42, 2);
  const std::uint64_t segments = elf.Field(wide ? 56 : 44, 2);
  const std::uint64_t section_size = elf.Field(wide ? 58 : 46, 2);
  const std::uint64_t sections = elf.Field(wide ? 60 : 48, 2);
  elf.Holds(segments_at, segments * segment_size);
  elf.Holds(sections_at, sections * section_size);
  for (std::uint64_t i = 0; i < segments && !elf.CutShort(); ++i) {
    const std::uint64_t at = segments_at + i * segment_size;
    elf.Holds(elf.Field(at + (wide ? 8 : 4), word), elf.Field(at + (wide ? 32 : 16), word));
  }
  for (std::uint64_t i = 0; i < sections && !elf.CutShort(); ++i) {
    const std::uint64_t at = sections_at + i * section_size;
    // Sections that take no file space carry an offset with nothing behind it, so their range is
    // not checked.
    if (elf.Field(at + 4, 4) == kSectionWithoutBytes) continue;
    elf.Holds(elf.Field(at + (wide ? 24 : 16), word), elf.Field(at + (wide ? 32 : 20), word));
  }
  return elf.CutShort() ? ImageCheck::kCutShort : ImageCheck::kWhole;
}

ImageCheck CheckPe(std::string_view bytes) {
  Reader pe(bytes, false);
  // The offset stored at 0x3C leads to 24 bytes, the signature plus the COFF file header, from
  // which every later field is read.
  const std::uint64_t header = pe.Field(0x3C, 4);
  if (!pe.Holds(header, 24)) return ImageCheck::kCutShort;
  if (bytes.substr(header, 4) != std::string_view("PE\0\0", 4)) return ImageCheck::kNotAProgram;
  const std::uint64_t sections = pe.Field(header + 6, 2);
  const std::uint64_t optional_header = header + 24;
  const std::uint64_t table = optional_header + pe.Field(header + 20, 2);
  // The COFF symbols and their string table, which debugging builds keep.
  constexpr std::uint64_t kSymbolSize = 18;
  if (const std::uint64_t symbols_at = pe.Field(header + 12, 4)) {
    const std::uint64_t strings_at = symbols_at + pe.Field(header + 16, 4) * kSymbolSize;
    pe.Holds(strings_at, pe.Field(strings_at, 4));
  }
  // A signature, the fifth of the data directories, which follow the
  // optional header's fixed part: 96 bytes for PE32, 112 for PE32+.
  constexpr std::uint64_t kPe32PlusMagic = 0x20B;
  const std::uint64_t directories =
      optional_header + (pe.Field(optional_header, 2) == kPe32PlusMagic ? 112 : 96);
  constexpr std::uint64_t kCertificateEntry = 4;
  if (pe.Field(directories - 4, 4) > kCertificateEntry) {
    const std::uint64_t entry = directories + kCertificateEntry * 8;
    pe.Holds(pe.Field(entry, 4), pe.Field(entry + 4, 4));
  }
  constexpr std::uint64_t kSectionHeaderSize = 40;
  pe.Holds(table, sections * kSectionHeaderSize);
  for (std::uint64_t i = 0; i < sections && !pe.CutShort(); ++i) {
    const std::uint64_t at = table + i * kSectionHeaderSize;
    pe.Holds(pe.Field(at + 20, 4), pe.Field(at + 16, 4));
  }
  return pe.CutShort() ? ImageCheck::kCutShort : ImageCheck::kWhole;
}

}  // namespace

ImageCheck CheckProgramImage(std::string_view bytes) {
  const bool elf = bytes.substr(0, 4) ==
                   "\x7f"
                   "ELF";
  const bool pe = bytes.substr(0, 2) == "MZ";
  if (!elf && !pe) return ImageCheck::kNotAProgram;
  // Less than either header needs.
  if (bytes.size() < 64) return ImageCheck::kCutShort;
  return elf ? CheckElf(bytes) : CheckPe(bytes);
}

}  // namespace stamp
