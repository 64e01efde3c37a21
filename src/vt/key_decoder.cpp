/*
 * Feed gathers bytes in pending_, and Decode walks them from the front. At each position it first
 * skips the tail of an over-long sequence, then tries the terminal's own key strings, then escape
 * sequences, typed characters and single bytes. Decoded keys queue in events_ and cursor reports
 * in positionReports_, both taken out oldest first. An unfinished tail stays in pending_ until a
 * later Feed completes it or TimeoutExpired settles it.
 */
#include "vt/key_decoder.h"

#include <utility>

#include "vt/cp437.h"
#include "vt/input_sequences.h"

namespace netmeridian {
namespace {

constexpr unsigned char kCtrlC = 3;

// Reports nobody takes (a terminal that sends them unasked) cannot fill
// memory.
constexpr std::size_t kKeptPositionReports = 8;

bool IsParameterOrIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x3F; }
bool IsFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

KeyDecoder::KeyDecoder(DeleteByte deleteByte, bool utf8)
    : deleteByte_(deleteByte), characterSet_(utf8 ? Utf8CharacterSet() : AsciiCharacterSet()) {}

void KeyDecoder::UseCharacterSet(const CharacterSet& set) { characterSet_ = set; }

// The table is rebuilt from the whole list gathered so far, so a second call adds to the earlier
// strings and the longest-first order holds across both.
void KeyDecoder::AddKeyStrings(const std::vector<KeyString>& keys) {
  keyStrings_.insert(keyStrings_.end(), keys.begin(), keys.end());
  keyTable_ = KeyStringTable(keyStrings_);
}

void KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  Decode(false);
}

void KeyDecoder::TimeoutExpired() { Decode(true); }

// skipping_ counts too: pending_ can be empty while the tail of an over-long sequence is still
// due, and without a timeout the next digit or letter typed would be swallowed as that tail.
bool KeyDecoder::HasPartialSequence() const { return !pending_.empty() || skipping_; }

std::optional<KeyEvent> KeyDecoder::Next() {
  if (events_.empty()) return std::nullopt;
  KeyEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

std::optional<CursorPositionReport> KeyDecoder::NextPositionReport() {
  if (positionReports_.empty()) return std::nullopt;
  const CursorPositionReport report = positionReports_.front();
  positionReports_.pop_front();
  return report;
}

void KeyDecoder::Clear() {
  pending_.clear();
  events_.clear();
  positionReports_.clear();
  skipping_ = false;
}

void KeyDecoder::Decode(bool timedOut) {
  std::size_t position = 0;
  // Telnet ends a line with CR LF or CR NUL; arriving in one read, the two
  // bytes are one Enter, so that the second cannot answer the next prompt.
  bool afterReturn = false;
  while (position < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(position);
    const auto byte = static_cast<unsigned char>(rest[0]);
    // The flag lasts for one byte, and being local it ends with the call: in CR LF LF the second
    // LF is decoded as usual, as is an LF that opens the next Feed.
    const bool wasAfterReturn = std::exchange(afterReturn, false);
    if (wasAfterReturn && (byte == '\n' || byte == 0)) {
      ++position;
      continue;
    }
    if (skipping_) {
      // The tail of an over-long sequence: up to and with its final byte.
      if (IsParameterOrIntermediate(byte)) {
        ++position;
        continue;
      }
      // A byte that cannot belong to the tail, such as a control byte or a new ESC, ends the
      // skipping unconsumed and is decoded below.
      skipping_ = false;
      if (IsFinalByte(byte)) {
        ++position;
        continue;
      }
    }
    if (!keyTable_.Empty()) {
      const KeyStringTable::Match match = keyTable_.Find(rest, timedOut);
      if (match.status == KeyStringTable::Match::Status::kIncomplete) break;
      if (match.status == KeyStringTable::Match::Status::kDone) {
        events_.push_back(KeyEvent{KeyEvent::Kind::kKey, match.key});
        position += match.length;
        continue;
      }
    }
    if (byte == kEsc) {
      const EscapeParse sequence =
          ParseEscapeSequence(rest, characterSet_.input == CharacterSet::Input::kUtf8);
      if (sequence.status == EscapeParse::Status::kIncomplete) break;
      if (sequence.key) {
        events_.push_back(KeyEvent{KeyEvent::Kind::kKey, *sequence.key});
      } else {
        KeepPositionReport(rest.substr(0, sequence.length));
      }
      skipping_ = sequence.skipRest;
      position += sequence.length;
    } else if (byte >= 0x80) {
      const TypedCharacter character = ReadTypedCharacter(characterSet_, rest);
      if (character.status == TypedCharacter::Status::kIncomplete) break;
      // A character without a code gives no event, but its bytes are still used up.
      if (character.code) {
        events_.push_back(
            KeyEvent{KeyEvent::Kind::kKey, keys::Ordinary(static_cast<char>(*character.code))});
      }
      position += character.length;
    } else {
      PushByte(byte);
      afterReturn = byte == '\r';
      ++position;
    }
  }
  // `rest` is a view into pending_, so nothing is erased inside the loop. After a break the
  // unfinished tail moves to the front, and the next call reads it again from its first byte.
  pending_.erase(0, position);

  if (timedOut) {
    // Nothing more came: a lone ESC was the Escape key; any other unfinished
    // sequence or character cannot be completed and is dropped.
    if (pending_.size() == 1 && static_cast<unsigned char>(pending_[0]) == kEsc) {
      events_.push_back(KeyEvent{KeyEvent::Kind::kKey, keys::Ordinary(keys::kEscape)});
    }
    pending_.clear();
    skipping_ = false;
  }
}

void KeyDecoder::KeepPositionReport(std::string_view sequence) {
  const std::optional<CursorPositionReport> report = FindCursorPositionReport(sequence);
  // The report must span the whole sequence; one found only in part of it does not count.
  if (!report || report->start != 0 || report->length != sequence.size()) return;
  // With eight reports waiting, the oldest makes room for the new one.
  if (positionReports_.size() == kKeptPositionReports) positionReports_.pop_front();
  positionReports_.push_back(*report);
}

void KeyDecoder::PushByte(unsigned char byte) {
  if (byte == kCtrlC) {
    events_.push_back(KeyEvent{KeyEvent::Kind::kBreak, {}});
    return;
  }
  // A lone code 0 would read as the start of an extended key.
  if (byte == 0) return;
  std::string key = keys::Ordinary(static_cast<char>(byte));
  // Byte 127 becomes the extended Delete key only under kDelete; byte 8 is Backspace under either
  // setting.
  if (byte == 127 && deleteByte_ == DeleteByte::kDelete) {
    key = keys::Extended(keys::kScanDelete);
  } else if (byte == 8 || byte == 127) {
    key = keys::Ordinary(keys::kBackspace);
  }
  events_.push_back(KeyEvent{KeyEvent::Kind::kKey, std::move(key)});
}

}  // namespace netmeridian
