#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace netmeridian::e2e {

// How a terminal answers the question for its printer's status (DSR,
// ESC [ ? 15 n): not at all, as many terminals do, or ESC [ ? code n.
enum class PrinterStatusAnswer { kSilent, kReady, kNotReady, kNoPrinter };

// A terminal's printer controller, as xterm and the VT terminals have it:
// from ESC [ 5 i to ESC [ 4 i every byte goes to the printer and none to
// the screen; the question for the printer's status is answered as told.
// Fed the terminal's output piece by piece, in any split.
class TransparentPrintFilter {
 public:
  explicit TransparentPrintFilter(PrinterStatusAnswer answer = PrinterStatusAnswer::kReady)
      : answer_(answer) {}
  // The bytes of `output` that reach the screen; the printer's are kept.
  std::string Feed(std::string_view output);

  const std::string& Printed() const { return printed_; }
  // How many times the printer was switched on.
  int Jobs() const { return jobs_; }
  // How many times the printer's status was asked.
  int StatusQuestions() const { return statusQuestions_; }
  // The answers owed to the program since the last call.
  std::string TakeReplies() { return std::exchange(replies_, {}); }

 private:
  bool printing_ = false;
  // The start of a control that may go on in the next piece.
  std::string held_;
  std::string printed_;
  int jobs_ = 0;
  PrinterStatusAnswer answer_;
  // The start of a status question that may go on in the next piece.
  std::string heldQuestion_;
  int statusQuestions_ = 0;
  std::string replies_;

  // Takes the status questions out of bytes bound for the screen.
  std::string AnswerQuestions(std::string screen);
};

}  // namespace netmeridian::e2e
