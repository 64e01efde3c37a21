#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace netmeridian {

// The line printer's width rule, with no I/O: text items in, the bytes to
// send out. It keeps the column of the current printer line: a character of
// code 32 or more adds 1, a carriage return sets it to 0, other control
// characters leave it.
class PrinterWidthRule {
 public:
  static constexpr int kDefaultWidth = 80;

  void SetWidth(int width) { width_ = width < 1 ? 1 : width; }
  int Width() const { return width_; }
  int Column() const { return column_; }

  // The bytes that print `item`: a line end first when the item does not fit
  // into the rest of a line that is already begun, and a line end after every
  // character that fills the line to the width.
  std::string Format(std::string_view item);
  // The line end that closes a printed line: never preceded by another.
  std::string LineEnd();

 private:
  int width_ = kDefaultWidth;
  int column_ = 0;
};

// Where printed bytes go. Send either delivers every byte or ends the
// program with a printer message (ProgramExit).
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual void Send(std::string_view bytes) = 0;
  // Finds out, before anything is to be printed, whether a printout can be
  // taken, so that a user learns it before typing what is to be printed;
  // ends the program as Send would when it cannot. Most ports know only
  // when they print.
  virtual void Check() {}
};

// Collects the printout in memory, for tests.
class MemoryPrinterPort : public PrinterPort {
 public:
  void Send(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class Printer {
 public:
  explicit Printer(PrinterPort& port) : port_(port) {}

  void PrinterSetWidth(int width) { rule_.SetWidth(width); }
  // See PrinterPort::Check.
  void PrinterCheck() { port_.Check(); }
  // Sends the text with no line end.
  void PrinterPrintText(std::string_view text);
  // Sends the text, then carriage return and line feed.
  void PrinterPrintLine(std::string_view text);

  // Runs before any byte goes out, so that the screen the user sees is up
  // to date while the printer works.
  std::function<void()> beforeOutput;

 private:
  void Send(std::string bytes);

  PrinterPort& port_;
  PrinterWidthRule rule_;
};

}  // namespace netmeridian
