/*
 * Turns PDFs back into plain lines that tests can compare, by running pdftotext in a shell and
 * parsing its output. PdfPages gives what a PDF shows and ExpectedPages works out the same shape
 * from the raw printout, so the two results can be compared directly. PdfWordLines reads box
 * coordinates instead, which tell how far down the page a word stands. A failing pdftotext is
 * recorded as a test failure without stopping the function, which goes on with whatever output it
 * got.
 */
#include "printer/pdf_text.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>

namespace netmeridian::test_support {

namespace {

std::string TrimRight(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// Keeps empty pieces and always ends with the text after the last separator: "a\fb\f" gives "a",
// "b" and "", and an empty text gives one empty piece. The separator must not be empty, or the
// search would never advance.
std::vector<std::string> SplitLines(const std::string& text, const std::string& separator) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + separator.size();
  }
  return lines;
}

// Empty lines between texts stay, as they are part of the layout.
void DropEmptyEnds(std::vector<std::string>& lines, bool leading) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (!leading) return;
  std::size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  lines.erase(lines.begin(), lines.begin() + static_cast<long>(first));
}

// Keeps blanks and shell characters in a path literal; the path itself must hold no single quote.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

// Collects standard output alone. Status stays -1 when the pipe cannot be opened and is also -1
// when the command is ended by a signal.
CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  // pclose gives a wait status, not the exit code: an exit with 3 arrives as 768 and has to be
  // unpacked.
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::vector<std::vector<std::string>> PdfPages(const std::string& path) {
  // 7.2 points: the printer's 10 characters per inch.
  const CommandResult text = RunCommand("pdftotext -layout -fixed 7.2 " + Quoted(path) + " -");
  EXPECT_EQ(text.status, 0) << "pdftotext failed on " << path;
  std::vector<std::vector<std::string>> pages;
  // pdftotext ends every page with a form feed.
  std::vector<std::string> pageTexts = SplitLines(text.output, "\f");
  // The piece after the last form feed is empty and would count as one page too many.
  if (!pageTexts.empty() && pageTexts.back().empty()) pageTexts.pop_back();
  for (const std::string& pageText : pageTexts) {
    std::vector<std::string> lines;
    for (std::string& line : SplitLines(pageText, "\n")) lines.push_back(TrimRight(line));
    DropEmptyEnds(lines, false);
    pages.push_back(std::move(lines));
  }
  return pages;
}

std::vector<std::vector<std::string>> ExpectedPages(const std::string& printout,
                                                    int marginColumns) {
  std::vector<std::vector<std::string>> pages;
  for (const std::string& pageBytes : SplitLines(printout, "\f")) {
    std::vector<std::string> lines;
    for (const std::string& printed : SplitLines(pageBytes, "\r\n")) {
      std::string line;
      for (char character : printed) {
        // The cast matters where char is signed: byte C9 would be negative and be dropped as a
        // control character. DC2, 18, is dropped and takes no column. Bytes from 128 up stay as
        // they are, not converted to UTF-8.
        if (static_cast<unsigned char>(character) >= 32 && character != 127) line += character;
      }
      line = TrimRight(line);
      // Empty lines get no margin, to match PdfPages, which trims blanks at the end of lines.
      lines.push_back(line.empty() ? line : std::string(marginColumns, ' ') + line);
    }
    DropEmptyEnds(lines, true);
    pages.push_back(std::move(lines));
  }
  // Nothing printed after the last form feed: no page.
  if (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

std::vector<std::string> PdfWordLines(const std::string& path) {
  const CommandResult boxes = RunCommand("pdftotext -bbox " + Quoted(path) + " -");
  EXPECT_EQ(boxes.status, 0) << "pdftotext -bbox failed on " << path;
  const std::regex page("<page ");
  const std::regex word(R"re(<word xMin="[-0-9.]+" yMin="([-0-9.]+)" xMax="[-0-9.]+" )re"
                        R"re(yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<std::string> words;
  int pageNumber = 0;
  for (const std::string& line : SplitLines(boxes.output, "\n")) {
    // A page's tag comes before its words, so the count is already right when they are read.
    if (std::regex_search(line, page)) ++pageNumber;
    std::smatch match;
    if (!std::regex_search(line, match, word)) continue;
    // The middle of the word's box falls inside its 12-point line.
    const double middle = (std::stod(match[1]) + std::stod(match[2])) / 2;
    const int lineNumber = static_cast<int>(middle / 12);
    words.push_back(std::to_string(pageNumber) + ":" + std::to_string(lineNumber) + ":" +
                    match[3].str());
  }
  return words;
}

}  // namespace netmeridian::test_support
