/*
 * Runs StreamTerminalDevice over real descriptors, once as telnet on a loopback socket and once
 * raw on two pipes. The test plays the caller: it writes bytes at the far end with SendAll,
 * collects the device's output with Receive, and takes keys through ReadNext, which pairs Wait
 * with Read. Telnet must double or strip protocol bytes, while raw must leave the same bytes
 * alone. Both tests finish by closing the far end and expecting the end of input.
 */
#include "door/stream_terminal_device.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace netmeridian {
namespace {

using namespace std::string_literals;

// Both ends of a TCP connection on 127.0.0.1, as a BBS hands one to a door.
struct LoopbackConnection {
  int door = -1;
  int client = -1;
  LoopbackConnection() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at zero, so the system picks a free one; getsockname then stores it in
    // `address`, which the connect below uses.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no loopback listener";
      return;
    }
    client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), length) != 0) {
      ADD_FAILURE() << "cannot connect";
    }
    // A single thread is enough: the listening queue completes the connection before it is
    // accepted here.
    door = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
  }
  ~LoopbackConnection() {
    if (door >= 0) ::close(door);
    if (client >= 0) ::close(client);
  }
  void CloseClient() {
    ::close(client);
    // Keeps the destructor from closing the same number again, which could by then belong to
    // another descriptor.
    client = -1;
  }
};

void SendAll(int descriptor, const std::string& bytes) {
  ASSERT_EQ(::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// What arrives on `descriptor` within a second, up to `count` bytes.
std::string Receive(int descriptor, std::size_t count) {
  std::string received;
  while (received.size() < count) {
    pollfd ready{descriptor, POLLIN, 0};
    // The second starts anew after each piece, so it limits the silence between pieces, not the
    // whole time.
    if (::poll(&ready, 1, 1000) <= 0) break;
    char buffer[256];
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return received;
}

// Reads until data comes or the input ends, waiting as the console does.
ReadStatus ReadNext(TerminalDevice& device, std::string& bytes) {
  // A read may consume only protocol bytes and give nothing, so another wait follows. A timeout or
  // a signal ends the attempts early, and 20 rounds are the upper bound.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const WaitResult woke = device.Wait(1000);
    if (woke.timedOut) return ReadStatus::kNothing;
    const ReadStatus status = device.Read(bytes);
    if (status != ReadStatus::kNothing) return status;
    if (woke.signal) return ReadStatus::kNothing;
  }
  return ReadStatus::kNothing;
}

TEST(StreamTerminalDeviceTest, TelnetOverASocket) {
  LoopbackConnection connection;
  StreamTerminalDevice device(connection.door, connection.door,
                              StreamTerminalDevice::Protocol::kTelnet);
  device.Open("");
  EXPECT_FALSE(device.InputIsTerminal());
  EXPECT_EQ(device.Size(), std::nullopt);

  // 255 goes out doubled; everything else as it is.
  ASSERT_TRUE(device.Write("\x1b[0m\xc9\xff" "a"));
  EXPECT_EQ(Receive(connection.client, 7), "\x1b[0m\xc9\xff\xff" "a");

  // Negotiation and commands are no keys; a doubled 255 is one.
  SendAll(connection.client, "\xff\xfd\x01\xff\xfb\x03" "1\xff\xf1\xff\xff" "2"s);
  std::string keys;
  std::string bytes;
  while (keys.size() < 3 && ReadNext(device, bytes) == ReadStatus::kData) keys += bytes;
  EXPECT_EQ(keys, "1\xff" "2");

  // A window size alone: no key, but the wait ends as on SIGWINCH.
  SendAll(connection.client, "\xff\xfa\x1f\x00\x64\x00\x1e\xff\xf0"s);
  EXPECT_EQ(ReadNext(device, bytes), ReadStatus::kNothing);
  // Each measure is two bytes, high byte first: 0x0064 is 100 columns and 0x001e is 30 rows.
  EXPECT_EQ(device.Size(), (TerminalSize{100, 30}));
  // This wait has no time limit and returns because the size change is still pending; the first
  // TakeSignals below clears it, so the second finds nothing.
  const WaitResult woke = device.Wait(-1);
  EXPECT_TRUE(woke.signal);
  EXPECT_TRUE(device.TakeSignals().resize);
  EXPECT_FALSE(device.TakeSignals().resize);

  connection.CloseClient();
  EXPECT_EQ(ReadNext(device, bytes), ReadStatus::kEnd);
  device.Close();
}

TEST(StreamTerminalDeviceTest, PipesAreReadRawAndTheirEndIsTheEndOfInput) {
  int keys[2];
  int screen[2];
  // Index 0 of a pipe is its reading end and 1 its writing end: the device gets keys[0] and
  // screen[1], the test keeps the other two.
  ASSERT_EQ(::pipe2(keys, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(screen, O_CLOEXEC), 0);
  {
    StreamTerminalDevice device(keys[0], screen[1], StreamTerminalDevice::Protocol::kRaw);
    device.Open("");
    EXPECT_EQ(device.SuspendCharacter(), 0);
    ASSERT_TRUE(device.Write("\xff\x1b[H"));
    EXPECT_EQ(Receive(screen[0], 4), "\xff\x1b[H");
    // Bytes that telnet would take as negotiation, and Ctrl-Z, Ctrl-C and CR LF, must all arrive
    // unchanged in raw mode.
    SendAll(keys[1], "\xff\xfd\x01\x1a\x03\r\n"s);
    std::string bytes;
    ASSERT_EQ(ReadNext(device, bytes), ReadStatus::kData);
    EXPECT_EQ(bytes, "\xff\xfd\x01\x1a\x03\r\n"s);
    ::close(keys[1]);
    EXPECT_EQ(ReadNext(device, bytes), ReadStatus::kEnd);
    // A reader that has gone is a write error, not SIGPIPE.
    ::close(screen[0]);
    EXPECT_FALSE(device.Write("x"));
    device.Close();
  }
  ::close(keys[0]);
  ::close(screen[1]);
}

}  // namespace
}  // namespace netmeridian
