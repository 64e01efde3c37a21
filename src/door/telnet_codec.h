#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace netmeridian {

// The telnet protocol on a connection that the BBS has already negotiated:
// the door takes part in no negotiation, it only reads and writes through
// it. Pure: bytes in, bytes out.
class TelnetDecoder {
 public:
  struct WindowSize {
    int columns = 0;
    int rows = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
  };

  // Appends the data bytes among `bytes` to `data`. Commands (IAC and what
  // follows it) and option negotiation are consumed, so that they never
  // become keys; IAC IAC is the data byte 255. A carriage return followed
  // by NUL or LF (how a client in NVT mode sends Enter) gives the carriage
  // return alone. Sequences may be split across calls.
  void Feed(std::string_view bytes, std::string& data);

  // The window size from the client's last NAWS subnegotiation, once it has
  // sent one with both values above 0.
  std::optional<WindowSize> Size() const { return size_; }
  // True once after each NAWS that changed the size.
  bool TakeSizeChanged();

 private:
  enum class State {
    kData,
    kCommand,                // after IAC
    kOption,                 // after IAC WILL/WONT/DO/DONT: the option byte follows
    kSubnegotiation,         // after IAC SB, up to IAC SE
    kSubnegotiationCommand,  // IAC inside a subnegotiation
  };
  // The command byte after IAC (other than IAC itself).
  void Command(unsigned char byte);
  void EndSubnegotiation();

  State state_ = State::kData;
  bool afterCarriageReturn_ = false;
  // The option and the bytes of the subnegotiation in progress, bounded:
  // only NAWS (four bytes) is used.
  std::string subnegotiation_;
  bool subnegotiationOverflow_ = false;
  std::optional<WindowSize> size_;
  bool sizeChanged_ = false;
};

// `data` as it goes over a telnet connection: every byte 255 doubled, so
// that the client does not take it for IAC.
std::string TelnetEncode(std::string_view data);

}  // namespace netmeridian
