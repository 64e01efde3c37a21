/*
 * Turns printer bytes into lines and back, and undoes line breaks so that wording can be compared
 * without regard to layout.
 */
#include "forms/printed_lines.h"

namespace netmeridian::test_support {

std::vector<std::string> PrintedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (;;) {
    const auto end = bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  // Bytes that end in CR LF leave nothing over, so they add no empty last element.
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::string LinesAsBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::vector<std::string> JoinWidthBreaks(const std::vector<std::string>& lines, int width) {
  std::vector<std::string> joined;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    std::string line = lines[index];
    // The next line is consumed with this one and the joined result is not measured again; a
    // full-width last line stays as it is.
    if (static_cast<int>(line.size()) == width && index + 1 < lines.size()) {
      line += lines[++index];
    }
    joined.push_back(std::move(line));
  }
  return joined;
}

std::string RunningText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    // Tests the text gathered so far, so "net-" and "work" give "network ".
    if (!text.empty() && text.back() == '-') {
      text.pop_back();
    } else if (!text.empty() && text.back() != ' ') {
      text += ' ';
    }
  }
  return text;
}

}  // namespace netmeridian::test_support
