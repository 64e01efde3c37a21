#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace netmeridian {

// The frame types of ZMODEM's headers, as the protocol numbers them.
enum ZmodemFrame : int {
  kZrqinit = 0,
  kZrinit = 1,
  kZsinit = 2,
  kZack = 3,
  kZfile = 4,
  kZskip = 5,
  kZnak = 6,
  kZabort = 7,
  kZfin = 8,
  kZrpos = 9,
  kZdata = 10,
  kZeof = 11,
  kZferr = 12,
  kZcrc = 13,
  kZchallenge = 14,
  kZcan = 16,
};

// The waits of a ZMODEM sender.
struct ZmodemTiming {
  // How long an answer may take before the header is sent again.
  std::chrono::milliseconds answer{10000};
  // How many times a header goes out before the receiver is given up on.
  int attempts = 10;
  // A receiver that answers the offer only once it has started may
  // answer it twice (once as it starts, once for the offer it was fed):
  // a ZRINIT this soon after the file's header is that second answer,
  // not a request for the header again.
  std::chrono::milliseconds secondAnswer{2000};
};

// The sending side of a ZMODEM transfer of one file, without I/O: the
// caller's bytes go in (Receive), the bytes for the caller come out
// (TakeOutput), and the time is told at each call, so that a silence of the
// caller's program is noticed (Tick at the deadline). The fuzzer and the
// unit tests drive it as the printer port does.
//
// The exchange: ZRQINIT (the offer) - ZRINIT from the receiver - ZFILE with
// the name and length - ZRPOS (where the receiver wants the data from) -
// ZDATA with CRC-32 subpackets (CRC-16 for a receiver that has no CRC-32) -
// ZEOF - ZRINIT (the receiver has the whole file) - ZFIN - ZFIN - "OO".
// Every control character of the stream is escaped behind ZDLE, so that a
// host that writes LF as CR LF or takes XON and XOFF for itself leaves the
// data alone.
class ZmodemSender {
 public:
  using Moment = std::chrono::steady_clock::duration;  // since any fixed start

  enum class Outcome {
    kUnderWay,
    kDelivered,            // the receiver acknowledged the whole file
    kRefused,              // ZSKIP
    kCancelledByReceiver,  // five CAN or more in a row
    kCancelledBySender,    // Cancel
    kReceiverAborted,      // ZABORT, ZFERR or an early ZFIN
    kNoAnswer,             // the attempts ran out
    kBadPosition,          // ZRPOS past the file's end
    kTooManyErrors,
  };

  // `file` must outlive the sender. `modified` is the file's time in
  // seconds since 1970, sent with its length.
  ZmodemSender(std::string name, std::string_view file, std::int64_t modified, Moment now,
               ZmodemTiming timing = {});

  // The bytes to send now, taken once.
  std::string TakeOutput(Moment now);
  // There is data to send that TakeOutput has not produced yet: call it
  // again before waiting for the receiver.
  bool HasMoreToSend() const;
  void Receive(std::string_view bytes, Moment now);
  // Time has passed: a deadline that has come resends or gives up.
  void Tick(Moment now);
  // When Tick should next be called; empty once the exchange has ended.
  std::optional<Moment> Deadline() const;
  // Calls the transfer off: the cancel goes out at the next TakeOutput.
  void Cancel();

  Outcome Result() const { return outcome_; }
  // The exchange has ended (the session closed with ZFIN, or a failure):
  // nothing more to send or wait for.
  bool Finished() const { return state_ == State::kEnded; }
  // The receiver has sent a header: what comes from the caller is the
  // receiver's, no longer keys.
  bool ReceiverAnswered() const { return answered_; }

 private:
  enum class State { kOffered, kFileOffered, kSending, kAtEnd, kClosing, kEnded };
  struct Header {
    int type = 0;
    std::uint8_t bytes[4] = {0, 0, 0, 0};  // P0..P3 (F3..F0)
    std::uint32_t Position() const;
  };

  void OnHeader(const Header& header, Moment now);
  void ParseByte(unsigned char byte, Moment now);
  void SendHexHeader(int type, std::uint32_t value);
  void SendBinaryHeader(int type, std::uint32_t value, std::uint8_t flags0 = 0);
  void SendFileHeader(Moment now);
  // `asked`: by the receiver's ZRPOS, which renews the attempts.
  void StartDataAt(std::uint32_t position, Moment now, bool asked);
  void SendSubpacket(std::string_view data, char end);
  void SendEndOfFile(Moment now);
  void SendFinish(Moment now);
  void Escaped(unsigned char byte);
  void End(Outcome outcome);
  // Counts an attempt at the state's header; false once they are used up.
  bool Retry(Moment now);
  void Fail(Outcome outcome);

  std::string name_;
  std::string_view file_;
  std::int64_t modified_;
  ZmodemTiming timing_;
  State state_ = State::kOffered;
  Outcome outcome_ = Outcome::kUnderWay;
  std::string output_;
  Moment deadline_{};
  Moment fileHeaderSent_{};
  int attemptsLeft_ = 0;
  int errors_ = 0;
  bool answered_ = false;
  bool crc32_ = false;
  std::uint32_t windowSize_ = 0;  // the receiver's buffer; 0: streaming
  std::uint32_t position_ = 0;    // the next byte to send
  std::uint32_t windowStart_ = 0;  // the position of the last ZDATA header or ZACK
  bool awaitingAck_ = false;       // a ZCRCW went out in a window

  // The header being read from the receiver.
  enum class Parse { kIdle, kPad, kDle, kHex, kBinary };
  Parse parse_ = Parse::kIdle;
  bool binary32_ = false;
  bool escapeNext_ = false;
  std::string collected_;
  int cancels_ = 0;  // CAN in a row
};

// CRC-16 (the XMODEM polynomial) and CRC-32 (that of Ethernet) as ZMODEM
// computes them over a header or a subpacket.
std::uint16_t ZmodemCrc16(std::string_view bytes, std::uint16_t crc = 0);
std::uint32_t ZmodemCrc32(std::string_view bytes, std::uint32_t crc = 0xffffffffu);

// A header in hex, as receivers send theirs: `value` is the position, or
// the four flag bytes with ZF0 in its top byte.
std::string ZmodemHexHeader(int type, std::uint32_t value);

}  // namespace netmeridian
