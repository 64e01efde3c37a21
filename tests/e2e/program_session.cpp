/*
 * Runs the program under test on a pty, in a temporary folder of its own. The folder is made
 * first, then Prepare fills it and turns the ProgramOptions into the PtyOptions that start the
 * program. A test gets past the start screen, chooses from the menu and reads the printout back
 * from the folder. The free functions judge a VtermScreen by rows and columns counted from 1, and
 * some of them are the conditions that WaitUntil is given.
 */
#include "e2e/program_session.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace netmeridian::e2e {

ScratchFolder::ScratchFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "netmeridian-e2e-XXXXXX").string();
  // mkdtemp writes the final name over the X's in this buffer, so path_ can be set only after it
  // succeeds.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

PtyOptions ProgramSession::Prepare(const std::filesystem::path& folder, ProgramOptions options) {
  const std::filesystem::path phoneList = folder / "fonelist.txt";
  if (options.phoneList) {
    std::ofstream(phoneList, std::ios::binary) << *options.phoneList;
  } else {
    const std::filesystem::path shipped =
        std::filesystem::path(NETMERIDIAN_SOURCE_DIR) / "fonelist.txt";
    std::error_code ignored;
    if (std::filesystem::exists(shipped)) std::filesystem::copy_file(shipped, phoneList, ignored);
  }

  PtyOptions pty;
  pty.arguments.push_back(NETMERIDIAN_BINARY);
  pty.arguments.insert(pty.arguments.end(), options.arguments.begin(), options.arguments.end());
  pty.environment["TERM"] = "xterm-256color";
  pty.environment["LC_ALL"] = "C.UTF-8";
  pty.environment["NETMERIDIAN_PRINTER"] = (folder / "printer.txt").string();
  // Applied after the defaults so that a test can replace them: NETMERIDIAN_PRINTER set to
  // "terminal:" takes the place of printer.txt.
  for (auto& [name, value] : options.environment) pty.environment[name] = value;
  pty.workingDirectory = folder.string();
  pty.rows = options.rows;
  pty.columns = options.columns;
  pty.adjustSettings = std::move(options.adjustSettings);
  pty.screenCharset = options.screenCharset;
  return pty;
}

// Prepare writes into Path(), so the folder must exist before PtySession is built. The order of
// the bases in the class decides that, not the order written here.
ProgramSession::ProgramSession(ProgramOptions options)
    : ScratchFolder(), PtySession(Prepare(Path(), std::move(options))) {}

std::string ProgramSession::PrinterOutput() const {
  std::ifstream file(PrinterPath(), std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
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

bool ShowsMenuAwaitingChoice(const VtermScreen& screen) {
  // The cursor must also rest visibly in the answer field, because the texts alone do not show
  // that the menu is ready for a key.
  return screen.HasTextAt(3, 12, kMenuTitle) && screen.HasTextAt(13, 26, kMenuPrompt) &&
         screen.CursorRow() == 13 && screen.CursorColumn() == 48 && screen.CursorVisible();
}

}  // namespace netmeridian::e2e
