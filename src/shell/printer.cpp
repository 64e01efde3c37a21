/*
 * Works out where line ends fall in the printed text and sends the finished bytes to the port; the
 * column carries over from one call to the next.
 */
#include "shell/printer.h"

namespace netmeridian {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}

std::string PrinterWidthRule::Format(std::string_view item) {
  std::string out;
  out.reserve(item.size() + 4);
  auto emit = [&](char character) {
    out.push_back(character);
    const auto code = static_cast<unsigned char>(character);
    if (code >= 32) {
      ++column_;
    } else if (code == '\r') {
      column_ = 0;
    }
  };
  // At width 80 and column 70, 10 characters still fit while 11 start a new line. The signed types
  // keep the test true when SetWidth has put the width below the column.
  if (column_ != 0 && static_cast<long>(width_ - column_) < static_cast<long>(item.size())) {
    for (char character : kLineEnd) emit(character);
  }
  for (char character : item) {
    emit(character);
    if (static_cast<unsigned char>(character) >= 32 && column_ >= width_) {
      for (char lineEnd : kLineEnd) emit(lineEnd);
    }
  }
  return out;
}

std::string PrinterWidthRule::LineEnd() {
  column_ = 0;
  return std::string(kLineEnd);
}

void Printer::PrinterPrintText(std::string_view text) { Send(rule_.Format(text)); }

void Printer::PrinterPrintLine(std::string_view text) {
  std::string bytes = rule_.Format(text);
  bytes += rule_.LineEnd();
  Send(std::move(bytes));
}

void Printer::Send(std::string bytes) {
  if (beforeOutput) beforeOutput();
  port_.Send(bytes);
}

}  // namespace netmeridian
