/*
 * Feeds phone lists to the scanner as byte strings and checks which lines match a code and what
 * text they yield. One table of cases serves two tests: the first scans each file whole, the
 * second cuts it at many places and expects the same lines. A last test streams a very long line
 * and measures the pieces handed on. Finish must follow the last Feed, since it completes a line
 * that has no line end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/phone_list_scanner.h"

namespace netmeridian {
namespace {

// Records each matching line as its display text; an empty line (the whole
// line, not only its text) is recorded as "<empty>".
class RecordingSink : public PhoneListSink {
 public:
  // A line's text may arrive in several pieces, so they are joined until LineEnd.
  void DisplayText(std::string_view piece) override { current_.append(piece); }
  // The flag separates two cases that both arrive without text: for the entry "202" the line "202"
  // is recorded as "", while a wholly empty line matching the empty entry becomes "<empty>".
  void LineEnd(bool lineEmpty) override {
    lines.push_back(lineEmpty ? "<empty>" : current_);
    current_.clear();
  }
  std::vector<std::string> lines;

 private:
  std::string current_;
};

std::vector<std::string> ScanWhole(std::string_view file, std::string_view code) {
  RecordingSink sink;
  PhoneListScanner scanner(code);
  scanner.Feed(file, sink);
  scanner.Finish(sink);
  return sink.lines;
}

// The piece size must be above zero, or the loop would not advance. An empty file gets no Feed at
// all, just Finish.
std::vector<std::string> ScanInPieces(std::string_view file, std::string_view code,
                                      std::size_t pieceSize) {
  RecordingSink sink;
  PhoneListScanner scanner(code);
  for (std::size_t start = 0; start < file.size(); start += pieceSize) {
    scanner.Feed(file.substr(start, pieceSize), sink);
  }
  scanner.Finish(sink);
  return sink.lines;
}

struct ScanCase {
  const char* name;
  std::string file;
  std::string code;
  std::vector<std::string> lines;
};

const std::vector<ScanCase>& Cases() {
  // The control-byte case gives its lengths explicitly because a NUL would otherwise cut the
  // literal short: 19 bytes in the file, less the five before the text and the CR LF, leave 12 to
  // display. In the stray-CR case "813\r\r  X" counts as "813  X", so its text is "X".
  static const std::vector<ScanCase> cases = {
      {"three characters compared, text from column 6",
       "202  Washington\r\n2025 Four digits\r\n206  Seattle\r\n202-xOther separator\r\n", "202",
       {"Washington", "Four digits", "Other separator"}},
      {"a line of five characters or fewer has no text", "202ab\r\n202\r\n202a\r\n20\r\n", "202",
       {"", "", ""}},
      {"a shorter entry matches only a line that is exactly the entry",
       "20\r\n202  Washington\r\n20 \r\n2\r\n20\r\n", "20", {"", ""}},
      {"the empty entry matches only empty lines",
       "202  Washington\r\n\r\n   blanks\r\nEND\r\n\r\n", "", {"<empty>", "<empty>"}},
      {"blanks and punctuation are compared as typed", "  1  blank code\r\n-1-  dash\r\n",
       "  1", {"blank code"}},
      {"LF line ends and a last line without a line end", "813  Tampa\n813  Clearwater", "813",
       {"Tampa", "Clearwater"}},
      {"CR before LF and CR at the end of the file are line ends",
       "813  Tampa\r\n813  St Pete\r", "813", {"Tampa", "St Pete"}},
      {"no CR shows, wherever it stands", "81\r3  Ta\rmpa\r\r\n813\r\r  X\r\n", "813",
       {"Tampa", "X"}},
      {"a CR alone at the end is an empty last line", "202  Washington\n\r", "",
       {"<empty>"}},
      {"lines of other codes, blank lines and END are passed over",
       "202  A\r\n\r\n206  B\r\nEND\r\n202  C\r\n", "202", {"A", "C"}},
      {"an empty file has no lines", "", "", {}},
      {"a trailing line end adds no line", "202  A\r\n", "", {}},
      {"control bytes, ESC and NUL pass unchanged",
       std::string("202  \x1b[2J\x07\x00\x7f\xff end\r\n", 19), "202",
       {std::string("\x1b[2J\x07\x00\x7f\xff end", 12)}},
      {"a code longer than three characters matches nothing", "2020 x\r\n", "2020", {}},
  };
  return cases;
}

TEST(PhoneListScanner, LineFormatTable) {
  for (const ScanCase& scan : Cases()) {
    SCOPED_TRACE(scan.name);
    EXPECT_EQ(ScanWhole(scan.file, scan.code), scan.lines);
  }
}

// The file arrives in buffer-sized chunks; no split point may change what is
// found, CR LF torn apart and a code split over two reads included.
TEST(PhoneListScanner, EverySplitOfTheFileGivesTheSameLines) {
  for (const ScanCase& scan : Cases()) {
    SCOPED_TRACE(scan.name);
    // Pieces of one byte separate every CR from its LF and every code character from the next.
    for (std::size_t piece = 1; piece <= 7; ++piece) {
      EXPECT_EQ(ScanInPieces(scan.file, scan.code, piece), scan.lines) << "pieces of " << piece;
    }
    // The first and last split positions hand the scanner an empty piece, before and after the
    // whole file, which must change nothing.
    for (std::size_t split = 0; split <= scan.file.size(); ++split) {
      RecordingSink sink;
      PhoneListScanner scanner(scan.code);
      scanner.Feed(std::string_view(scan.file).substr(0, split), sink);
      scanner.Feed(std::string_view(scan.file).substr(split), sink);
      scanner.Finish(sink);
      EXPECT_EQ(sink.lines, scan.lines) << "split at " << split;
    }
  }
}

// A line of megabytes is handed on in pieces as it streams by; none is
// larger than a chunk of input, so the scanner holds no whole line.
TEST(PhoneListScanner, LongLineComesOutInPiecesNoLargerThanTheInput) {
  // The extra 17 keeps the text off a chunk boundary: the file takes 48 full chunks and a last one
  // of 36 bytes, which holds the final 22 of the long text, its line end and the whole second
  // line.
  const std::string text(3 * 1024 * 1024 + 17, 'x');
  const std::string file = "202  " + text + "\r\n202  after\r\n";
  class PieceSink : public PhoneListSink {
   public:
    // Counts bytes instead of storing them, so the sink does not hold the long line either.
    void DisplayText(std::string_view piece) override {
      largest = std::max(largest, piece.size());
      total += piece.size();
    }
    void LineEnd(bool) override { ++lines; }
    std::size_t largest = 0;
    std::size_t total = 0;
    int lines = 0;
  } sink;
  PhoneListScanner scanner("202");
  constexpr std::size_t kChunk = 64 * 1024;
  for (std::size_t start = 0; start < file.size(); start += kChunk) {
    scanner.Feed(std::string_view(file).substr(start, kChunk), sink);
  }
  scanner.Finish(sink);
  EXPECT_EQ(sink.lines, 2);
  // The 5 is the text "after" from the second line; the total shows that no byte was lost or
  // repeated between chunks.
  EXPECT_EQ(sink.total, text.size() + 5);
  EXPECT_LE(sink.largest, kChunk);
}

}  // namespace
}  // namespace netmeridian
