#include "door/door_terminal_device.h"

#include <cstdlib>

#include "terminal/terminfo_reader.h"

namespace netmeridian {

std::optional<TerminalCapabilities> DoorTerminalDevice::Capabilities(const std::string& termName) {
  return ReadTerminfo(termName);
}

bool DoorTerminalDevice::NoColourRequested() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour != nullptr && *noColour != '\0';
}

DoorTerminalDevice::DoorTerminalDevice(TerminalDevice& inner, DoorTerminalProfile profile)
    : inner_(inner), profile_(std::move(profile)) {}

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
