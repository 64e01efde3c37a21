#pragma once

#include <string>
#include <string_view>

namespace netmeridian {

// A caller whose terminal works in code page 437, as BBS terminals do. The
// console behind it talks UTF-8; this turns its output into the code page's
// bytes and the caller's bytes into UTF-8, so that box lines and accented
// letters arrive as the caller's terminal shows them.
class Cp437Wire {
 public:
  // ASCII, escape sequences included, goes through unchanged; a character
  // of the code page its byte; a glyph of the code page's first 32 codes
  // (which would be control bytes on the wire) and a character the code
  // page lacks an ASCII stand-in. A character split across calls is joined.
  std::string ToWire(std::string_view utf8);
  // Bytes 128 to 255 as the UTF-8 of their glyphs; the rest unchanged, so
  // control keys and escape sequences stay as they were.
  static std::string FromWire(std::string_view bytes);

 private:
  std::string pending_;
};

}  // namespace netmeridian
