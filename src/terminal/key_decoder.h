#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "shell/console.h"
#include "terminal/character_set.h"
#include "terminal/key_strings.h"

namespace netmeridian {

// Turns the bytes a terminal sends into the keys the program reads: an
// ordinary key is one code page 437 character, an extended key is code 0
// and the PC scan code; Ctrl+C is the Break request. No I/O: the caller
// feeds the bytes it read and says when the escape timeout has passed.
class KeyDecoder {
 public:
  // `eraseCharacter` is the terminal's VERASE (usually 127): that byte is
  // the Backspace key (code 8) and the other of 8 and 127 gives 127. Any
  // value but 8 counts as 127.
  // `utf8`: typed characters are UTF-8, else plain ASCII (until
  // UseCharacterSet names another set).
  explicit KeyDecoder(unsigned char eraseCharacter = 127, bool utf8 = true);

  // Typed characters are read in `set` and become their code page 437
  // codes; a character the code page lacks is no key.
  void UseCharacterSet(const CharacterSet& set);
  // The terminal's own key strings, matched before the built-in sequences.
  void AddKeyStrings(const std::vector<KeyString>& keys);

  void Feed(std::string_view bytes);
  // No byte came for the escape timeout: a lone Escape becomes the Escape
  // key, an incomplete sequence is dropped.
  void TimeoutExpired();
  // True while bytes wait that may still become a sequence; the caller then
  // waits at most the escape timeout for more.
  bool HasPartialSequence() const;

  // The next decoded event, in typing order.
  std::optional<KeyEvent> Next();
  void Clear();

 private:
  void Decode(bool timedOut);
  void PushByte(unsigned char byte);

  unsigned char eraseCharacter_;
  CharacterSet characterSet_;
  std::vector<KeyString> keyStrings_;
  KeyStringTable keyTable_;
  // Only bytes of a sequence or character still unfinished wait here;
  // everything complete is decoded at once.
  std::string pending_;
  // The rest of an over-long sequence is being skipped.
  bool skipping_ = false;
  std::deque<KeyEvent> events_;
};

}  // namespace netmeridian
