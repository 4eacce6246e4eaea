// A program linked with the machine's C library uses its name services
// just as the machine's own tools do.
#include "net/name_services.h"

namespace net {

void PrepareNameLookup() {}

}  // namespace net
