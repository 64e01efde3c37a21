#include "door/door_terminal_device.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/program_exit.h"
#include "terminal/fake_terminal_device.h"
#include "terminal/terminal_console.h"
#include "terminal/terminal_profile_loader.h"

namespace netmeridian {
namespace {

using test_support::FakeTerminalDevice;

// What a BBS gives a door: no terminal the program could check, no TERM,
// no size.
FakeTerminalDevice BareStreams() {
  FakeTerminalDevice device;
  device.inputIsTerminal = false;
  device.outputIsTerminal = false;
  device.size.reset();
  return device;
}

TEST(DoorTerminalDeviceTest, TheConsoleTakesTheCallersTerminalAs80x25InCodePage437) {
  FakeTerminalDevice inner = BareStreams();
  inner.Type("\x82\r");  // é in code page 437, then Enter
  DoorTerminalDevice door(inner);
  EXPECT_EQ(door.Size(), DoorTerminalDevice::kAssumedSize);
  {
    // A door's profile with nothing set: no TERM, no character set.
    TerminalConsole console(door, LoadTerminalProfile(TerminalEnvironment{}, TerminalPlace::kDoor));
    console.SetColor(7, 1);
    console.ClearScreen();
    console.PrintText("\xc9\xcd\xbb Caf\x82");
    EXPECT_EQ(console.NextKey(), "\x82");
    EXPECT_EQ(console.NextKey(), "\r");
  }
  // The box and the accent went out as single code page 437 bytes; no
  // UTF-8 reached the wire.
  EXPECT_NE(inner.written.find("\xc9\xcd\xbb Caf\x82"), std::string::npos);
  EXPECT_EQ(inner.written.find("\xe2\x95"), std::string::npos);
  // There was no size notice: 80x25 was assumed.
  EXPECT_EQ(inner.written.find("80x25"), std::string::npos);
}

TEST(DoorTerminalDeviceTest, AKnownSizeIsUsedAndTheCallerCannotSuspend) {
  FakeTerminalDevice inner = BareStreams();
  inner.size = TerminalSize{80, 24};
  inner.suspend = 26;
  DoorTerminalDevice door(inner);
  EXPECT_EQ(door.Size(), (TerminalSize{80, 24}));
  EXPECT_EQ(door.SuspendCharacter(), 0);
  inner.pendingSignals.suspend = true;
  inner.pendingSignals.hangUp = true;
  const PendingSignals pending = door.TakeSignals();
  EXPECT_FALSE(pending.suspend);
  EXPECT_TRUE(pending.hangUp);
  // The device passes the console's bytes as they are.
  ASSERT_TRUE(door.Write("\xe2\x95\x94"));
  EXPECT_EQ(inner.written, "\xe2\x95\x94");
}

}  // namespace
}  // namespace netmeridian
