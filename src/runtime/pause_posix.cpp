#include <cerrno>
#include <ctime>

#include "runtime/pause.h"

namespace runtime {

void Pause(int milliseconds) {
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal that interrupts the wait does not shorten it.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace runtime
