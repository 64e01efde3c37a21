#include "door/door_terminal_device.h"

namespace netmeridian {

std::optional<TerminalSize> DoorTerminalDevice::Size() {
  if (std::optional<TerminalSize> size = inner_.Size()) return size;
  return kAssumedSize;
}

PendingSignals DoorTerminalDevice::TakeSignals() {
  PendingSignals pending = inner_.TakeSignals();
  // A SIGTSTP from outside would leave the caller with a door that stands
  // still: it is not followed.
  pending.suspend = false;
  return pending;
}

}  // namespace netmeridian
