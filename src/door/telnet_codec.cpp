#include "door/telnet_codec.h"

namespace netmeridian {

namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kDont = 254;
constexpr unsigned char kWill = 251;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
constexpr unsigned char kNaws = 31;
// A subnegotiation longer than this is not one the door reads (a terminal
// type, an environment); it is skipped without being kept.
constexpr std::size_t kLongestKept = 16;

}  // namespace

void TelnetDecoder::Feed(std::string_view bytes, std::string& data) {
  for (const char raw : bytes) {
    const auto byte = static_cast<unsigned char>(raw);
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          state_ = State::kCommand;
          break;
        }
        if (afterCarriageReturn_ && (byte == '\0' || byte == '\n')) {
          afterCarriageReturn_ = false;
          break;
        }
        afterCarriageReturn_ = byte == '\r';
        data.push_back(raw);
        break;
      case State::kCommand:
        if (byte == kIac) {
          afterCarriageReturn_ = false;
          data.push_back(raw);
          state_ = State::kData;
        } else {
          Command(byte);
        }
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSubnegotiation:
        if (byte == kIac) {
          state_ = State::kSubnegotiationCommand;
        } else if (subnegotiation_.size() < kLongestKept) {
          subnegotiation_.push_back(raw);
        } else {
          subnegotiationOverflow_ = true;
        }
        break;
      case State::kSubnegotiationCommand:
        if (byte == kIac) {
          // A doubled 255 inside: one data byte of the subnegotiation.
          if (subnegotiation_.size() < kLongestKept) {
            subnegotiation_.push_back(raw);
          } else {
            subnegotiationOverflow_ = true;
          }
          state_ = State::kSubnegotiation;
        } else if (byte == kSe) {
          EndSubnegotiation();
          state_ = State::kData;
        } else {
          // A client that broke off the subnegotiation with another command:
          // the subnegotiation is dropped, the command taken as one.
          Command(byte);
        }
        break;
    }
  }
}

void TelnetDecoder::Command(unsigned char byte) {
  if (byte >= kWill && byte <= kDont) {
    state_ = State::kOption;
  } else if (byte == kSb) {
    subnegotiation_.clear();
    subnegotiationOverflow_ = false;
    state_ = State::kSubnegotiation;
  } else {
    // NOP, Are You There, Interrupt Process, Go Ahead and the rest: nothing
    // the door acts on.
    state_ = State::kData;
  }
}

void TelnetDecoder::EndSubnegotiation() {
  if (subnegotiationOverflow_ || subnegotiation_.size() != 5 ||
      static_cast<unsigned char>(subnegotiation_[0]) != kNaws) {
    return;
  }
  const auto at = [this](std::size_t index) {
    return static_cast<int>(static_cast<unsigned char>(subnegotiation_[index]));
  };
  const WindowSize size{at(1) * 256 + at(2), at(3) * 256 + at(4)};
  // 0 means "unknown" for either value.
  if (size.columns == 0 || size.rows == 0) return;
  if (size_ != size) sizeChanged_ = true;
  size_ = size;
}

bool TelnetDecoder::TakeSizeChanged() {
  const bool changed = sizeChanged_;
  sizeChanged_ = false;
  return changed;
}

std::string TelnetEncode(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (const char byte : data) {
    out.push_back(byte);
    if (static_cast<unsigned char>(byte) == kIac) out.push_back(byte);
  }
  return out;
}

}  // namespace netmeridian
