#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace netmeridian {

// The caller's character set as plain data: what each code page 437 code
// sends to the screen, and how typed bytes become code page 437 codes. The
// POSIX side builds it once at start (through iconv for most sets); the
// renderer and the key decoder only look things up.
struct CharacterSet {
  enum class Input {
    kUtf8,        // UTF-8, mapped to code page 437
    kSingleByte,  // every byte of 128 or more is one character: `highBytes`
    kSequences,   // a multi-byte set: the byte strings of `sequences`
  };

  std::string name;
  // The bytes of each code's glyph: the glyph in this set where it has one,
  // else its ASCII stand-in. Never a byte below 0x20 or 127 (nor a C1
  // control in UTF-8), so no glyph can act on the terminal.
  std::array<std::string, 256> glyphs;
  Input input = Input::kUtf8;
  // kSingleByte: the code of each byte 128 to 255; 0 where code page 437
  // has no such character.
  std::array<std::uint8_t, 128> highBytes{};
  // kSequences: how many bytes a character that starts with each byte 128
  // to 255 has (0: no character starts so), and the encoded form of each
  // code that has one, sorted.
  std::array<std::uint8_t, 128> characterLengths{};
  std::vector<std::pair<std::string, std::uint8_t>> sequences;
};

CharacterSet Utf8CharacterSet();
// Plain ASCII: every glyph a stand-in; a byte of 128 or more is no key.
CharacterSet AsciiCharacterSet();

// Fills `glyphs` from `encoded` (a code's glyph in the set, empty where the
// set lacks it): the encoded glyph where it is safe to send, the ASCII
// stand-in otherwise.
void SetGlyphs(CharacterSet& set, const std::array<std::string, 256>& encoded);

// True when `bytes` could act on a terminal: a C0 control or DEL, or with
// `utf8` a C1 control (U+0080 to U+009F) as well.
bool HoldsControl(std::string_view bytes, bool utf8);

// One typed character read from the front of `bytes` (bytes[0] >= 0x80).
struct TypedCharacter {
  enum class Status {
    kIncomplete,  // may become a character: wait for more bytes
    kDone,        // `length` bytes are used up
  };
  Status status = Status::kIncomplete;
  std::size_t length = 0;
  // Its code page 437 code; empty for a character the code page lacks, a
  // broken byte run, or a glyph of the control range (a typed ☺ would act
  // as Ctrl+A).
  std::optional<std::uint8_t> code;
};
TypedCharacter ReadTypedCharacter(const CharacterSet& set, std::string_view bytes);

}  // namespace netmeridian
