/*
 * Finds the terminal's size in two stages: it listens while the pty may still be given one, then
 * asks the terminal itself and reads the cursor report. Typed bytes and signals from both stages
 * are joined, so that the caller can still act on them.
 */
#include "terminal/size_query.h"

#include "terminal/terminal_query.h"
#include "vt/input_sequences.h"

namespace netmeridian {

SizeAnswer AskTerminalSize(TerminalDevice& device, int timeoutMilliseconds,
                           int ptyGraceMilliseconds) {
  // telnetd may start the program before the client's window size has
  // reached it; the size it then sets on the pty raises SIGWINCH.
  TerminalAnswer heard;
  std::optional<TerminalSize> ptySize;
  ListenToTerminal(device, heard, ptyGraceMilliseconds, [&] {
    ptySize = device.Size();
    return ptySize.has_value();
  });
  SizeAnswer answer;
  // An interrupt alone does not prevent the question; it is handed on in the answer's signals.
  if (!ptySize && !heard.inputEnded && !heard.signals.hangUp && !heard.signals.terminate) {
    const AnswerFinder find = [](std::string_view input) -> std::optional<AnswerPlace> {
      const std::optional<CursorPositionReport> report = FindCursorPositionReport(input);
      if (!report) return std::nullopt;
      return AnswerPlace{report->start, report->length};
    };
    TerminalAnswer asked = AskTerminal(device, kSizeQuestion, find, timeoutMilliseconds);
    if (asked.answer) {
      const std::optional<CursorPositionReport> report = FindCursorPositionReport(*asked.answer);
      // The cursor stops at the bottom right corner, so its position is the size: row 24, column
      // 80 means 80 columns by 24 rows.
      answer.size = TerminalSize{report->column, report->row};
    }
    heard.otherInput += asked.otherInput;
    heard.signals |= asked.signals;
    heard.inputEnded = asked.inputEnded;
  }
  answer.otherInput = std::move(heard.otherInput);
  answer.signals = heard.signals;
  answer.inputEnded = heard.inputEnded;
  return answer;
}

}  // namespace netmeridian
