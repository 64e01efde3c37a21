#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/program_session.h"
#include "e2e/harness/pty_session.h"
#include "e2e/harness/signup_dialogue.h"
#include "support/process_state.h"
#include "support/temp_folder.h"

// Key scripts that walk the program to its ways out, as a user does;
// what a user sees of a screen; the program started in unusual settings
// (under a shell, on a stuck printer); and what a user (or the shell after
// the program) finds on the terminal once the program has gone.
namespace netmeridian::e2e {

inline constexpr std::string_view kLookupPrompt = "Enter area code to display  (999 to quit) : ";

// An applicant who pays by card; for a Leisure Time account, 30 hours.
signup::Applicant CardApplicant();
// CardApplicant with a name, a social security number and a card number of
// applicant `index`'s own (0 to 25), so that a piece of one printout inside
// another shows.
signup::Applicant NumberedApplicant(int index);
// The whole signup of that kind with CardApplicant, up to the ready prompt,
// before anything is printed.
::testing::AssertionResult SignUpToReadyPrompt(ProgramSession& session, signup::Account account);
// The two ways out of a signup before the form: "N" to the eligibility
// question, then "Y" to "Would you like to do this now? " (look up an
// access number first) ...
::testing::AssertionResult LeaveToLookUpAnAccessNumber(ProgramSession& session);
// ... or "N" to it and "N" to the proceed question.
::testing::AssertionResult DeclineToProceed(ProgramSession& session);

// Runs that print at the same moment, applicant `index` (NumberedApplicant)
// in two runs each: `alone` printing to a file of its own, for the printout
// it should give, and `together` with the settings under test.
struct RunsPrintingAtOnce {
  std::vector<std::unique_ptr<ProgramSession>> alone;
  std::vector<std::unique_ptr<ProgramSession>> together;
};
// Starts `count` such pairs of Leisure Time signups and takes each to its
// ready prompt ...
::testing::AssertionResult StartRunsPrintingAtOnce(int count, const ProgramOptions& together,
                                                   RunsPrintingAtOnce& runs);
// ... and then answers every ready prompt at once, so that they all print.
void PrintAtOnce(RunsPrintingAtOnce& runs);

// The lookup's prompt on row 7 with the cursor in its field (column 45).
bool ShowsLookupPrompt(const VtermScreen& screen);

// A caller's short visit, as a login or a door host runs the program: from
// the start screen a key to the menu, the lookup (its phone list found)
// left with 999, and choice 7, up to the thank-you line.
::testing::AssertionResult LookUpAndLeave(PtySession& session,
                                          milliseconds startDeadline = kDefaultDeadline);

// Everything a user sees of the 80x25 screen: text, colours, blinking and
// the cursor.
struct Picture {
  std::vector<std::string> rows;
  std::vector<int> colours;  // foreground, background and blink of each cell
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = false;
  VtermScreen::CursorShape shape = VtermScreen::CursorShape::kBlock;
  friend bool operator==(const Picture&, const Picture&) = default;
};
Picture PictureOf(const VtermScreen& screen);
// The same but for the cursor's look (its shape and whether it shows),
// which an ANSI-BBS terminal does not set and which follows the text of a
// screen a test waits for.
struct Seen {
  std::vector<std::string> rows;
  std::vector<int> colours;
  int cursorRow = 0;
  int cursorColumn = 0;
  friend bool operator==(const Seen&, const Seen&) = default;
};
Seen SeenOn(const VtermScreen& screen);

// A DOOR32.SYS in `folder` for an ANSI caller on node 2 with an hour left,
// on the door's standard input and output; gives its path.
std::string WriteAnsiDropFile(const test_support::TempFolder& folder);

// The program started by `/bin/sh -c script program arguments...` on a
// pty, in `folder`, with the environment that ProgramSession gives it.
PtyOptions ProgramUnderShell(const test_support::TempFolder& folder, std::string script,
                             std::vector<std::string> arguments = {});

// A printer that takes only what its buffer holds and then nothing more,
// as a printer out of paper or switched off does: a FIFO with a one-page
// pipe buffer that the test reads only when it chooses to.
class StuckPrinter {
 public:
  static constexpr int kBuffer = 4096;

  StuckPrinter();
  ~StuckPrinter();
  StuckPrinter(const StuckPrinter&) = delete;
  StuckPrinter& operator=(const StuckPrinter&) = delete;

  bool Ready() const { return reader_ >= 0; }
  std::string Path() const { return path_.string(); }
  // The bytes printed and not yet taken.
  int Waiting() const;
  // The FIFO takes no byte more now (TakesNoMore of a writer's end).
  bool Full() const;
  // Everything there is to read now.
  std::string TakeAll();

 private:
  test_support::TempFolder folder_;
  std::filesystem::path path_;
  int reader_ = -1;
};

// The terminal as the program found it: settings, cursor shown, auto-wrap
// on, and the tail of the output resetting what the program changed.
::testing::AssertionResult TerminalGivenBack(const PtySession& session, bool linuxConsole = false);

// The escape sequences of the tail of a program's output that leave the
// terminal as a shell expects it: for each mode the program changes, the
// last sequence touching it puts it back. Attributes: SGR 0. Cursor:
// visible (ESC[?25h), default shape (DECSCUSR 0 or the entry's Se, or
// ESC[?0c on the Linux console, which must never get a DECSCUSR).
// Auto-wrap on (ESC[?7h).
::testing::AssertionResult OutputLeavesTerminalReset(std::string_view output, bool linuxConsole);
// True when the bytes hold no escape sequence at all: the terminal was
// never touched.
bool HasNoEscapeSequence(std::string_view output);
// Every SGR sequence of the output, as its parameter lists.
std::vector<std::vector<int>> SgrParameterLists(std::string_view output);

// The state letter of /proc/PID/stat ('S' sleeping, 'T' stopped, ...);
// empty when the process has gone.
using test_support::ProcessState;
// Whether a write on `descriptor` would take nothing now: an end of what
// the program writes to that the test holds as well (a pipe's or FIFO's
// writing end, a pty's program side, a socket). A socket takes no more
// once its send buffer is spent, so the program's next write gets EAGAIN;
// a pipe or pty once it polls as not writable.
bool TakesNoMore(int descriptor);
// The program waits to write: it sleeps while `output` (as TakesNoMore)
// takes nothing. Neither the program's wait channel nor its descriptors
// are needed, which a program that is not dumpable keeps from all but root.
bool BlockedOnOutput(pid_t pid, int output);
// The first child of `pid`, once it has one (within the deadline).
std::optional<pid_t> WaitForChild(pid_t pid, milliseconds deadline = kDefaultDeadline);
// Polls `condition` every few milliseconds up to the deadline: for facts
// outside the terminal, such as a process's state, that nothing wakes us for.
bool Eventually(const std::function<bool()>& condition, milliseconds deadline = kDefaultDeadline);

}  // namespace netmeridian::e2e
