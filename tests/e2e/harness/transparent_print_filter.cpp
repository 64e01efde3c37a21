/*
 * Splits a program's output between a printer and the screen at the printer on and off controls.
 * Feed does the split and passes the screen's share to AnswerQuestions, which removes status
 * questions and queues the replies. Each keeps back an unfinished control and puts it before the
 * next piece.
 */
#include "e2e/harness/transparent_print_filter.h"

namespace netmeridian::e2e {

namespace {
constexpr std::string_view kOn = "\x1b[5i";
constexpr std::string_view kOff = "\x1b[4i";
constexpr std::string_view kStatusQuestion = "\x1b[?15n";

// How long a tail of `bytes` is that could begin `control`.
std::size_t TailThatMayBegin(std::string_view bytes, std::string_view control) {
  // Longest first, and never the whole control, which find has already ruled out: a tail of ESC [
  // 5 against ESC [ 5 i gives 3.
  for (std::size_t length = std::min(control.size() - 1, bytes.size()); length > 0; --length) {
    if (bytes.substr(bytes.size() - length) == control.substr(0, length)) return length;
  }
  return 0;
}
}  // namespace

std::string TransparentPrintFilter::AnswerQuestions(std::string screen) {
  screen = std::exchange(heldQuestion_, {}) + screen;
  for (std::size_t at = screen.find(kStatusQuestion); at != std::string::npos;
       at = screen.find(kStatusQuestion, at)) {
    screen.erase(at, kStatusQuestion.size());
    ++statusQuestions_;
    switch (answer_) {
      case PrinterStatusAnswer::kSilent: break;
      case PrinterStatusAnswer::kReady: replies_ += "\x1b[?10n"; break;
      case PrinterStatusAnswer::kNotReady: replies_ += "\x1b[?11n"; break;
      case PrinterStatusAnswer::kNoPrinter: replies_ += "\x1b[?13n"; break;
    }
  }
  const std::size_t keep = TailThatMayBegin(screen, kStatusQuestion);
  heldQuestion_ = screen.substr(screen.size() - keep);
  screen.resize(screen.size() - keep);
  return screen;
}

std::string TransparentPrintFilter::Feed(std::string_view output) {
  std::string bytes = held_ + std::string(output);
  held_.clear();
  std::string screen;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    // Only the control that changes the state is looked for, so a second "on" during a job is
    // printed like other bytes.
    const std::string_view control = printing_ ? kOff : kOn;
    std::string& to = printing_ ? printed_ : screen;
    const std::size_t at = rest.find(control);
    if (at != std::string_view::npos) {
      to.append(rest.substr(0, at));
      rest.remove_prefix(at + control.size());
      printing_ = !printing_;
      if (printing_) ++jobs_;
      continue;
    }
    // Keep back a tail that could be the start of the control.
    const std::size_t keep = TailThatMayBegin(rest, control);
    to.append(rest.substr(0, rest.size() - keep));
    held_ = std::string(rest.substr(rest.size() - keep));
    break;
  }
  // A status question inside a print job has gone to the printer and gets no reply.
  return AnswerQuestions(std::move(screen));
}

}  // namespace netmeridian::e2e
