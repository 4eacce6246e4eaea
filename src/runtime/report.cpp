#include "runtime/report.h"

#include <algorithm>
#include <cstring>

#include "runtime/console.h"

namespace runtime {

namespace {

// Collects the report so that it goes out in one write; a report longer
// than the buffer, which none of ours is, goes out in several.
class ReportBuffer {
 public:
  void Add(std::string_view text) noexcept {
    while (!text.empty()) {
      if (used_ == sizeof data_) Flush();
      const std::size_t take = std::min(text.size(), sizeof data_ - used_);
      std::memcpy(data_ + used_, text.data(), take);
      used_ += take;
      text.remove_prefix(take);
    }
  }

  void Flush() noexcept {
    ConvertAnsiToOem(data_, used_);
    WriteStandardError(std::string_view(data_, used_));
    used_ = 0;
  }

 private:
  char data_[4096];
  std::size_t used_ = 0;
};

}  // namespace

void WriteUncaughtErrorReport(std::string_view kind, std::string_view message,
                              const void* raised_at) noexcept {
  FlushStandardOutput();
  ModulePath path;
  ReportBuffer report;
  ComposeUncaughtErrorReport(kind, ModuleFileName(path), ModuleOffset(raised_at), message,
                             [&report](std::string_view piece) { report.Add(piece); });
  report.Flush();
}

}  // namespace runtime
