#pragma once

#include <termios.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {

// Texts the program shows, as a user reads them.
inline constexpr std::string_view kCompanyName = "Netmeridian Communications Incorporated";
inline constexpr std::string_view kMenuTitle =
    "N E T M E R I D I A N  N E T W O R K  S E R V I C E S";
inline constexpr std::string_view kMenuPrompt = "Enter your selection";
inline constexpr std::string_view kPressAKey = "[ Press A Key To Continue ]";
inline constexpr std::string_view kThankYou = "Thank You For Investigating Netmeridian";

struct ProgramOptions {
  int rows = 25;
  int columns = 80;
  bool ptyWithoutSize = false;  // as PtyOptions
  // On top of the defaults: TERM=xterm-256color, LC_ALL=C.UTF-8, the
  // printer as a file in the program's folder and NETMERIDIAN_LOG=off.
  std::map<std::string, std::optional<std::string>> environment;
  std::function<void(termios&)> adjustSettings;
  // The content of fonelist.txt in the program's folder; empty: the phone
  // list that comes with the sources, if there is one.
  std::optional<std::string> phoneList;
  std::vector<std::string> arguments;  // after the program's path
  // What the program is started through, before its path: a program that
  // hands the process on with exec, such as `env --ignore-signal=CHLD`.
  std::vector<std::string> launcher;
  bool terminalPrinter = false;        // see PtyOptions::terminalPrinter
  PrinterStatusAnswer printerStatus = PrinterStatusAnswer::kReady;  // as PtyOptions
  std::string screenCharset;  // see PtyOptions
  TerminalBehaviour behaviour;                // see PtyOptions
  std::optional<TerminalBehaviour> twin;      // see PtyOptions
  // The program to run; empty: the one this build made (a benchmark
  // compares it with another).
  std::string binary;
};

// The real program on a pseudo-terminal, started in a fresh folder of its
// own that goes with the session: the program finds its phone list there and
// prints into it.
class ProgramSession : private test_support::TempFolder, public PtySession {
 public:
  explicit ProgramSession(ProgramOptions options = {});

  const std::filesystem::path& Folder() const { return Path(); }
  std::filesystem::path PrinterPath() const { return Path() / "printer.txt"; }
  // What the program printed so far; empty when nothing was.
  std::string PrinterOutput() const;

  // Waits for the start screen and answers it with a key; succeeds once the
  // menu waits for its digit.
  ::testing::AssertionResult PassStartScreen();
  // From the menu: types the choice and Enter.
  void Choose(char digit);

 private:
  static PtyOptions Prepare(const std::filesystem::path& folder, ProgramOptions options);
};

// Screens as the user recognises them.
bool ShowsBanner(const VtermScreen& screen);
bool AnyRowContains(const VtermScreen& screen, std::string_view text);
// `piece` `count` times: runs of box characters.
std::string Repeat(std::string_view piece, int count);
// The terminal's settings are as the program found them.
::testing::AssertionResult SettingsRestored(const PtySession& session);
// The menu frame with the cursor on the answer cell (row 13, column 48).
bool ShowsMenuAwaitingChoice(const VtermScreen& screen);

}  // namespace netmeridian::e2e
