#include "printer/zmodem_sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace netmeridian {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Outcome = ZmodemSender::Outcome;

constexpr char kDle = '\x18';
// ZF0 of a receiver's ZRINIT: full duplex, overlapped I/O, CRC-32.
constexpr std::uint32_t kStreamingReceiver = 0x23u << 24;

// A file with every byte value, twice, and some text between.
std::string EveryByte() {
  std::string file = "APPLICATION\r\n";
  for (int round = 0; round < 2; ++round) {
    for (int value = 0; value < 256; ++value) file += static_cast<char>(value);
  }
  return file + "\f\r\nKEEP THIS FORM\r\n";
}

// A header the sender wrote: its type and its four bytes as a value.
struct Frame {
  int type = -1;
  std::uint32_t value = 0;
};

// The headers in `output`, in order. Hex headers are read as the receiver
// reads them; of a binary header only the escaped type and value.
std::vector<Frame> FramesIn(std::string_view output) {
  std::vector<Frame> frames;
  for (std::size_t at = 0; at + 3 < output.size(); ++at) {
    if (output[at] != '*' || output[at + 1] != kDle) continue;
    const char kind = output[at + 2];
    std::size_t next = at + 3;
    std::uint8_t bytes[5] = {};
    if (kind == 'B') {
      if (next + 10 > output.size()) break;
      for (int index = 0; index < 5; ++index) {
        bytes[index] = static_cast<std::uint8_t>(
            std::stoi(std::string(output.substr(next + 2 * index, 2)), nullptr, 16));
      }
    } else if (kind == 'A' || kind == 'C') {
      for (int index = 0; index < 5 && next < output.size(); ++index) {
        char byte = output[next++];
        if (byte == kDle && next < output.size()) byte = static_cast<char>(output[next++] ^ 0x40);
        bytes[index] = static_cast<std::uint8_t>(byte);
      }
    } else {
      continue;
    }
    frames.push_back(Frame{bytes[0], static_cast<std::uint32_t>(bytes[1] | bytes[2] << 8 |
                                                                bytes[3] << 16 | bytes[4] << 24)});
  }
  return frames;
}

std::vector<int> TypesIn(std::string_view output) {
  std::vector<int> types;
  for (const Frame& frame : FramesIn(output)) types.push_back(frame.type);
  return types;
}

// A sender at time 0 and the clock that the test moves on.
struct Exchange {
  explicit Exchange(std::string content = EveryByte())
      : file(std::move(content)), sender("application.txt", file, 0, now) {}
  std::string file;
  ZmodemSender::Moment now{};
  ZmodemSender sender;

  // Everything the sender has to send now, data included.
  std::string Output() {
    std::string output;
    do {
      output += sender.TakeOutput(now);
    } while (sender.HasMoreToSend());
    return output;
  }
  std::string Answer(std::string_view bytes) {
    sender.Receive(bytes, now);
    return Output();
  }
  std::string Wait(milliseconds time) {
    now += time;
    sender.Tick(now);
    return Output();
  }
};

TEST(ZmodemSenderTest, CrcsAreThoseOfTheProtocol) {
  EXPECT_EQ(ZmodemCrc16("123456789"), 0x31c3);
  EXPECT_EQ(ZmodemCrc32("123456789"), 0xcbf43926u);
  // A receiver's ZRINIT for CRC-32 streaming, as lrzsz's rz sends it.
  EXPECT_EQ(ZmodemHexHeader(kZrinit, kStreamingReceiver), "**\x18" "B0100000023be50\r\x8a\x11");
}

TEST(ZmodemSenderTest, WholeExchangeEndsDelivered) {
  Exchange exchange;
  EXPECT_EQ(TypesIn(exchange.Output()), std::vector<int>{kZrqinit});
  EXPECT_FALSE(exchange.sender.ReceiverAnswered());
  const std::string fileHeader = exchange.Answer(ZmodemHexHeader(kZrinit, kStreamingReceiver));
  EXPECT_TRUE(exchange.sender.ReceiverAnswered());
  EXPECT_EQ(TypesIn(fileHeader), std::vector<int>{kZfile});
  // The name, then the length, in the header's subpacket.
  EXPECT_NE(fileHeader.find(std::string("application.txt") + kDle + "@" +
                            std::to_string(exchange.file.size()) + " "),
            std::string::npos);

  const std::string data = exchange.Answer(ZmodemHexHeader(kZrpos, 0));
  const std::vector<Frame> frames = FramesIn(data);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames.front().type, kZdata);
  EXPECT_EQ(frames.front().value, 0u);
  EXPECT_EQ(frames.back().type, kZeof);
  EXPECT_EQ(frames.back().value, exchange.file.size());
  EXPECT_EQ(exchange.sender.Result(), Outcome::kUnderWay) << "not before the receiver says so";

  EXPECT_EQ(TypesIn(exchange.Answer(ZmodemHexHeader(kZrinit, kStreamingReceiver))),
            std::vector<int>{kZfin});
  EXPECT_EQ(exchange.sender.Result(), Outcome::kDelivered);
  EXPECT_FALSE(exchange.sender.Finished());
  EXPECT_EQ(exchange.Answer(ZmodemHexHeader(kZfin, 0)), "OO");
  EXPECT_TRUE(exchange.sender.Finished());
  EXPECT_FALSE(exchange.sender.Deadline().has_value());
}

// Between the ZDATA header and the ZEOF no control character goes bare but
// ZDLE itself, whatever the file holds, so that a host that changes LF or
// takes XON/XOFF changes nothing.
TEST(ZmodemSenderTest, EveryControlCharacterOfTheDataIsEscaped) {
  for (const bool crc32 : {true, false}) {
    SCOPED_TRACE(crc32 ? "CRC-32" : "CRC-16");
    Exchange exchange;
    exchange.Output();
    exchange.Answer(ZmodemHexHeader(kZrinit, crc32 ? kStreamingReceiver : 0x03u << 24));
    const std::string data = exchange.Answer(ZmodemHexHeader(kZrpos, 0));
    ASSERT_FALSE(data.empty());
    for (const char byte : data) {
      const auto code = static_cast<unsigned char>(byte);
      const bool control = (code & 0x60) == 0 || code == 0x7f;
      if (control) {
        ASSERT_EQ(code, 0x18) << "a bare control character " << int(code);
      }
    }
    EXPECT_EQ(data.substr(0, 3), crc32 ? "*\x18" "C" : "*\x18" "A");
  }
}

TEST(ZmodemSenderTest, AnswersOfTheReceiverDecideTheOutcome) {
  const std::string file = EveryByte();
  struct Case {
    const char* name;
    std::vector<std::string> answers;  // one after another, after the offer
    Outcome outcome;
    bool finished;
  };
  const std::string init = ZmodemHexHeader(kZrinit, kStreamingReceiver);
  const Case cases[] = {
      {"the receiver skips the file", {init, ZmodemHexHeader(kZskip, 0), ZmodemHexHeader(kZfin, 0)},
       Outcome::kRefused, true},
      {"five CAN cancel", {init, "\x18\x18\x18\x18\x18"}, Outcome::kCancelledByReceiver, true},
      {"five CAN in the middle of the data",
       {init, ZmodemHexHeader(kZrpos, 0), "xx\x18\x18\x18\x18\x18\b\b"},
       Outcome::kCancelledByReceiver, true},
      {"four CAN do not", {init, "\x18\x18\x18\x18" "a"}, Outcome::kUnderWay, false},
      {"ZABORT", {init, ZmodemHexHeader(kZabort, 0)}, Outcome::kReceiverAborted, true},
      {"ZFERR", {init, ZmodemHexHeader(kZrpos, 0), ZmodemHexHeader(kZferr, 0)},
       Outcome::kReceiverAborted, true},
      {"a position past the end",
       {init, ZmodemHexHeader(kZrpos, static_cast<std::uint32_t>(file.size() + 1))},
       Outcome::kBadPosition, true},
      {"a header with a bad CRC is not heard",
       {init, "**\x18" "B050000000033bf\r\x8a"}, Outcome::kUnderWay, false},
      {"the end after a resumed transfer",
       {init, ZmodemHexHeader(kZrpos, 100), init, ZmodemHexHeader(kZfin, 0)}, Outcome::kDelivered,
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Exchange exchange;
    exchange.Output();
    for (const std::string& answer : test.answers) {
      // A second ZRINIT is not the echo of the offer here.
      exchange.Wait(seconds(3));
      exchange.Answer(answer);
    }
    EXPECT_EQ(exchange.sender.Result(), test.outcome);
    EXPECT_EQ(exchange.sender.Finished(), test.finished);
  }
}

TEST(ZmodemSenderTest, ResumesWhereTheReceiverAsks) {
  Exchange exchange;
  exchange.Output();
  exchange.Answer(ZmodemHexHeader(kZrinit, kStreamingReceiver));
  exchange.Answer(ZmodemHexHeader(kZrpos, 0));
  // Halfway, the receiver asks for the data again from 300.
  const std::vector<Frame> frames = FramesIn(exchange.Answer(ZmodemHexHeader(kZrpos, 300)));
  ASSERT_GE(frames.size(), 1u);
  EXPECT_EQ(frames.front().type, kZdata);
  EXPECT_EQ(frames.front().value, 300u);
  EXPECT_EQ(frames.back().type, kZeof);
  // A receiver that has it all already gets the end at once.
  const std::vector<int> atEnd = TypesIn(exchange.Answer(
      ZmodemHexHeader(kZrpos, static_cast<std::uint32_t>(exchange.file.size()))));
  EXPECT_EQ(atEnd, std::vector<int>{kZeof});
}

// A receiver started by hand answers the offer it is fed as well as its own
// start: the second ZRINIT soon after is not taken for a lost ZFILE (a
// second ZFILE makes a receiver that has begun the file skip it).
TEST(ZmodemSenderTest, SecondAnswerToTheOfferIsNotAskingForTheFileAgain) {
  Exchange exchange;
  exchange.Output();
  const std::string init = ZmodemHexHeader(kZrinit, kStreamingReceiver);
  EXPECT_EQ(TypesIn(exchange.Answer(init)), std::vector<int>{kZfile});
  EXPECT_EQ(TypesIn(exchange.Answer(init)), std::vector<int>{});
  exchange.Wait(milliseconds(2500));
  EXPECT_EQ(TypesIn(exchange.Answer(init)), std::vector<int>{kZfile}) << "later, it is";
  // The echo of our own offer is nothing to answer.
  EXPECT_EQ(TypesIn(exchange.Answer(ZmodemHexHeader(kZrqinit, 0))), std::vector<int>{});
}

TEST(ZmodemSenderTest, SilenceResendsAndThenGivesUp) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    int resent;  // the header sent again at each timeout
    Outcome outcome;
  };
  const std::string init = ZmodemHexHeader(kZrinit, kStreamingReceiver);
  const Case cases[] = {
      {"no receiver", {}, kZrqinit, Outcome::kNoAnswer},
      {"no answer to the file", {init}, kZfile, Outcome::kNoAnswer},
      {"no answer to the end", {init, ZmodemHexHeader(kZrpos, 0)}, kZeof, Outcome::kNoAnswer},
      {"no acknowledgement of a window",
       {ZmodemHexHeader(kZrinit, 0x21u << 24 | 261), ZmodemHexHeader(kZrpos, 0)}, kZdata,
       Outcome::kNoAnswer},
      {"no answer to ZFIN: the file is the receiver's all the same",
       {init, ZmodemHexHeader(kZrpos, 0), init}, kZfin, Outcome::kDelivered},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Exchange exchange;
    exchange.Output();
    for (const std::string& answer : test.answers) exchange.Answer(answer);
    int resent = 0;
    for (int wait = 0; wait < 20 && !exchange.sender.Finished(); ++wait) {
      ASSERT_TRUE(exchange.sender.Deadline().has_value());
      EXPECT_EQ(TypesIn(exchange.Wait(milliseconds(9999))), std::vector<int>{}) << "not yet";
      const std::vector<int> types = TypesIn(exchange.Wait(milliseconds(1)));
      if (!types.empty()) {
        EXPECT_EQ(types, std::vector<int>{test.resent});
        ++resent;
      }
    }
    EXPECT_TRUE(exchange.sender.Finished());
    EXPECT_EQ(exchange.sender.Result(), test.outcome);
    EXPECT_EQ(resent, test.resent == kZfin ? 2 : 9);
  }
}

TEST(ZmodemSenderTest, ReceiverWithABufferGetsItAWindowAtATime) {
  Exchange exchange(std::string(5000, 'x'));
  exchange.Output();
  // 1024 bytes of buffer, no overlapped I/O.
  exchange.Answer(ZmodemHexHeader(kZrinit, 0x21u << 24 | 1024));
  std::string window = exchange.Answer(ZmodemHexHeader(kZrpos, 0));
  EXPECT_NE(window.find("\x18k"), std::string::npos) << "ZCRCW ends the window";
  EXPECT_FALSE(exchange.sender.HasMoreToSend());
  EXPECT_EQ(std::count(window.begin(), window.end(), 'x'), 1024);
  window = exchange.Answer(ZmodemHexHeader(kZack, 1024));
  EXPECT_EQ(std::count(window.begin(), window.end(), 'x'), 1024);
  // A lost ZACK: the window again from its start.
  const std::vector<Frame> again = FramesIn(exchange.Wait(seconds(10)));
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.front().type, kZdata);
  EXPECT_EQ(again.front().value, 1024u);
}

TEST(ZmodemSenderTest, AsksForTheFilesCrcAndChallengesAreAnswered) {
  Exchange exchange;
  exchange.Output();
  exchange.Answer(ZmodemHexHeader(kZrinit, kStreamingReceiver));
  EXPECT_EQ(exchange.Answer(ZmodemHexHeader(kZcrc, 0)),
            ZmodemHexHeader(kZcrc, ZmodemCrc32(exchange.file)));
  EXPECT_EQ(exchange.Answer(ZmodemHexHeader(kZchallenge, 0x12345678)),
            ZmodemHexHeader(kZack, 0x12345678));
}

TEST(ZmodemSenderTest, CancelSendsTheCancelOnce) {
  Exchange exchange;
  exchange.Output();
  exchange.sender.Cancel();
  EXPECT_EQ(exchange.Output(), "\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b");
  EXPECT_EQ(exchange.sender.Result(), Outcome::kCancelledBySender);
  EXPECT_TRUE(exchange.sender.Finished());
  exchange.sender.Cancel();
  EXPECT_EQ(exchange.Output(), "");
}

}  // namespace
}  // namespace netmeridian
