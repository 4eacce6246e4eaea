// Any bytes as LC_TIME data and as a locale archive: nothing read outside
// them, and whatever is found lies inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "runtime/time_locale_data.h"

namespace {

bool Inside(std::string_view part, std::string_view whole) {
  const std::less_equal<const char*> not_after;
  return part.empty() || (not_after(whole.data(), part.data()) &&
                          not_after(part.data() + part.size(), whole.data() + whole.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  if (const auto items = runtime::ParseTimeLocaleData(bytes)) {
    for (const auto& month : items->abbreviated_months) {
      if (bytes.find(month) == std::string_view::npos) std::abort();
    }
  }
  if (const auto time = runtime::FindTimeDataInArchive(bytes, "de_DE.utf8")) {
    if (!Inside(*time, bytes)) std::abort();
    static_cast<void>(runtime::ParseTimeLocaleData(*time));
  }
  // The same bytes as an alias file and as a locale name.
  static_cast<void>(runtime::ExpandLocaleAlias(bytes, "deutsch"));
  const std::string_view name = bytes.substr(0, 64);
  for (const auto& folder : runtime::LocaleFolderNames(name)) {
    if (folder.size() > 2 * name.size() + 8) std::abort();
  }
  return 0;
}
