#pragma once

#include <string>
#include <string_view>

namespace netmeridian::e2e {

// A terminal's printer controller, as xterm and the VT terminals have it:
// from ESC [ 5 i to ESC [ 4 i every byte goes to the printer and none to
// the screen. Fed the terminal's output piece by piece, in any split.
class TransparentPrintFilter {
 public:
  // The bytes of `output` that reach the screen; the printer's are kept.
  std::string Feed(std::string_view output);

  const std::string& Printed() const { return printed_; }
  // How many times the printer was switched on.
  int Jobs() const { return jobs_; }

 private:
  bool printing_ = false;
  // The start of a control that may go on in the next piece.
  std::string held_;
  std::string printed_;
  int jobs_ = 0;
};

}  // namespace netmeridian::e2e
