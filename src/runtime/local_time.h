// The wall-clock local date and time.
#pragma once

#include "runtime/datetime.h"

namespace runtime {

// The current local date and time to the millisecond.
TDateTime CurrentLocalTime();

}  // namespace runtime
