// Feeds random text items through the printer's width rule and checks its
// promises: nothing is lost or reordered (without its line ends the output
// is the items as sent), no printed line holds more characters of code 32
// or more than the width, and the column it reports matches the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/printer.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string WithoutLineEnds(const std::string& text) {
  std::string result;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text.compare(index, 2, "\r\n") == 0) {
      ++index;
      continue;
    }
    result.push_back(text[index]);
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  netmeridian::PrinterWidthRule rule;
  const int width = 1 + data[0] % 90;
  rule.SetWidth(width);

  std::string sent;
  std::string out;
  // Items are separated by byte 0xFF in the input; 0xFE sends a line end.
  std::string item;
  auto flush = [&] {
    sent += item;
    out += rule.Format(item);
    item.clear();
  };
  for (std::size_t index = 1; index < size; ++index) {
    const auto byte = static_cast<char>(data[index]);
    if (data[index] == 0xFF) {
      flush();
    } else if (data[index] == 0xFE) {
      flush();
      sent += "\r\n";
      out += rule.LineEnd();
    } else {
      item.push_back(byte);
    }
  }
  flush();

  // Column after the output, counted the printer's way.
  int column = 0;
  int longest = 0;
  for (char byte : out) {
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 32) {
      ++column;
    } else if (code == '\r') {
      column = 0;
    }
    if (column > longest) longest = column;
  }
  Check(column == rule.Column());
  Check(longest <= width);

  // The rule only ever adds CR LF pairs: without them, the output is
  // exactly what was sent.
  Check(WithoutLineEnds(out) == WithoutLineEnds(sent));
  return 0;
}
