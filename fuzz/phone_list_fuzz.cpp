// Feeds random file contents to the phone list scanner, split at random
// points, and compares what it shows with a plain reading of the same
// bytes: a line feed ends a line, a last line without one still counts,
// carriage returns are never part of a line, a line belongs to the code when
// its first three characters equal it, and its text from column 6 is shown
// whole, in file order, however the bytes were split.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "info/phone_list_scanner.h"

namespace {

using netmeridian::PhoneListScanner;
using netmeridian::PhoneListSink;

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Shown {
  std::string text;
  bool empty;
  bool operator==(const Shown&) const = default;
};

class Collect : public PhoneListSink {
 public:
  std::vector<Shown> lines;
  void DisplayText(std::string_view piece) override {
    Check(piece.find('\r') == std::string_view::npos && piece.find('\n') == std::string_view::npos);
    current_ += piece;
  }
  void LineEnd(bool lineEmpty) override {
    lines.push_back({current_, lineEmpty});
    current_.clear();
  }

 private:
  std::string current_;
};

std::vector<Shown> Expected(const std::string& code, const std::string& file) {
  std::vector<std::string> raw;
  std::size_t start = 0;
  for (std::size_t index = 0; index <= file.size(); ++index) {
    if (index == file.size()) {
      if (index > start) raw.push_back(file.substr(start));
    } else if (file[index] == '\n') {
      raw.push_back(file.substr(start, index - start));
      start = index + 1;
    }
  }
  std::vector<Shown> shown;
  for (const std::string& line : raw) {
    std::string clean;
    for (char c : line) {
      if (c != '\r') clean.push_back(c);
    }
    if (clean.substr(0, 3) != code) continue;
    shown.push_back({clean.size() > 5 ? clean.substr(5) : std::string(), clean.empty()});
  }
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t codeLength = data[0] % 4;
  const std::size_t split = 1 + data[1] % 16;
  if (size < 2 + codeLength) return 0;
  const std::string code(reinterpret_cast<const char*>(data + 2), codeLength);
  const std::string file(reinterpret_cast<const char*>(data + 2 + codeLength),
                         size - 2 - codeLength);

  Collect whole;
  PhoneListScanner wholeScanner(code);
  wholeScanner.Feed(file, whole);
  wholeScanner.Finish(whole);

  Collect pieces;
  PhoneListScanner pieceScanner(code);
  for (std::size_t index = 0; index < file.size(); index += split) {
    pieceScanner.Feed(std::string_view(file).substr(index, split), pieces);
  }
  pieceScanner.Finish(pieces);

  const std::vector<Shown> expected = Expected(code, file);
  Check(whole.lines == expected);
  Check(pieces.lines == expected);
  return 0;
}
