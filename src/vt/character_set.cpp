/*
 * Builds the glyph table that turns code page 437 codes into terminal bytes, and reads typed bytes
 * of 128 or more back into those codes. The two set builders prepare encoded glyphs and pass them
 * through SetGlyphs, which replaces missing ones and those holding a control. ReadTypedCharacter
 * keeps no state between calls: an unfinished character is reported with length 0, and the caller
 * tries again once more bytes have arrived.
 */
#include "vt/character_set.h"

#include <algorithm>

#include "vt/cp437.h"
#include "vt/utf8_reader.h"

namespace netmeridian {
namespace {

std::string StandIn(int code) {
  const char standIn = cp437::ToAscii(static_cast<unsigned char>(code));
  if (HoldsControl(std::string_view(&standIn, 1), false)) return "?";
  return std::string(1, standIn);
}

// Codes below 32 and 127 are Ctrl keys and Delete, not characters to type.
std::optional<std::uint8_t> Typable(std::optional<unsigned char> code) {
  if (!code || *code < 32 || *code == 127) return std::nullopt;
  return *code;
}

}  // namespace

bool HoldsControl(std::string_view bytes, bool utf8) {
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    const auto byte = static_cast<unsigned char>(bytes[index]);
    if (byte < 0x20 || byte == 0x7f) return true;
    // U+0080 to U+009F are encoded as C2 80 to C2 9F, so the pair is tested. A byte of 80 to 9F
    // alone proves nothing: É is C3 89.
    if (utf8 && byte == 0xc2 && index + 1 < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[index + 1]);
      if (next >= 0x80 && next <= 0x9f) return true;
    }
  }
  return false;
}

void SetGlyphs(CharacterSet& set, const std::array<std::string, 256>& encoded) {
  // `input` must be set before this call, since it decides whether C1 pairs are rejected.
  const bool utf8 = set.input == CharacterSet::Input::kUtf8;
  for (int code = 0; code < 256; ++code) {
    const std::string& glyph = encoded[static_cast<std::size_t>(code)];
    // Code 0 is a blank on the PC.
    if (code == 0) {
      set.glyphs[0] = " ";
    } else if (glyph.empty() || HoldsControl(glyph, utf8)) {
      set.glyphs[static_cast<std::size_t>(code)] = StandIn(code);
    } else {
      set.glyphs[static_cast<std::size_t>(code)] = glyph;
    }
  }
}

CharacterSet Utf8CharacterSet() {
  CharacterSet set;
  set.name = "UTF-8";
  set.input = CharacterSet::Input::kUtf8;
  std::array<std::string, 256> encoded;
  for (int code = 0; code < 256; ++code) {
    encoded[static_cast<std::size_t>(code)] =
        std::string(cp437::ToUtf8(static_cast<unsigned char>(code)));
  }
  SetGlyphs(set, encoded);
  return set;
}

CharacterSet AsciiCharacterSet() {
  CharacterSet set;
  set.name = "ANSI_X3.4-1968";
  set.input = CharacterSet::Input::kSingleByte;
  std::array<std::string, 256> encoded;
  for (int code = 32; code < 127; ++code) {
    encoded[static_cast<std::size_t>(code)] = std::string(1, static_cast<char>(code));
  }
  SetGlyphs(set, encoded);
  return set;
}

TypedCharacter ReadTypedCharacter(const CharacterSet& set, std::string_view bytes) {
  using Status = TypedCharacter::Status;
  switch (set.input) {
    case CharacterSet::Input::kUtf8: {
      const Utf8Read character = ReadUtf8Character(bytes);
      if (character.status == Utf8Read::Status::kIncomplete) return {};
      if (character.status == Utf8Read::Status::kInvalid) {
        return {Status::kDone, character.length, std::nullopt};
      }
      return {Status::kDone, character.length, Typable(cp437::FromUnicode(character.codePoint))};
    }
    case CharacterSet::Input::kSingleByte: {
      // Byte 233 reads entry 105; a first byte below 128 would index outside the table.
      const std::uint8_t code = set.highBytes[static_cast<unsigned char>(bytes[0]) - 128];
      return {Status::kDone, 1,
              Typable(code == 0 ? std::nullopt : std::optional<unsigned char>(code))};
    }
    case CharacterSet::Input::kSequences: {
      // The whole character is taken, whether code page 437 has it or not,
      // so that its later bytes never start a character of their own.
      const std::size_t length = set.characterLengths[static_cast<unsigned char>(bytes[0]) - 128];
      // Only this byte is used up, so reading resumes at the next one.
      if (length == 0) return {Status::kDone, 1, std::nullopt};
      if (bytes.size() < length) return {};
      const std::string_view character = bytes.substr(0, length);
      // The search relies on `sequences` being sorted by bytes. It finds the first entry not below
      // the character, so equality is still checked.
      const auto found = std::lower_bound(
          set.sequences.begin(), set.sequences.end(), character,
          [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
      if (found == set.sequences.end() || found->first != character) {
        return {Status::kDone, length, std::nullopt};
      }
      return {Status::kDone, length, Typable(found->second)};
    }
  }
  // Using up one byte keeps the caller's loop moving.
  return {Status::kDone, 1, std::nullopt};
}

}  // namespace netmeridian
