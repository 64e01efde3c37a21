#include "terminal/terminal_device.h"

#include "shell/screen_model.h"
#include "vt/short_screen_view.h"

namespace netmeridian {

namespace {

std::string SizeText(int columns, int rows) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

const std::string kNeeded = "a terminal of at least " +
                            SizeText(ScreenModel::kColumns, kFewestRows) + " is needed";

}  // namespace

bool IsLargeEnough(const TerminalSize& size) {
  return size.columns >= ScreenModel::kColumns && size.rows >= kFewestRows;
}

std::optional<std::string> DescribeUnsuitableTerminal(const TerminalFacts& facts) {
  if (!facts.inputIsTerminal) return kNeeded + "; standard input is not a terminal";
  if (!facts.outputIsTerminal) return kNeeded + "; standard output is not a terminal";
  if (!facts.termName || facts.termName->empty()) return kNeeded + "; TERM is not set";
  if (!facts.canAddressCursor) {
    return kNeeded + "; TERM=" + *facts.termName + " cannot position the cursor or show colours";
  }
  // A terminal that is merely too small is no reason to refuse: the console
  // shows a notice and starts once it has been made large enough.
  if (!facts.size) return kNeeded + "; the size of this terminal cannot be read";
  return std::nullopt;
}

std::string DescribeTooSmallAnswer(const TerminalSize& size) {
  return kNeeded + "; the terminal answered that it is " + SizeText(size.columns, size.rows);
}

}  // namespace netmeridian
