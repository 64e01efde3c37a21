#pragma once

#include <string>

namespace netmeridian {

// Why the program ended, for the operator's log: several ends share an exit
// status (choice 7, the end of a signup and the user's own "stop" all end
// with 0). Set where the program ends; a ProgramExit that does not say is
// told by its status alone.
enum class ExitReason {
  kUnspecified,
  kMenuChoice7,         // the thank-you screen
  kSignupComplete,      // the forms printed, the banner shown
  kDeclinedToProceed,   // "N" to the proceed question
  kLeftToLookUpNumber,  // "Terminating Program": a local number first
  kBreak,               // Ctrl+Break (Ctrl+C) or SIGINT
  kHangUp,              // SIGHUP, end of input, the terminal gone
  kTerminated,          // SIGTERM
  kTimeUp,              // the caller's time is used up
  kIdle,                // no key for too long
  kCallerWithoutAnsi,   // a door's caller whose drop file says no ANSI: told so
  kPrinterFault,
  kPhoneListMissing,
  kPhoneListUnreadable,
  kUnsuitableTerminal,
  kBadDropFile,  // the door's drop file cannot be read or is not one
  kBadSetting,   // a NETMERIDIAN_* setting the program cannot take
  kSystemError,  // the system refused what every run needs
};

// Thrown wherever the program ends (choice 7, a "N" answer, the end of a
// signup, Break, a printer or file error) and caught in main or in a test
// harness. It does not derive from std::exception on purpose: no generic
// handler on the way up may swallow the end of the program.
struct ProgramExit {
  int status = 0;
  // Shown on standard error after the terminal has been restored; empty for
  // the ordinary ends, which leave their last screen in view instead.
  std::string message;
  ExitReason reason = ExitReason::kUnspecified;
  // The ending has put the cursor where the shell's prompt belongs (the
  // thank-you screen); every other ending leaves it on a fresh line below
  // the last screen.
  bool cursorPlaced = false;
  // Follows the message in the system log only: what the operator needs and
  // the user's screen must not show (a path on this machine).
  std::string logDetail{};
};

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;       // printer or phone list error
inline constexpr int kExitUsage = 2;         // cannot start: terminal, drop file, setting, argument
inline constexpr int kExitHangUp = 129;      // SIGHUP, end of input, terminal closed
inline constexpr int kExitBreak = 130;       // Ctrl+Break / SIGINT
inline constexpr int kExitTerminated = 143;  // SIGTERM

// The reason of an end by signal, from the status it ends with.
constexpr ExitReason SignalExitReason(int status);

// The end by signal (or by the terminal gone) that `status` stands for.
inline ProgramExit SignalEnd(int status) { return ProgramExit{status, {}, SignalExitReason(status)}; }

constexpr ExitReason SignalExitReason(int status) {
  switch (status) {
    case kExitBreak:
      return ExitReason::kBreak;
    case kExitHangUp:
      return ExitReason::kHangUp;
    case kExitTerminated:
      return ExitReason::kTerminated;
    default:
      return ExitReason::kUnspecified;
  }
}

}  // namespace netmeridian
