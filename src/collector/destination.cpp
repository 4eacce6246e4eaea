#include "collector/destination.h"

#include <cstddef>

#include "collector/record.h"

namespace collector {

namespace {

// The build's values, which the stamp tool may have changed since. It must
// be the only copy of the record in the program: declared once before its
// definition, it is described in the debugging information by where it
// lies, not by a second copy of its value.
extern const Record kBuiltRecord;
const Record kBuiltRecord =
    MakeRecord(SYSLOGTEST_COLLECTOR_HOST, static_cast<std::uint16_t>(SYSLOGTEST_PORT));

// Read through volatile, at every use, so that the compiler cannot fold the
// values into code, where a stamp would not reach them.
Record ReadRecord() {
  const volatile unsigned char* record = kBuiltRecord.data();
  Record values{};
  for (std::size_t i = kValuesAt; i < kValuesAt + kValuesSize; ++i) values[i] = record[i];
  return values;
}

}  // namespace

std::string CollectorAddress() {
  const Record record = ReadRecord();
  return {reinterpret_cast<const char*>(record.data() + kHostAt), HostLengthOf(record.data())};
}

std::uint16_t CollectorPort() { return PortOf(ReadRecord().data()); }

}  // namespace collector
