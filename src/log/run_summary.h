#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/private_fields.h"
#include "shell/program_exit.h"

// The operator's record of one run, composed without I/O: facts in, the
// lines for the system log out.
namespace netmeridian {

// Where the printout went, as the log names it.
enum class PrintoutKind { kFile, kDevice, kCommand, kPdf, kTerminal, kZmodem };

// What the log tells of one run. Nothing here is what the applicant typed,
// except `withheld`: the record's private answers (PrivateAnswers), which no
// line may quote (WithholdTexts), as a message may quote what a print
// command or a path said.
struct RunSummary {
  int status = 0;
  ExitReason reason = ExitReason::kUnspecified;
  // The message the end showed the user; empty for the ordinary ends.
  std::string message;
  // The user's screen had a plain line instead of the message (a door's
  // start error): the log keeps it, whatever the reason.
  bool messageOnlyHere = false;
  bool printoutStarted = false;  // a byte went to the printer
  PrintoutKind printoutKind = PrintoutKind::kFile;
  std::string printoutPath;         // a file, device or PDF; empty for the other kinds
  std::optional<int> node;          // the caller's node in door mode
  std::optional<std::string> term;  // TERM, when set
  // What the terminal's profile told the operator, if anything.
  std::optional<std::string> terminalNotice;
  long seconds = 0;                 // from start to end
  std::vector<std::string> withheld;
};

struct RunLogLines {
  std::string summary;               // one for every run, at LOG_INFO
  std::optional<std::string> error;  // a fault the operator must see, at LOG_ERR
  // Something about the terminal the operator should know, at LOG_WARNING:
  //   terminal: NETMERIDIAN_TERM=foo is not in the terminfo database; ...
  std::optional<std::string> warning;
};

// How a run ended, in the log's words ("choice 7", "printer fault"); an end
// that names no reason is named by its status.
std::string_view ExitReasonName(ExitReason reason, int status);

std::string_view PrintoutKindName(PrintoutKind kind);

// The lines of a run, for example
//   end: end of signup, exit status 0; printout: file /srv/printer.txt;
//   node: 3; TERM=xterm-256color; length: 245 s
// and, for a fault (a printer fault, a phone list that cannot be read) or an
// error that kept the run from starting (an unsuitable terminal, a bad drop
// file or setting), a second line with the message the screen showed:
//   printer fault: Out of paper (printer /dev/usb/lp0: No space left on device)
//   bad setting: NETMERIDIAN_IDLE=5m: not a whole number of seconds ...
// The printout is "none" when no byte was printed, "incomplete, <kind>"
// when printing began but the signup did not end normally.
RunLogLines ComposeRunLog(const RunSummary& run);

}  // namespace netmeridian
