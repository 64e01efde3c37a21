#pragma once

#include <string>
#include <vector>

namespace netmeridian::test_support {

// The output and exit status of a shell command.
struct CommandResult {
  int status = -1;
  std::string output;
};
CommandResult RunCommand(const std::string& command);

// The text of each page of a PDF as `pdftotext -layout` extracts it, with a
// character width of 10 per inch so that columns stay columns: one vector
// of lines per page, trailing blanks and the page's trailing empty lines
// removed. Fails the calling test when pdftotext does.
std::vector<std::vector<std::string>> PdfPages(const std::string& path);

// The printout as pages of lines, as they should appear on paper: split at
// form feeds and at CR LF, control characters removed, trailing blanks and
// the leading and trailing empty lines of each page removed (a PDF's text
// cannot show them). `marginColumns` blanks are put before every line
// that is not empty.
std::vector<std::vector<std::string>> ExpectedPages(const std::string& printout, int marginColumns);

// The words of a PDF with the line (0 to 65) that each stands on, from
// `pdftotext -bbox`: "page:line:word".
std::vector<std::string> PdfWordLines(const std::string& path);

}  // namespace netmeridian::test_support
