#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace netmeridian {

// The byte that starts every escape sequence a terminal sends.
inline constexpr unsigned char kEsc = 27;

// The longest escape sequence kept while waiting for its end. A longer one
// is garbage (or a report nobody asked for): its bytes are dropped and the
// rest of it is skipped, so memory stays bounded.
inline constexpr std::size_t kMaxSequenceLength = 64;

struct EscapeParse {
  enum class Status {
    kIncomplete,  // could still become a sequence: wait for more bytes
    kDone,        // `length` bytes are used up
  };
  Status status = Status::kIncomplete;
  std::size_t length = 0;
  // The key text the bytes stand for; empty for a sequence that is no key
  // of this program (paste markers, reports, mouse, keypad) or is broken.
  std::optional<std::string> key;
  // The sequence ran past kMaxSequenceLength: its remaining parameter bytes
  // and its final byte are still to come and must be skipped.
  bool skipRest = false;
};

// Reads the escape sequence at the front of `bytes` (bytes[0] is ESC).
// A broken sequence stops before the byte that broke it, which is then
// decoded as a key of its own: a control key typed in the middle of a
// sequence still counts. `utf8` tells how an Alt-modified byte of 128 or
// more is to be measured.
EscapeParse ParseEscapeSequence(std::string_view bytes, bool utf8);

// A terminal's answer to "where is the cursor" (ESC [ 6 n): ESC [ row ;
// column R, found `length` bytes long at `start`.
struct CursorPositionReport {
  std::size_t start = 0;
  std::size_t length = 0;
  int row = 0;
  int column = 0;
};
// The first complete report in `bytes`. Row 1 with a column of 2 to 16 is
// how xterm sends F3 with modifiers and is left to be a key.
std::optional<CursorPositionReport> FindCursorPositionReport(std::string_view bytes);

// The question for the status of the terminal's printer (DSR 15) and the
// answer: ESC [ ? code n, 10 for a printer ready, 11 not ready, 13 none,
// 18 busy, 19 taken by another session.
inline constexpr std::string_view kPrinterStatusQuestion = "\x1b[?15n";
inline constexpr int kPrinterReady = 10;
inline constexpr int kNoPrinter = 13;
struct PrinterStatusReport {
  std::size_t start = 0;
  std::size_t length = 0;
  int code = 0;
};
// The first complete answer of a printer's status in `bytes`.
std::optional<PrinterStatusReport> FindPrinterStatusReport(std::string_view bytes);

}  // namespace netmeridian
