#pragma once

#include <string>

namespace netmeridian {

// Thrown wherever the program ends (choice 7, a "N" answer, the end of a
// signup, Break, a printer or file error) and caught in main or in a test
// harness. It does not derive from std::exception on purpose: no generic
// handler on the way up may swallow the end of the program.
struct ProgramExit {
  int status = 0;
  // Shown on standard error after the terminal has been restored; empty for
  // the ordinary ends, which leave their last screen in view instead.
  std::string message;
  // The ending has put the cursor where the shell's prompt belongs (the
  // thank-you screen); every other ending leaves it on a fresh line below
  // the last screen.
  bool cursorPlaced = false;
};

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;       // printer or phone list error
inline constexpr int kExitUsage = 2;         // terminal unsuitable, bad argument
inline constexpr int kExitHangUp = 129;      // SIGHUP, end of input, terminal closed
inline constexpr int kExitBreak = 130;       // Ctrl+Break / SIGINT
inline constexpr int kExitTerminated = 143;  // SIGTERM

}  // namespace netmeridian
