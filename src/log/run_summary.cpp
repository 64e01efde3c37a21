/*
 * Words the log lines of a finished run from a RunSummary alone. ComposeRunLog builds a summary
 * for every run and adds a warning or an error only when there is something to tell. The ending's
 * name from ExitReasonName opens both the summary and the error line, so the two can be matched.
 * Text from outside is cleaned on its way in: TERM by a strict set of characters, paths and
 * messages by replacing control characters.
 */
#include "log/run_summary.h"

#include <algorithm>

#include "shell/private_fields.h"
#include "shell/text_helpers.h"

namespace netmeridian {

namespace {

// Terminal names are short words of letters, digits and a little
// punctuation; TERM comes from the caller (SSH passes it on), so nothing
// else of it may shape the operator's log.
constexpr std::size_t kLongestTerm = 64;

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

// Cuts before it replaces, and each replaced byte yields one question mark, so the result has at
// most 64 characters plus the dots. A name of 70 characters gives 67, and "xterm 256" becomes
// "xterm?256".
std::string CleanTerm(std::string_view term) {
  std::string clean(term.substr(0, kLongestTerm));
  for (char& character : clean) {
    const bool plain = (character >= 'a' && character <= 'z') ||
                       (character >= 'A' && character <= 'Z') || IsDigit(character) ||
                       character == '.' || character == '_' || character == '+' || character == '-';
    if (!plain) character = '?';
  }
  if (term.size() > kLongestTerm) clean += "...";
  return clean;
}

// A fault or a start error: the operator reads what went wrong in a line of
// its own.
bool IsFault(ExitReason reason, int status) {
  switch (reason) {
    case ExitReason::kPrinterFault:
    case ExitReason::kPhoneListMissing:
    case ExitReason::kPhoneListUnreadable:
    case ExitReason::kUnsuitableTerminal:
    case ExitReason::kBadDropFile:
    case ExitReason::kBadSetting:
    case ExitReason::kSystemError:
      return true;
    case ExitReason::kUnspecified:
      // With no reason given, the status decides: only a failure or a usage error counts as a
      // fault, while a hang-up or Break status does not.
      return status == kExitFailure || status == kExitUsage;
    default:
      return false;
  }
}

bool HasPath(PrintoutKind kind) {
  return kind == PrintoutKind::kFile || kind == PrintoutKind::kDevice || kind == PrintoutKind::kPdf;
}

// Gives "none" before looking at the kind, because the kind is merely its default until a byte was
// printed. A printout to /srv/p.txt cut short by Break reads "incomplete, file /srv/p.txt".
std::string DescribePrintout(const RunSummary& run) {
  if (!run.printoutStarted) return "none";
  std::string text;
  // Only a signup that reached its end finished the forms.
  if (run.reason != ExitReason::kSignupComplete) text = "incomplete, ";
  text += PrintoutKindName(run.printoutKind);
  if (HasPath(run.printoutKind) && !run.printoutPath.empty()) {
    text += " " + WithoutControlCharacters(run.printoutPath, '?');
  }
  return text;
}

}  // namespace

// A named reason wins over the status: kTimeUp with a normal status is "time up", not "normal
// end". Only kUnspecified leaves the first switch and is named by status. The views refer to
// string literals, so callers may keep them.
std::string_view ExitReasonName(ExitReason reason, int status) {
  switch (reason) {
    case ExitReason::kMenuChoice7:
      return "choice 7";
    case ExitReason::kSignupComplete:
      return "end of signup";
    case ExitReason::kDeclinedToProceed:
      return "N to proceed";
    case ExitReason::kLeftToLookUpNumber:
      return "Terminating Program to look up an access number";
    case ExitReason::kBreak:
      return "Break";
    case ExitReason::kHangUp:
      return "hang-up";
    case ExitReason::kTerminated:
      return "SIGTERM";
    case ExitReason::kTimeUp:
      return "time up";
    case ExitReason::kIdle:
      return "idle";
    case ExitReason::kCallerWithoutAnsi:
      return "caller without ANSI";
    case ExitReason::kPrinterFault:
      return "printer fault";
    case ExitReason::kPhoneListMissing:
      return "phone list missing";
    case ExitReason::kPhoneListUnreadable:
      return "phone list unreadable";
    case ExitReason::kUnsuitableTerminal:
      return "unsuitable terminal";
    case ExitReason::kBadDropFile:
      return "bad drop file";
    case ExitReason::kBadSetting:
      return "bad setting";
    case ExitReason::kSystemError:
      return "system error";
    case ExitReason::kUnspecified:
      break;
  }
  switch (status) {
    case kExitNormal:
      return "normal end";
    case kExitFailure:
      return "error";
    case kExitUsage:
      return "cannot start";
    case kExitHangUp:
      return "hang-up";
    case kExitBreak:
      return "Break";
    case kExitTerminated:
      return "SIGTERM";
    default:
      return "end";
  }
}

std::string_view PrintoutKindName(PrintoutKind kind) {
  switch (kind) {
    case PrintoutKind::kFile:
      return "file";
    case PrintoutKind::kDevice:
      return "device";
    case PrintoutKind::kCommand:
      return "command";
    case PrintoutKind::kPdf:
      return "PDF";
    case PrintoutKind::kTerminal:
      return "terminal";
    case PrintoutKind::kZmodem:
      return "zmodem";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler that
  // checks enum switches can point out a newly added kind.
  return "unknown";
}

RunLogLines ComposeRunLog(const RunSummary& run) {
  const std::string_view reasonName = ExitReasonName(run.reason, run.status);
  RunLogLines lines;
  lines.summary = "end: " + std::string(reasonName) + ", exit status " +
                  std::to_string(run.status) + "; printout: " + DescribePrintout(run);
  if (run.node) lines.summary += "; node: " + std::to_string(*run.node);
  // An empty TERM and a missing one stay distinguishable: the first gives "TERM=" with nothing
  // after it, the second "TERM unset".
  lines.summary += run.term ? "; TERM=" + CleanTerm(*run.term) : std::string("; TERM unset");
  lines.summary += "; length: " + std::to_string(run.seconds) + " s";

  if (run.terminalNotice) {
    lines.warning = "terminal: " + WithoutControlCharacters(*run.terminalNotice, '?');
  }
  // An ordinary ending such as kIdle gets an error line only if its message was kept from the
  // user's screen. A fault without a message gets none, and the summary alone names it.
  if ((IsFault(run.reason, run.status) || run.messageOnlyHere) && !run.message.empty()) {
    // Private answers are withheld before control characters are replaced. In the other order, an
    // answer containing such a character would no longer match its own text in the message.
    lines.error = std::string(reasonName) + ": " +
                  WithoutControlCharacters(WithholdTexts(run.message, run.withheld), '?');
  }
  return lines;
}

}  // namespace netmeridian
