#pragma once

// The caller's side of a remote printout: a ZMODEM receiver on the pty,
// and a real xterm whose printer command writes a file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "e2e/harness/caller_session.h"
#include "e2e/harness/pty_session.h"

namespace netmeridian::e2e {

// What a ZMODEM receiver sends to call a transfer off: ten CAN, then as
// many backspaces to wipe them from a screen.
inline constexpr std::string_view kZmodemCancel =
    "\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b\b\b";

bool ProgramInPath(std::string_view program);

// Waits until the program offers a file: its ZRQINIT header.
::testing::AssertionResult AwaitZmodemOffer(PtySession& session,
                                            std::chrono::milliseconds deadline =
                                                std::chrono::milliseconds(10000));
// How many offers the program has made so far (ZRQINIT headers).
std::size_t ZmodemOffers(const PtySession& session);

// How the caller's rz is started, and what stands between it and the
// program.
struct RzLine {
  enum class Start {
    // As a terminal's automatic download does: on the offer, and fed the
    // stream from the offer on.
    kOnTheOffer,
    // By hand, before the offer: its first answer reaches the program
    // (as keys) before the offer is made.
    kBeforeTheOffer,
    // By hand, after the offer: what came before it never reaches rz.
    kAfterTheOffer,
  };
  Start start = Start::kOnTheOffer;
  // A BBS host that writes every LF of the door's output as CR LF (as
  // ENiGMA's does), on the way from the program to rz.
  bool hostAddsCrBeforeLf = false;
  // The relay stops (rz is killed) once this many bytes of the program
  // have passed on to rz: a line that goes dead in the middle.
  std::size_t cutAfter = 0;
  std::chrono::milliseconds deadline = std::chrono::milliseconds(20000);
  // When set, counts the bytes the program sent to rz.
  std::size_t* bytesToRz = nullptr;
  // When set, gets the bytes the program sent, as they came over the line.
  std::string* wire = nullptr;
};

// Runs lrzsz's rz in `folder` as the caller's program would, relaying
// between the pty and rz (through a socket pair, so that rz's terminal
// settings cannot reach the program's pty) until rz ends. What the program
// writes after its session's closing "OO" goes to the screen again.
// Succeeds when rz ends with status 0 (or, with `cutAfter`, once the line
// has been cut).
::testing::AssertionResult ReceiveWithRz(PtySession& session, const std::filesystem::path& folder,
                                         const RzLine& line = {});
// The same for a door's caller on a telnet socket: the line between is
// telnet coded both ways.
::testing::AssertionResult ReceiveWithRz(CallerSession& session, const std::filesystem::path& folder,
                                         const RzLine& line = {});
// How many offers the program has made to a door's caller so far.
std::size_t ZmodemOffers(const CallerSession& session);

// Plays `output`, the bytes a program wrote to its terminal, to a real
// xterm under Xvfb, on a raw tty so that no byte changes on the way, with
// xterm's printerCommand appending to a file. Returns that file once it
// holds `expectedSize` bytes, or at the deadline. Empty, with `skipReason`,
// when Xvfb or xterm cannot run on this machine.
std::optional<std::string> PrintThroughXterm(const std::filesystem::path& folder,
                                             std::string_view output, std::size_t expectedSize,
                                             std::string& skipReason);

}  // namespace netmeridian::e2e
