#include "vt/input_sequences.h"

#include <algorithm>
#include <vector>

#include "shell/console.h"
#include "vt/utf8_reader.h"

namespace netmeridian {
namespace {

// The PC's scan code of Shift+Tab.
constexpr unsigned char kScanShiftTab = 15;

bool IsParameterByte(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediateByte(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

EscapeParse Incomplete() { return {EscapeParse::Status::kIncomplete, 0, {}, false}; }
EscapeParse Swallowed(std::size_t length) {
  return {EscapeParse::Status::kDone, length, {}, false};
}
EscapeParse Key(std::size_t length, std::optional<unsigned char> scanCode) {
  if (!scanCode) return Swallowed(length);
  return {EscapeParse::Status::kDone, length, keys::Extended(*scanCode), false};
}
EscapeParse Overlong() {
  return {EscapeParse::Status::kDone, kMaxSequenceLength, {}, true};
}

// "ESC [ n ~" and rxvt's "n ^" (Ctrl), "n $" (Shift) and "n @" (Ctrl+Shift).
// 1/4 are Home/End on VT220-style terminals and screen, 7/8 on rxvt.
std::optional<unsigned char> TildeKey(int number) {
  switch (number) {
    case 1: case 7: return keys::kScanHome;
    case 2: return keys::kScanInsert;
    case 3: return keys::kScanDelete;
    case 4: case 8: return keys::kScanEnd;
    case 5: return keys::kScanPageUp;
    case 6: return keys::kScanPageDown;
    case 11: case 12: case 13: case 14: case 15:
      return static_cast<unsigned char>(keys::kScanF1 + number - 11);
    case 17: case 18: case 19: case 20: case 21:  // 16 is skipped by design
      return static_cast<unsigned char>(keys::kScanF1 + 5 + number - 17);
    default: return std::nullopt;  // F11 and up, paste markers, others
  }
}

std::optional<unsigned char> ArrowKey(unsigned char finalByte) {
  switch (finalByte) {
    case 'A': case 'a': return keys::kScanUp;
    case 'B': case 'b': return keys::kScanDown;
    case 'C': case 'c': return keys::kScanRight;
    case 'D': case 'd': return keys::kScanLeft;
    default: return std::nullopt;
  }
}

// The numbers of a parameter text such as "1;5"; an empty field is 0.
// Sub-parameters after ':' are not keys' business and are ignored.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers;
  if (parameters.empty()) return numbers;
  int value = 0;
  bool inSubParameter = false;
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(value);
      value = 0;
      inSubParameter = false;
    } else if (c == ':') {
      inSubParameter = true;
    } else if (c >= '0' && c <= '9' && !inSubParameter) {
      value = std::min(value * 10 + (c - '0'), 100000);
    }
  }
  numbers.push_back(value);
  return numbers;
}

// A complete CSI sequence: parameters, intermediates and the final byte.
std::optional<unsigned char> CsiKey(std::string_view parameters, bool hasIntermediates,
                                    unsigned char finalByte) {
  // Private prefixes mark reports and mouse events (ESC [ < ... M), never keys.
  if (hasIntermediates || (!parameters.empty() && parameters[0] >= '<')) {
    return std::nullopt;
  }
  const std::vector<int> numbers = Numbers(parameters);
  const int first = numbers.empty() ? 0 : numbers[0];
  // xterm sends modified keys as "1;m" before the final: first is 1 or absent.
  const bool plainOrModified = numbers.empty() || (first == 1 && numbers.size() <= 2);
  switch (finalByte) {
    case 'A': case 'B': case 'C': case 'D':
      return ArrowKey(finalByte);
    case 'a': case 'b': case 'c': case 'd':  // rxvt Shift+arrows
      return numbers.empty() ? ArrowKey(finalByte) : std::nullopt;
    case 'H': return plainOrModified ? std::optional(keys::kScanHome) : std::nullopt;
    case 'F': return plainOrModified ? std::optional(keys::kScanEnd) : std::nullopt;
    // The ANSI-BBS clients (SyncTERM and its kin) send End, Page Up, Page
    // Down and Insert as bare CSI K, V, U and @; st sends Delete as a bare
    // CSI P while the keypad is not in transmit mode, so only the modified
    // form of P is F1.
    case 'K': return numbers.empty() ? std::optional(keys::kScanEnd) : std::nullopt;
    case 'V': return numbers.empty() ? std::optional(keys::kScanPageUp) : std::nullopt;
    case 'U': return numbers.empty() ? std::optional(keys::kScanPageDown) : std::nullopt;
    case 'P':
      if (numbers.empty()) return keys::kScanDelete;
      return plainOrModified ? std::optional(keys::kScanF1) : std::nullopt;
    case 'Q': case 'S':
      if (!plainOrModified) return std::nullopt;
      return static_cast<unsigned char>(keys::kScanF1 + (finalByte == 'S' ? 3 : finalByte - 'P'));
    case 'R':
      // A cursor position report is "row;column R"; only a modifier form
      // "1;m" with m a modifier (2 to 16) or a bare "R" is taken as F3.
      if (numbers.empty() || (numbers.size() == 2 && first == 1 && numbers[1] >= 2 &&
                              numbers[1] <= 16)) {
        return static_cast<unsigned char>(keys::kScanF1 + 2);
      }
      return std::nullopt;
    case 'Z': return plainOrModified ? std::optional(kScanShiftTab) : std::nullopt;
    case '@':
      return numbers.empty() ? std::optional(keys::kScanInsert) : TildeKey(first);
    case '~': case '^': case '$':
      return numbers.empty() ? std::nullopt : TildeKey(first);
    // st's Insert without keypad transmit mode: "set insert mode", as the
    // terminal itself would take it.
    case 'h': return numbers.size() == 1 && first == 4 ? std::optional(keys::kScanInsert)
                                                       : std::nullopt;
    default: return std::nullopt;  // focus events, keypad centre, others
  }
}

EscapeParse ParseCsi(std::string_view bytes) {
  if (bytes.size() < 3) return Incomplete();
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (at(2) == '[') {  // Linux console F1 to F5: ESC [ [ A to E
    if (bytes.size() < 4) return Incomplete();
    if (at(3) >= 'A' && at(3) <= 'E') {
      return Key(4, static_cast<unsigned char>(keys::kScanF1 + at(3) - 'A'));
    }
    return IsFinalByte(at(3)) ? Swallowed(4) : Swallowed(3);
  }
  if (at(2) == 'M') {  // X10 mouse report: three raw bytes follow
    return bytes.size() < 6 ? Incomplete() : Swallowed(6);
  }
  bool hasIntermediates = false;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    if (i >= kMaxSequenceLength) return Overlong();
    const unsigned char c = at(i);
    if (IsParameterByte(c)) {
      if (hasIntermediates) return Swallowed(i);  // parameters after intermediates
      continue;
    }
    // rxvt ends Shift+key sequences with '$', which is an intermediate byte
    // in the standard; right after plain parameters it is taken as the end.
    const bool rxvtShift = c == '$' && !hasIntermediates && i > 2 && at(2) < '<';
    if (IsIntermediateByte(c) && !rxvtShift) {
      hasIntermediates = true;
      continue;
    }
    if (IsFinalByte(c) || rxvtShift) {
      return Key(i + 1, CsiKey(bytes.substr(2, i - 2), hasIntermediates, c));
    }
    return Swallowed(i);  // broken: the byte at i is decoded afresh
  }
  return bytes.size() >= kMaxSequenceLength ? Overlong() : Incomplete();
}

EscapeParse ParseSs3(std::string_view bytes) {
  // ESC O, optionally a modifier ("ESC O 5 A", "ESC O 1;2 P"), a final byte.
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    if (i >= kMaxSequenceLength) return Overlong();
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (IsParameterByte(c)) continue;
    if (!IsFinalByte(c)) return Swallowed(i);
    switch (c) {
      case 'A': case 'B': case 'C': case 'D':
      case 'a': case 'b': case 'c': case 'd':  // rxvt Ctrl+arrows
        return Key(i + 1, ArrowKey(c));
      case 'H': return Key(i + 1, keys::kScanHome);
      case 'F': return Key(i + 1, keys::kScanEnd);
      case 'P': case 'Q': case 'R': case 'S':
        return Key(i + 1, static_cast<unsigned char>(keys::kScanF1 + c - 'P'));
      default: return Swallowed(i + 1);  // application keypad: M, j to y, ...
    }
  }
  return bytes.size() >= kMaxSequenceLength ? Overlong() : Incomplete();
}

// The PC keyboard's scan code for Alt with this key, for the keys that have
// one: the letters and the top row's digits, '-' and '='.
std::optional<unsigned char> AltScanCode(unsigned char c) {
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr unsigned char kRowStarts[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  for (int row = 0; row < 3; ++row) {
    const auto column = kRows[row].find(static_cast<char>(c));
    if (column != std::string_view::npos) {
      return static_cast<unsigned char>(kRowStarts[row] + column);
    }
  }
  if (c >= '1' && c <= '9') return static_cast<unsigned char>(120 + c - '1');
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return std::nullopt;
}

}  // namespace

EscapeParse ParseEscapeSequence(std::string_view bytes, bool utf8) {
  if (bytes.size() < 2) return Incomplete();
  const auto second = static_cast<unsigned char>(bytes[1]);
  if (second == '[') return ParseCsi(bytes);
  if (second == 'O') return ParseSs3(bytes);
  // ESC ESC: the first is the Escape key; the second may start a sequence.
  if (second == kEsc) return {EscapeParse::Status::kDone, 1, keys::Ordinary(keys::kEscape), false};
  // ESC and a key in one burst is how terminals send Alt+key. Typing the key
  // into a field, or taking it as Escape (which abandons the field's
  // changes), would both surprise; the PC gives Alt+letter as an extended
  // key that no field accepts, so that is what this gives. Alt with a key the
  // PC has no such code for is swallowed, and Alt with a control key is the
  // control key (the Alt is dropped, as every modifier is).
  if (second >= 0x20 && second <= 0x7E) return Key(2, AltScanCode(second));
  if (second >= 0x80) {
    if (!utf8) return Swallowed(2);
    const Utf8Read character = ReadUtf8Character(bytes.substr(1));
    if (character.status == Utf8Read::Status::kIncomplete) return Incomplete();
    if (character.status == Utf8Read::Status::kValid) return Swallowed(1 + character.length);
  }
  return Swallowed(1);
}

std::optional<CursorPositionReport> FindCursorPositionReport(std::string_view bytes) {
  for (std::size_t start = bytes.find(static_cast<char>(kEsc)); start != std::string_view::npos;
       start = bytes.find(static_cast<char>(kEsc), start + 1)) {
    std::size_t at = start + 1;
    if (at >= bytes.size() || bytes[at] != '[') continue;
    int numbers[2] = {0, 0};
    int digits[2] = {0, 0};
    int field = 0;
    for (++at; at < bytes.size(); ++at) {
      const char c = bytes[at];
      if (c >= '0' && c <= '9' && digits[field] < 6) {
        numbers[field] = numbers[field] * 10 + (c - '0');
        ++digits[field];
      } else if (c == ';' && field == 0) {
        field = 1;
      } else {
        break;
      }
    }
    if (at >= bytes.size() || bytes[at] != 'R' || field != 1 || digits[0] == 0 ||
        digits[1] == 0) {
      continue;
    }
    if (numbers[0] == 1 && numbers[1] >= 2 && numbers[1] <= 16) continue;  // modified F3
    return CursorPositionReport{start, at + 1 - start, numbers[0], numbers[1]};
  }
  return std::nullopt;
}

std::optional<PrinterStatusReport> FindPrinterStatusReport(std::string_view bytes) {
  for (std::size_t start = bytes.find("\x1b[?"); start != std::string_view::npos;
       start = bytes.find("\x1b[?", start + 1)) {
    std::size_t at = start + 3;
    int code = 0;
    int digits = 0;
    for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && digits < 3; ++at, ++digits) {
      code = code * 10 + (bytes[at] - '0');
    }
    if (digits == 0 || at >= bytes.size() || bytes[at] != 'n') continue;
    return PrinterStatusReport{start, at + 1 - start, code};
  }
  return std::nullopt;
}

}  // namespace netmeridian
