#include "terminal/character_set_loader.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "vt/cp437.h"

namespace netmeridian {
namespace {

// "utf8", "UTF-8" and "utf_8" alike.
std::string Folded(const std::string& name) {
  std::string folded;
  for (const char c : name) {
    if (c == '-' || c == '_') continue;
    folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return folded;
}

class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(::iconv_open(to, from)) {}
  ~Converter() {
    if (Valid()) ::iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  enum class Result { kDone, kIncomplete, kInvalid };
  // Converts the whole of `input` from the initial state, with the shift
  // back to it that a stateful set needs at the end.
  Result Convert(std::string_view input, std::string& output) {
    ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    output.clear();
    char buffer[64];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    if (::iconv(handle_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
      return errno == EINVAL ? Result::kIncomplete : Result::kInvalid;
    }
    if (::iconv(handle_, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
      return Result::kInvalid;
    }
    output.assign(buffer, static_cast<std::size_t>(out - buffer));
    return Result::kDone;
  }

 private:
  iconv_t handle_;
};

char32_t LittleEndianCodePoint(const std::string& bytes) {
  char32_t value = 0;
  for (int index = 3; index >= 0; --index) {
    value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(index)]);
  }
  return value;
}

// How long a character that starts with `lead` is in a multi-byte set:
// the first length at which the lead with typical following bytes (those
// of EUC and Big5, Shift JIS, GB18030) converts; 0 when none does.
std::uint8_t CharacterLength(Converter& converter, int lead) {
  const std::string start(1, static_cast<char>(lead));
  std::string wide;
  if (converter.Convert(start, wide) == Converter::Result::kDone) return 1;
  const std::string tails[] = {"\xa1", "\xa1\xa1",     "\xa1\xa1\xa1", "\x81",
                               "\x40", "\x30\x81\x30", "\x80",         "\x80\x80"};
  std::uint8_t shortest = 0;
  for (const std::string& tail : tails) {
    if (converter.Convert(start + tail, wide) != Converter::Result::kDone) continue;
    const auto length = static_cast<std::uint8_t>(1 + tail.size());
    if (shortest == 0 || length < shortest) shortest = length;
  }
  return shortest;
}

// The first of printable ASCII, ESC, CR and LF that the set does not send
// as that one byte, as a reader names it; empty when the set keeps them all.
std::string FirstChangedAsciiByte(Converter& toSet) {
  std::string kept = "\x1b\r\n";
  for (char c = ' '; c <= '~'; ++c) kept += c;
  for (const char c : kept) {
    std::string bytes;
    const std::string_view one(&c, 1);
    if (toSet.Convert(one, bytes) == Converter::Result::kDone && bytes == one) continue;
    if (c == '\x1b') return "ESC";
    if (c == '\r') return "CR";
    if (c == '\n') return "LF";
    return std::string("\"") + c + "\"";
  }
  return {};
}

}  // namespace

std::string CodesetOfLocaleName(std::string_view localeName) {
  // UTF-8 in any spelling anywhere in the name, or alone (macOS sends
  // LC_CTYPE=UTF-8 over SSH), is UTF-8, as terminal multiplexers take it.
  if (Folded(std::string(localeName)).find("UTF8") != std::string::npos) return "UTF-8";
  const std::size_t dot = localeName.find('.');
  if (dot == std::string_view::npos) return "ANSI_X3.4-1968";
  std::string_view codeset = localeName.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  if (codeset.empty()) return "ANSI_X3.4-1968";
  return std::string(codeset);
}

std::optional<CharacterSet> LoadCharacterSet(const std::string& codeset, std::string* problem) {
  const auto refuse = [problem](std::string why) -> std::optional<CharacterSet> {
    if (problem != nullptr) *problem = std::move(why);
    return std::nullopt;
  };
  const std::string folded = Folded(codeset);
  if (folded == "UTF8") return Utf8CharacterSet();
  if (folded == "ANSIX3.41968" || folded == "ASCII" || folded == "USASCII") {
    return AsciiCharacterSet();
  }
  Converter toSet(codeset.c_str(), "UTF-8");
  Converter fromSet("UTF-32LE", codeset.c_str());
  if (!toSet.Valid() || !fromSet.Valid()) return refuse("is no character set that iconv can convert to");
  if (const std::string changed = FirstChangedAsciiByte(toSet); !changed.empty()) {
    return refuse("does not send " + changed +
                  " as its ASCII byte; the screen needs printable ASCII, ESC, CR and LF unchanged");
  }

  CharacterSet set;
  set.name = codeset;
  set.input = CharacterSet::Input::kSingleByte;
  std::array<std::string, 256> encoded;
  for (int code = 1; code < 256; ++code) {
    std::string bytes;
    if (toSet.Convert(cp437::ToUtf8(static_cast<unsigned char>(code)), bytes) ==
        Converter::Result::kDone) {
      encoded[static_cast<std::size_t>(code)] = bytes;
    }
  }

  // Typed bytes: in a set of single bytes each byte of 128 or more is a
  // character of its own; a set where such a byte only begins one is read
  // by the byte strings of the glyphs instead.
  for (int byte = 128; byte < 256; ++byte) {
    const char single = static_cast<char>(byte);
    std::string wide;
    switch (fromSet.Convert(std::string_view(&single, 1), wide)) {
      case Converter::Result::kIncomplete:
        set.input = CharacterSet::Input::kSequences;
        break;
      case Converter::Result::kInvalid:
        break;
      case Converter::Result::kDone:
        if (wide.size() == 4) {
          const std::optional<unsigned char> code = cp437::FromUnicode(LittleEndianCodePoint(wide));
          if (code) set.highBytes[static_cast<std::size_t>(byte - 128)] = *code;
        }
        break;
    }
  }
  if (set.input == CharacterSet::Input::kSequences) {
    set.highBytes = {};
    for (int byte = 128; byte < 256; ++byte) {
      set.characterLengths[static_cast<std::size_t>(byte - 128)] = CharacterLength(fromSet, byte);
    }
    for (int code = 128; code < 256; ++code) {
      const std::string& bytes = encoded[static_cast<std::size_t>(code)];
      if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) >= 0x80) {
        set.sequences.emplace_back(bytes, static_cast<std::uint8_t>(code));
      }
    }
    std::sort(set.sequences.begin(), set.sequences.end());
  }
  SetGlyphs(set, encoded);
  return set;
}

}  // namespace netmeridian
