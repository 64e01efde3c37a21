#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "shell/console.h"
#include "vt/character_set.h"
#include "vt/input_sequences.h"
#include "vt/key_strings.h"

namespace netmeridian {

// Turns the bytes a terminal sends into the keys the program reads: an
// ordinary key is one code page 437 character, an extended key is code 0
// and the PC scan code; Ctrl+C is the Break request. No I/O: the caller
// feeds the bytes it read and says when the escape timeout has passed.
class KeyDecoder {
 public:
  // What byte 127 (DEL) stands for. Terminals send 8 or 127 for Backspace,
  // whatever the pty's erase character says, so both are Backspace (code 8);
  // the ANSI-BBS clients send 8 for Backspace and 127 for their Delete key.
  enum class DeleteByte { kBackspace, kDelete };

  // `utf8`: typed characters are UTF-8, else plain ASCII (until
  // UseCharacterSet names another set).
  explicit KeyDecoder(DeleteByte deleteByte = DeleteByte::kBackspace, bool utf8 = true);

  // Typed characters are read in `set` and become their code page 437
  // codes; a character the code page lacks is no key.
  void UseCharacterSet(const CharacterSet& set);
  // The terminal's own key strings, matched before the built-in sequences.
  void AddKeyStrings(const std::vector<KeyString>& keys);

  // `bytes` is what one read gave: a CR followed by LF or NUL in it (how
  // telnet sends Return) is one Enter.
  void Feed(std::string_view bytes);
  // No byte came for the escape timeout: a lone Escape becomes the Escape
  // key, an incomplete sequence is dropped.
  void TimeoutExpired();
  // True while bytes wait that may still become a sequence; the caller then
  // waits at most the escape timeout for more.
  bool HasPartialSequence() const;

  // The next decoded event, in typing order.
  std::optional<KeyEvent> Next();
  // The next cursor position report (ESC [ row ; column R) that came among
  // the keys, the answer to a question the program sent; its place in
  // the stream of keys is not kept. Only the latest few are kept.
  std::optional<CursorPositionReport> NextPositionReport();
  void Clear();

 private:
  void Decode(bool timedOut);
  void PushByte(unsigned char byte);
  // Keeps `sequence`, a complete escape sequence that is no key, if it is
  // a cursor position report.
  void KeepPositionReport(std::string_view sequence);

  DeleteByte deleteByte_;
  CharacterSet characterSet_;
  std::vector<KeyString> keyStrings_;
  KeyStringTable keyTable_;
  // Only bytes of a sequence or character still unfinished wait here;
  // everything complete is decoded at once.
  std::string pending_;
  // The rest of an over-long sequence is being skipped.
  bool skipping_ = false;
  std::deque<KeyEvent> events_;
  std::deque<CursorPositionReport> positionReports_;
};

}  // namespace netmeridian
