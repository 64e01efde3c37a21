#pragma once

#include <string>
#include <vector>

namespace netmeridian::test_support {

// The printer lines of a printout, split on CR LF. A text after the last
// line end (a line not yet ended) is kept as the last element.
std::vector<std::string> PrintedLines(const std::string& bytes);

// Printer bytes for whole lines: each followed by CR LF.
std::string LinesAsBytes(const std::vector<std::string>& lines);

// Undoes the printer's automatic line end: a printed line of exactly `width`
// characters is joined with the line after it, which gives back the text
// line that was sent (an empty continuation for a text of exactly `width`).
std::vector<std::string> JoinWidthBreaks(const std::vector<std::string>& lines, int width = 75);

// The lines of one text joined into running text: a hyphen at a line end
// joins the word parts, and lines without a trailing space get one.
std::string RunningText(const std::vector<std::string>& lines);

}  // namespace netmeridian::test_support
