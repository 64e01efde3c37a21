#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace netmeridian {

// Receives the lines of the phone list that belong to the entered code.
class PhoneListSink {
 public:
  virtual ~PhoneListSink() = default;
  // The next piece of a matching line's display text (column 6 onwards).
  // A long line arrives in many pieces; a short one may bring none.
  virtual void DisplayText(std::string_view piece) = 0;
  // The matching line has ended. `lineEmpty` tells a line with no
  // characters at all (only the empty entry matches one).
  virtual void LineEnd(bool lineEmpty) = 0;
};

// Picks the lines of one area code out of the phone list as its bytes
// stream by, without ever holding a whole line: bytes in, sink calls out.
//
// Line format: a line feed ends a line and a carriage return is never part
// of one, so CR LF and LF files read alike and no CR reaches the screen. A
// last line without a line end still counts. After the carriage returns are
// dropped, a line belongs to the code when its first three characters equal
// the code as text; a code shorter than three therefore matches only a line
// that is exactly the code, and the empty code only an empty line. Columns 4
// and 5 are never shown.
class PhoneListScanner {
 public:
  explicit PhoneListScanner(std::string_view code);

  // Any split of the file into chunks gives the same sink calls.
  void Feed(std::string_view bytes, PhoneListSink& sink);
  // The end of the file: ends a last line that had no line end.
  void Finish(PhoneListSink& sink);

 private:
  static constexpr std::size_t kCodeColumns = 3;
  static constexpr std::size_t kTextColumn = 5;  // 0-based: column 6

  enum class State {
    kPrefix,    // reading the first three characters of a line
    kSkipping,  // the line does not belong to the code; looking for its end
    kShowing,   // the line belongs to the code; passing on its text
  };

  void EndLine(PhoneListSink& sink);
  void StartLine();

  std::string code_;
  State state_ = State::kPrefix;
  std::string prefix_;             // the line's first characters, up to three
  std::size_t lineLength_ = 0;     // characters of the line so far, CRs not counted
  bool lineStarted_ = false;       // any byte (a CR included) since the last line end
};

}  // namespace netmeridian
