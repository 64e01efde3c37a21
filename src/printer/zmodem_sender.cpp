#include "printer/zmodem_sender.h"

#include <array>
#include <cstdio>
#include <utility>

namespace netmeridian {

namespace {

// The bytes that frame the protocol.
constexpr unsigned char kPad = '*';
constexpr unsigned char kDle = 0x18;  // ZDLE, which is CAN as well
constexpr unsigned char kBinary16 = 'A';
constexpr unsigned char kHex = 'B';
constexpr unsigned char kBinary32 = 'C';
// ZDLE and these stand for DEL and 0xFF.
constexpr unsigned char kRubout0 = 'l';
constexpr unsigned char kRubout1 = 'm';


// How a data subpacket ends.
constexpr char kEndFrame = 'h';        // ZCRCE: the frame ends, no answer wanted
constexpr char kGoOn = 'i';            // ZCRCG: more data follows, no answer wanted
constexpr char kWaitForAnswer = 'k';   // ZCRCW: the receiver answers ZACK

// The receiver's capabilities (ZRINIT's ZF0).
constexpr std::uint8_t kCanFullDuplex = 0x01;
constexpr std::uint8_t kCanOverlapIo = 0x02;
constexpr std::uint8_t kCanCrc32 = 0x20;
// ZFILE's ZF0: a binary file, byte for byte.
constexpr std::uint8_t kBinaryFile = 1;

// Five CAN in a row cancel a session; eight go out, and as many
// backspaces to wipe them from a screen.
constexpr int kCancelCount = 5;
constexpr std::string_view kCancel = "\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b";

constexpr std::size_t kSubpacketSize = 1024;
// How much data one TakeOutput produces while streaming, so that an
// answer of the receiver (ZRPOS) is looked at between the pieces.
constexpr std::size_t kDataPerOutput = 8 * kSubpacketSize;
constexpr int kErrorLimit = 32;
constexpr int kFinishAttempts = 3;

constexpr std::array<std::uint32_t, 256> MakeCrc32Table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t index = 0; index < 256; ++index) {
    std::uint32_t value = index;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? 0xedb88320u ^ (value >> 1) : value >> 1;
    table[index] = value;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrc32Table = MakeCrc32Table();

std::uint32_t UpdateCrc32(std::uint32_t crc, unsigned char byte) {
  return kCrc32Table[(crc ^ byte) & 0xff] ^ (crc >> 8);
}

std::uint16_t UpdateCrc16(std::uint16_t crc, unsigned char byte) {
  crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
  for (int bit = 0; bit < 8; ++bit) {
    crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

int HexValue(unsigned char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

void AppendHex(std::string& output, unsigned char byte) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  output += kDigits[byte >> 4];
  output += kDigits[byte & 0x0f];
}

// XON and XOFF (with or without parity) that a line may add: the protocol
// escapes its own, so any bare one is the line's.
bool IsFlowControl(unsigned char byte) {
  return byte == 0x11 || byte == 0x13 || byte == 0x91 || byte == 0x93;
}

}  // namespace

std::uint16_t ZmodemCrc16(std::string_view bytes, std::uint16_t crc) {
  for (const char byte : bytes) crc = UpdateCrc16(crc, static_cast<unsigned char>(byte));
  return crc;
}

std::uint32_t ZmodemCrc32(std::string_view bytes, std::uint32_t crc) {
  for (const char byte : bytes) crc = UpdateCrc32(crc, static_cast<unsigned char>(byte));
  return ~crc;
}

std::uint32_t ZmodemSender::Header::Position() const {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

ZmodemSender::ZmodemSender(std::string name, std::string_view file, std::int64_t modified,
                           Moment now, ZmodemTiming timing)
    : name_(std::move(name)), file_(file), modified_(modified), timing_(timing) {
  SendHexHeader(kZrqinit, 0);
  attemptsLeft_ = timing_.attempts - 1;
  deadline_ = now + timing_.answer;
}

std::string ZmodemSender::TakeOutput(Moment now) {
  if (state_ == State::kSending && !awaitingAck_) {
    const std::size_t size = file_.size();
    std::size_t produced = 0;
    while (produced < kDataPerOutput && !awaitingAck_ && state_ == State::kSending) {
      std::size_t length = std::min(kSubpacketSize, size - position_);
      if (windowSize_ > 0) {
        length = std::min<std::size_t>(length, windowStart_ + windowSize_ - position_);
      }
      const std::string_view data = file_.substr(position_, length);
      position_ += static_cast<std::uint32_t>(length);
      produced += length;
      if (position_ >= size) {
        SendSubpacket(data, kEndFrame);
        SendEndOfFile(now);
      } else if (windowSize_ > 0 && position_ >= windowStart_ + windowSize_) {
        SendSubpacket(data, kWaitForAnswer);
        awaitingAck_ = true;
        deadline_ = now + timing_.answer;
      } else {
        SendSubpacket(data, kGoOn);
      }
    }
  }
  return std::exchange(output_, {});
}

bool ZmodemSender::HasMoreToSend() const {
  return !output_.empty() || (state_ == State::kSending && !awaitingAck_);
}

void ZmodemSender::Receive(std::string_view bytes, Moment now) {
  for (const char byte : bytes) {
    if (state_ == State::kEnded) return;
    const auto code = static_cast<unsigned char>(byte);
    cancels_ = code == kDle ? cancels_ + 1 : 0;
    if (cancels_ >= kCancelCount) {
      if (outcome_ == Outcome::kUnderWay) outcome_ = Outcome::kCancelledByReceiver;
      state_ = State::kEnded;
      return;
    }
    ParseByte(code, now);
  }
}

void ZmodemSender::ParseByte(unsigned char byte, Moment now) {
  switch (parse_) {
    case Parse::kIdle:
      if ((byte & 0x7f) == kPad) parse_ = Parse::kPad;
      return;
    case Parse::kPad:
      if ((byte & 0x7f) == kPad) return;
      parse_ = byte == kDle ? Parse::kDle : Parse::kIdle;
      return;
    case Parse::kDle:
      collected_.clear();
      escapeNext_ = false;
      if (byte == kHex) {
        parse_ = Parse::kHex;
      } else if (byte == kBinary16 || byte == kBinary32) {
        binary32_ = byte == kBinary32;
        parse_ = Parse::kBinary;
      } else {
        parse_ = (byte & 0x7f) == kPad ? Parse::kPad : Parse::kIdle;
      }
      return;
    case Parse::kHex: {
      const int value = HexValue(byte & 0x7f);
      if (value < 0) {
        parse_ = (byte & 0x7f) == kPad ? Parse::kPad : Parse::kIdle;
        return;
      }
      collected_ += static_cast<char>(value);
      if (collected_.size() < 14) return;
      parse_ = Parse::kIdle;
      std::string header;
      for (std::size_t at = 0; at < 14; at += 2) {
        header += static_cast<char>(collected_[at] << 4 | collected_[at + 1]);
      }
      const auto high = static_cast<unsigned char>(header[5]);
      const auto low = static_cast<unsigned char>(header[6]);
      if (ZmodemCrc16(header.substr(0, 5)) != (high << 8 | low)) return;
      Header parsed{static_cast<unsigned char>(header[0]), {}};
      for (int at = 0; at < 4; ++at) parsed.bytes[at] = static_cast<std::uint8_t>(header[at + 1]);
      OnHeader(parsed, now);
      return;
    }
    case Parse::kBinary: {
      if (IsFlowControl(byte)) return;
      if (byte == kDle) {
        escapeNext_ = true;
        return;
      }
      if (escapeNext_) {
        escapeNext_ = false;
        if (byte == kRubout0) {
          byte = 0x7f;
        } else if (byte == kRubout1) {
          byte = 0xff;
        } else if ((byte & 0x60) == 0x40) {
          byte ^= 0x40;
        } else {
          parse_ = Parse::kIdle;
          return;
        }
      }
      collected_ += static_cast<char>(byte);
      const std::size_t length = binary32_ ? 9 : 7;
      if (collected_.size() < length) return;
      parse_ = Parse::kIdle;
      const std::string_view header(collected_);
      bool good = false;
      if (binary32_) {
        std::uint32_t sent = 0;
        for (int at = 3; at >= 0; --at) sent = sent << 8 | static_cast<unsigned char>(header[5 + at]);
        good = ZmodemCrc32(header.substr(0, 5)) == sent;
      } else {
        good = ZmodemCrc16(header.substr(0, 5)) ==
               (static_cast<unsigned char>(header[5]) << 8 | static_cast<unsigned char>(header[6]));
      }
      if (!good) return;
      Header parsed{static_cast<unsigned char>(header[0]), {}};
      for (int at = 0; at < 4; ++at) parsed.bytes[at] = static_cast<std::uint8_t>(header[at + 1]);
      OnHeader(parsed, now);
      return;
    }
  }
}

void ZmodemSender::OnHeader(const Header& header, Moment now) {
  answered_ = true;
  switch (header.type) {
    case kZrqinit:
      // Our own offer, echoed, or a second sender: nothing to answer.
      return;
    case kZchallenge:
      SendHexHeader(kZack, header.Position());
      return;
    case kZcan:
      if (outcome_ == Outcome::kUnderWay) outcome_ = Outcome::kCancelledByReceiver;
      state_ = State::kEnded;
      return;
    case kZabort:
    case kZferr:
      if (outcome_ == Outcome::kUnderWay) outcome_ = Outcome::kReceiverAborted;
      SendHexHeader(kZfin, 0);
      state_ = State::kEnded;
      return;
    default:
      break;
  }
  switch (state_) {
    case State::kOffered:
      if (header.type == kZrinit) {
        crc32_ = (header.bytes[3] & kCanCrc32) != 0;
        const std::uint32_t buffer = header.bytes[0] | header.bytes[1] << 8;
        const bool streams = (header.bytes[3] & (kCanFullDuplex | kCanOverlapIo)) ==
                             (kCanFullDuplex | kCanOverlapIo);
        // A receiver that cannot take data while it writes, and names no
        // buffer, still gets a window: a subpacket at a time.
        windowSize_ = buffer != 0 ? buffer : (streams ? 0 : kSubpacketSize);
        SendFileHeader(now);
      } else if (header.type == kZnak) {
        SendHexHeader(kZrqinit, 0);
      }
      return;
    case State::kFileOffered:
      switch (header.type) {
        case kZrinit:
          if (now - fileHeaderSent_ < timing_.secondAnswer) return;
          if (!Retry(now)) return Fail(Outcome::kNoAnswer);
          SendFileHeader(now);
          return;
        case kZnak:
          SendFileHeader(now);
          return;
        case kZrpos:
          StartDataAt(header.Position(), now, true);
          return;
        case kZskip:
          outcome_ = Outcome::kRefused;
          SendFinish(now);
          return;
        case kZcrc:
          SendHexHeader(kZcrc, ZmodemCrc32(file_));
          return;
        case kZfin:
          outcome_ = Outcome::kReceiverAborted;
          output_ += "OO";
          state_ = State::kEnded;
          return;
        default:
          return;
      }
    case State::kSending:
    case State::kAtEnd:
      switch (header.type) {
        case kZrpos:
          if (++errors_ > kErrorLimit) return Fail(Outcome::kTooManyErrors);
          StartDataAt(header.Position(), now, true);
          return;
        case kZack:
          if (awaitingAck_ && header.Position() == position_) {
            // The window is the receiver's: the next one has its attempts.
            awaitingAck_ = false;
            windowStart_ = position_;
            attemptsLeft_ = timing_.attempts - 1;
          }
          return;
        case kZrinit:
          // At the end, the receiver has the whole file; before it, a
          // late second answer to the offer.
          if (state_ == State::kAtEnd) {
            outcome_ = Outcome::kDelivered;
            SendFinish(now);
          }
          return;
        case kZnak:
          if (state_ == State::kAtEnd) SendEndOfFile(now);
          return;
        case kZskip:
          outcome_ = Outcome::kRefused;
          SendFinish(now);
          return;
        case kZfin:
          if (outcome_ == Outcome::kUnderWay) outcome_ = Outcome::kReceiverAborted;
          output_ += "OO";
          state_ = State::kEnded;
          return;
        default:
          return;
      }
    case State::kClosing:
      if (header.type == kZfin) {
        output_ += "OO";
        state_ = State::kEnded;
      } else if (header.type == kZnak || header.type == kZrinit) {
        // A receiver ready for the next file has not seen the ZFIN (one
        // that skipped a file drops what came meanwhile).
        if (!Retry(now)) {
          state_ = State::kEnded;
          return;
        }
        SendHexHeader(kZfin, 0);
      }
      return;
    case State::kEnded:
      return;
  }
}

void ZmodemSender::Tick(Moment now) {
  if (state_ == State::kEnded || now < deadline_) return;
  if (state_ == State::kSending && !awaitingAck_) return;
  if (!Retry(now)) {
    if (state_ == State::kClosing) {
      // The receiver has said what it had to say about the file; it just
      // does not close the session.
      state_ = State::kEnded;
      return;
    }
    return Fail(Outcome::kNoAnswer);
  }
  switch (state_) {
    case State::kOffered:
      SendHexHeader(kZrqinit, 0);
      return;
    case State::kFileOffered:
      SendFileHeader(now);
      return;
    case State::kSending:
      StartDataAt(windowStart_, now, false);
      return;
    case State::kAtEnd:
      SendEndOfFile(now);
      return;
    case State::kClosing:
      SendHexHeader(kZfin, 0);
      return;
    case State::kEnded:
      return;
  }
}

std::optional<ZmodemSender::Moment> ZmodemSender::Deadline() const {
  if (state_ == State::kEnded) return std::nullopt;
  return deadline_;
}

void ZmodemSender::Cancel() {
  if (state_ == State::kEnded) return;
  if (outcome_ == Outcome::kUnderWay) outcome_ = Outcome::kCancelledBySender;
  output_ += kCancel;
  state_ = State::kEnded;
}

bool ZmodemSender::Retry(Moment now) {
  if (attemptsLeft_ <= 0) return false;
  --attemptsLeft_;
  deadline_ = now + timing_.answer;
  return true;
}

void ZmodemSender::Fail(Outcome outcome) {
  outcome_ = outcome;
  // A receiver that has answered is told to stop as well.
  if (answered_) output_ += kCancel;
  state_ = State::kEnded;
}

void ZmodemSender::Escaped(unsigned char byte) {
  // Every control character, C0 and C1 (ZDLE among them), and DEL go
  // behind ZDLE; what stays bare is printable, or a high byte.
  if ((byte & 0x60) == 0) {
    output_ += static_cast<char>(kDle);
    output_ += static_cast<char>(byte ^ 0x40);
  } else if (byte == 0x7f) {
    output_ += static_cast<char>(kDle);
    output_ += static_cast<char>(kRubout0);
  } else {
    output_ += static_cast<char>(byte);
  }
}

std::string ZmodemHexHeader(int type, std::uint32_t value) {
  std::string header(1, static_cast<char>(type));
  for (int shift = 0; shift < 32; shift += 8) header += static_cast<char>(value >> shift & 0xff);
  const std::uint16_t crc = ZmodemCrc16(header);
  std::string output = "**\x18" "B";
  for (const char byte : header) AppendHex(output, static_cast<unsigned char>(byte));
  AppendHex(output, static_cast<unsigned char>(crc >> 8));
  AppendHex(output, static_cast<unsigned char>(crc & 0xff));
  // CR and LF with its top bit set, so that a host's LF to CR LF leaves it
  // alone; XON after all but these two, for a line that XOFF has stopped.
  output += "\r\x8a";
  if (type != kZfin && type != kZack) output += '\x11';
  return output;
}

void ZmodemSender::SendHexHeader(int type, std::uint32_t value) {
  output_ += ZmodemHexHeader(type, value);
}

void ZmodemSender::SendBinaryHeader(int type, std::uint32_t value, std::uint8_t flags0) {
  std::string header(1, static_cast<char>(type));
  for (int shift = 0; shift < 32; shift += 8) header += static_cast<char>(value >> shift & 0xff);
  if (flags0 != 0) header[4] = static_cast<char>(flags0);
  output_ += '*';
  output_ += static_cast<char>(kDle);
  output_ += static_cast<char>(crc32_ ? kBinary32 : kBinary16);
  for (const char byte : header) Escaped(static_cast<unsigned char>(byte));
  if (crc32_) {
    const std::uint32_t crc = ZmodemCrc32(header);
    for (int shift = 0; shift < 32; shift += 8) Escaped(static_cast<unsigned char>(crc >> shift));
  } else {
    const std::uint16_t crc = ZmodemCrc16(header);
    Escaped(static_cast<unsigned char>(crc >> 8));
    Escaped(static_cast<unsigned char>(crc & 0xff));
  }
}

void ZmodemSender::SendSubpacket(std::string_view data, char end) {
  for (const char byte : data) Escaped(static_cast<unsigned char>(byte));
  output_ += static_cast<char>(kDle);
  output_ += end;
  if (crc32_) {
    std::uint32_t crc = 0xffffffffu;
    for (const char byte : data) crc = UpdateCrc32(crc, static_cast<unsigned char>(byte));
    crc = ~UpdateCrc32(crc, static_cast<unsigned char>(end));
    for (int shift = 0; shift < 32; shift += 8) Escaped(static_cast<unsigned char>(crc >> shift));
  } else {
    std::uint16_t crc = ZmodemCrc16(data);
    crc = UpdateCrc16(crc, static_cast<unsigned char>(end));
    Escaped(static_cast<unsigned char>(crc >> 8));
    Escaped(static_cast<unsigned char>(crc & 0xff));
  }
}

void ZmodemSender::SendFileHeader(Moment now) {
  if (state_ != State::kFileOffered) attemptsLeft_ = timing_.attempts - 1;
  state_ = State::kFileOffered;
  fileHeaderSent_ = now;
  deadline_ = now + timing_.answer;
  SendBinaryHeader(kZfile, 0, kBinaryFile);
  // The name, then the length, the time (octal seconds) and the mode (octal:
  // a plain file its owner alone reads and writes), as the receiver reads
  // them.
  std::string information = name_;
  information += '\0';
  information += std::to_string(file_.size());
  char octal[32];
  const auto modified = static_cast<unsigned long long>(modified_ > 0 ? modified_ : 0);
  std::snprintf(octal, sizeof octal, " %llo 100600", modified);
  information += octal;
  information += '\0';
  SendSubpacket(information, kWaitForAnswer);
}

void ZmodemSender::StartDataAt(std::uint32_t position, Moment now, bool asked) {
  if (position > file_.size()) return Fail(Outcome::kBadPosition);
  if (asked) attemptsLeft_ = timing_.attempts - 1;
  deadline_ = now + timing_.answer;
  position_ = position;
  windowStart_ = position;
  awaitingAck_ = false;
  if (position_ >= file_.size()) {
    SendEndOfFile(now);
    return;
  }
  state_ = State::kSending;
  SendBinaryHeader(kZdata, position_);
}

void ZmodemSender::SendEndOfFile(Moment now) {
  if (state_ != State::kAtEnd) attemptsLeft_ = timing_.attempts - 1;
  state_ = State::kAtEnd;
  deadline_ = now + timing_.answer;
  SendBinaryHeader(kZeof, static_cast<std::uint32_t>(file_.size()));
}

void ZmodemSender::SendFinish(Moment now) {
  state_ = State::kClosing;
  attemptsLeft_ = kFinishAttempts - 1;
  deadline_ = now + timing_.answer;
  SendHexHeader(kZfin, 0);
}

}  // namespace netmeridian
