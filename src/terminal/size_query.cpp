#include "terminal/size_query.h"

#include "terminal/terminal_query.h"
#include "vt/input_sequences.h"

namespace netmeridian {

SizeAnswer AskTerminalSize(TerminalDevice& device, int timeoutMilliseconds) {
  const AnswerFinder find = [](std::string_view input) -> std::optional<AnswerPlace> {
    const std::optional<CursorPositionReport> report = FindCursorPositionReport(input);
    if (!report) return std::nullopt;
    return AnswerPlace{report->start, report->length};
  };
  TerminalAnswer asked = AskTerminal(device, kSizeQuestion, find, timeoutMilliseconds);
  SizeAnswer answer;
  if (asked.answer) {
    const std::optional<CursorPositionReport> report = FindCursorPositionReport(*asked.answer);
    answer.size = TerminalSize{report->column, report->row};
  }
  answer.otherInput = std::move(asked.otherInput);
  answer.signals = asked.signals;
  answer.inputEnded = asked.inputEnded;
  return answer;
}

}  // namespace netmeridian
