#include "terminal/key_decoder.h"

#include <utility>

#include "terminal/cp437.h"
#include "terminal/input_sequences.h"
#include "terminal/utf8_reader.h"

namespace netmeridian {
namespace {

constexpr unsigned char kCtrlC = 3;

bool IsParameterOrIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x3F; }
bool IsFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

KeyDecoder::KeyDecoder(DeleteByte deleteByte, bool utf8) : deleteByte_(deleteByte), utf8_(utf8) {}

void KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  Decode(false);
}

void KeyDecoder::TimeoutExpired() { Decode(true); }

bool KeyDecoder::HasPartialSequence() const { return !pending_.empty() || skipping_; }

std::optional<KeyEvent> KeyDecoder::Next() {
  if (events_.empty()) return std::nullopt;
  KeyEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

void KeyDecoder::Clear() {
  pending_.clear();
  events_.clear();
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
      skipping_ = false;
      if (IsFinalByte(byte)) {
        ++position;
        continue;
      }
    }
    if (byte == kEsc) {
      const EscapeParse sequence = ParseEscapeSequence(rest, utf8_);
      if (sequence.status == EscapeParse::Status::kIncomplete) break;
      if (sequence.key) events_.push_back(KeyEvent{KeyEvent::Kind::kKey, *sequence.key});
      skipping_ = sequence.skipRest;
      position += sequence.length;
    } else if (byte >= 0x80 && utf8_) {
      const Utf8Read character = ReadUtf8Character(rest);
      if (character.status == Utf8Read::Status::kIncomplete) break;
      if (character.status == Utf8Read::Status::kValid) PushTyped(character.codePoint);
      position += character.length;
    } else {
      PushByte(byte);
      afterReturn = byte == '\r';
      ++position;
    }
  }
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

void KeyDecoder::PushByte(unsigned char byte) {
  if (byte == kCtrlC) {
    events_.push_back(KeyEvent{KeyEvent::Kind::kBreak, {}});
    return;
  }
  // A lone code 0 would read as the start of an extended key.
  if (byte == 0) return;
  std::string key = keys::Ordinary(static_cast<char>(byte));
  if (byte == 127 && deleteByte_ == DeleteByte::kDelete) {
    key = keys::Extended(keys::kScanDelete);
  } else if (byte == 8 || byte == 127) {
    key = keys::Ordinary(keys::kBackspace);
  }
  events_.push_back(KeyEvent{KeyEvent::Kind::kKey, std::move(key)});
}

void KeyDecoder::PushTyped(char32_t codePoint) {
  const std::optional<unsigned char> code = cp437::FromUnicode(codePoint);
  // A glyph of the control range (a typed ☺ or ◘) would act as the control
  // key of that code, Backspace or Enter; such characters are dropped too.
  if (!code || *code < 32 || *code == 127) return;
  events_.push_back(KeyEvent{KeyEvent::Kind::kKey, keys::Ordinary(static_cast<char>(*code))});
}

}  // namespace netmeridian
