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
    MakeRecord(Destination{{SYSLOGTEST_COLLECTOR_BYTES}, static_cast<std::uint16_t>(SYSLOGTEST_PORT)});

// Read through volatile, at every use, so that the compiler cannot fold the
// values into code, where a stamp would not reach them.
Destination ReadRecord() {
  const volatile unsigned char* record = kBuiltRecord.data();
  Record values{};
  for (std::size_t i = kValuesAt; i < kValuesAt + kValuesSize; ++i) values[i] = record[i];
  return DestinationOf(values.data());
}

}  // namespace

std::string CollectorAddress() {
  const Destination destination = ReadRecord();
  std::string text;
  for (std::size_t i = 0; i < destination.address.size(); ++i) {
    if (i > 0) text += '.';
    text += std::to_string(destination.address[i]);
  }
  return text;
}

std::uint16_t CollectorPort() { return ReadRecord().port; }

}  // namespace collector
