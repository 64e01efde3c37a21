/*
 * Runs the real program on a pseudo-terminal in a temporary folder and recognises the screens its
 * tests start from. Prepare fills the folder and turns the test's options into those of the pty
 * session before that session starts the program, so the files are in place by then.
 * PassStartScreen and Choose drive the program from there, and the screen predicates tell when the
 * next key may be sent.
 */
#include "e2e/harness/program_session.h"

#include <fstream>
#include <system_error>

namespace netmeridian::e2e {

PtyOptions ProgramSession::Prepare(const std::filesystem::path& folder, ProgramOptions options) {
  const std::filesystem::path phoneList = folder / "fonelist.txt";
  if (options.phoneList) {
    std::ofstream(phoneList, std::ios::binary) << *options.phoneList;
  } else {
    const std::filesystem::path shipped =
        std::filesystem::path(NETMERIDIAN_SOURCE_DIR) / "fonelist.txt";
    std::error_code ignored;
    // Sources without a phone list are no error, and a failed copy is not reported either: the
    // session starts all the same.
    if (std::filesystem::exists(shipped)) std::filesystem::copy_file(shipped, phoneList, ignored);
  }

  PtyOptions pty;
  // The launcher comes first because arguments[0] is what gets executed: `/usr/bin/env`,
  // `--ignore-signal=CHLD`, the binary, then the binary's own arguments.
  pty.arguments = options.launcher;
  pty.arguments.push_back(options.binary.empty() ? std::string(NETMERIDIAN_BINARY) : options.binary);
  pty.arguments.insert(pty.arguments.end(), options.arguments.begin(), options.arguments.end());
  pty.environment["TERM"] = "xterm-256color";
  pty.environment["LC_ALL"] = "C.UTF-8";
  pty.environment["NETMERIDIAN_PRINTER"] = (folder / "printer.txt").string();
  // The machine's system log is no place for test runs; the log's own tests
  // turn it on, in a syslog of their own.
  pty.environment["NETMERIDIAN_LOG"] = "off";
  // Comes after the defaults, so that a test can replace one of them or, with nullopt, remove it.
  for (auto& [name, value] : options.environment) pty.environment[name] = value;
  pty.workingDirectory = folder.string();
  pty.rows = options.rows;
  pty.columns = options.columns;
  pty.ptyWithoutSize = options.ptyWithoutSize;
  pty.adjustSettings = std::move(options.adjustSettings);
  pty.terminalPrinter = options.terminalPrinter;
  pty.printerStatus = options.printerStatus;
  pty.screenCharset = options.screenCharset;
  pty.behaviour = options.behaviour;
  pty.twin = options.twin;
  return pty;
}

// TempFolder is the first base, so Path() is valid when Prepare uses it; Prepare is static because
// the session does not exist yet.
ProgramSession::ProgramSession(ProgramOptions options)
    : TempFolder(), PtySession(Prepare(Path(), std::move(options))) {}

std::string ProgramSession::PrinterOutput() const {
  return test_support::ReadFileBytes(PrinterPath());
}

::testing::AssertionResult ProgramSession::PassStartScreen() {
  if (::testing::AssertionResult banner = WaitUntil("the start screen", ShowsBanner); !banner) {
    return banner;
  }
  Send(" ");
  return WaitUntil("the menu waiting for a choice", ShowsMenuAwaitingChoice);
}

void ProgramSession::Choose(char digit) { Send(std::string(1, digit) + "\r"); }

bool ShowsBanner(const VtermScreen& screen) { return screen.HasTextAt(14, 15, kCompanyName); }

// Rows count from 1 and each is searched alone, so a text wrapped onto a second row is not found.
bool AnyRowContains(const VtermScreen& screen, std::string_view text) {
  for (int row = 1; row <= screen.Rows(); ++row) {
    if (screen.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string Repeat(std::string_view piece, int count) {
  std::string text;
  for (int index = 0; index < count; ++index) text += piece;
  return text;
}

::testing::AssertionResult SettingsRestored(const PtySession& session) {
  const std::string difference =
      DescribeSettingsDifference(session.SettingsBefore(), session.SettingsNow());
  if (difference.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "terminal settings changed: " << difference;
}

// The prompt's 20 characters fill columns 26 to 45. The texts alone are not enough: the cursor
// must also have arrived at column 48 and be visible.
bool ShowsMenuAwaitingChoice(const VtermScreen& screen) {
  return screen.HasTextAt(3, 12, kMenuTitle) && screen.HasTextAt(13, 26, kMenuPrompt) &&
         screen.CursorRow() == 13 && screen.CursorColumn() == 48 && screen.CursorVisible();
}

}  // namespace netmeridian::e2e
