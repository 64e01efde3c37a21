#include "e2e/harness/transparent_print_filter.h"

namespace netmeridian::e2e {

namespace {
constexpr std::string_view kOn = "\x1b[5i";
constexpr std::string_view kOff = "\x1b[4i";
}  // namespace

std::string TransparentPrintFilter::Feed(std::string_view output) {
  std::string bytes = held_ + std::string(output);
  held_.clear();
  std::string screen;
  std::string_view rest = bytes;
  while (!rest.empty()) {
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
    std::size_t keep = 0;
    for (std::size_t length = std::min(control.size() - 1, rest.size()); length > 0; --length) {
      if (rest.substr(rest.size() - length) == control.substr(0, length)) {
        keep = length;
        break;
      }
    }
    to.append(rest.substr(0, rest.size() - keep));
    held_ = std::string(rest.substr(rest.size() - keep));
    break;
  }
  return screen;
}

}  // namespace netmeridian::e2e
