// A caller whose far side writes and does not read: a terminal bridge
// (socat under websocketd), a BBS host's pty relay, a terminal program
// pasting. While the program's output is full it goes on reading, so such
// a peer never holds it: the keys beyond its queue are dropped, a Break
// still ends it, and its memory stays small.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "e2e/harness/caller_session.h"
#include "e2e/harness/dialogues.h"
#include "e2e/harness/keys.h"
#include "e2e/harness/program_session.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kFloodBytes = 4u << 20;
constexpr long kPeakAimKilobytes = 16 * 1024;
// Only a hang takes this long: 4 MB go in well under a second (some
// seconds under the sanitizers).
constexpr milliseconds kFloodDeadline{60000};
// Under the sanitizers the program is built as these tests are, and their
// runtime's memory (shadow, quarantine) is most of its peak.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kPeakIsTheProgramsOwn = false;
#else
constexpr bool kPeakIsTheProgramsOwn = true;
#endif

// What a descriptor holds unread (a pipe, a pty's side): FIONREAD.
std::size_t Queued(int descriptor) {
  int bytes = 0;
  if (::ioctl(descriptor, FIONREAD, &bytes) != 0) return 0;
  return static_cast<std::size_t>(bytes);
}

// What the program's end of a connection with `caller` over 127.0.0.1 has
// received and not read (its row of /proc/net/tcp, found by the two ports).
std::size_t ReceivedByTheProgramsEnd(int caller) {
  sockaddr_in mine{};
  sockaddr_in peer{};
  socklen_t length = sizeof mine;
  ::getsockname(caller, reinterpret_cast<sockaddr*>(&mine), &length);
  length = sizeof peer;
  ::getpeername(caller, reinterpret_cast<sockaddr*>(&peer), &length);
  char local[16];
  char remote[16];
  std::snprintf(local, sizeof local, ":%04X", ntohs(peer.sin_port));
  std::snprintf(remote, sizeof remote, ":%04X", ntohs(mine.sin_port));
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, localAddress, remoteAddress, state, queues;
    fields >> slot >> localAddress >> remoteAddress >> state >> queues;
    if (!localAddress.ends_with(local) || !remoteAddress.ends_with(remote)) continue;
    return std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16);
  }
  return 0;
}

// Keys a caller over 127.0.0.1 sent that the program has not read: what
// the caller's socket still holds to send, and what the program's holds.
std::size_t UnreadKeysOverTcp(int caller) {
  int unsent = 0;
  ::ioctl(caller, TIOCOUTQ, &unsent);
  return static_cast<std::size_t>(unsent) + ReceivedByTheProgramsEnd(caller);
}

// The peak resident memory of a running process (VmHWM), in KB.
long PeakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

// The caller's side of the line, read by nobody meanwhile.
struct Peer {
  int keys = -1;  // non-blocking
  std::function<std::size_t()> unreadKeys;
  // The program waits to write: its output takes no more, and it sleeps.
  std::function<bool()> blocked;
};

// Sends `bytes` as fast as the program takes them, never reading.
::testing::AssertionResult WriteKeys(const Peer& peer, std::string_view bytes,
                                     Clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(peer.keys, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    pollfd room{peer.keys, POLLOUT, 0};
    if (left <= 0 || ::poll(&room, 1, static_cast<int>(left)) == 0) {
      return ::testing::AssertionFailure()
             << bytes.size() << " bytes of keys could not be sent: the program stopped reading";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult AllRead(const Peer& peer, std::string_view what,
                                   milliseconds deadline = kDefaultDeadline) {
  if (Eventually([&] { return peer.unreadKeys() == 0; }, deadline)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << what << ": " << peer.unreadKeys() << " bytes of keys stay unread";
}

// From the menu, a description and the menu again, each screen's keys sent
// once the program has read the last, so that each is drawn (no key waits
// behind it) and none of it read, until the program waits to write.
::testing::AssertionResult FillTheOutput(const Peer& peer) {
  const Clock::time_point deadline = Clock::now() + kFloodDeadline;
  for (int screen = 0; !peer.blocked(); ++screen) {
    if (screen == 2000) return ::testing::AssertionFailure() << "the output never filled up";
    ::testing::AssertionResult step = WriteKeys(peer, screen % 2 == 0 ? "1\r" : " ", deadline);
    if (step) step = AllRead(peer, "a screen's keys with the output filling up");
    if (!step) return step << " (after " << screen << " screens)";
    // Its frame has gone out, or the program waits to write it.
    Eventually([&] { return peer.blocked(); }, milliseconds(20));
  }
  return ::testing::AssertionSuccess();
}

// Fills the output, then sends 4 MB of keys behind it, and `tail` in two
// writes the program reads apart. Nothing is read meanwhile.
::testing::AssertionResult WriteWithoutReading(const Peer& peer, std::string_view tail) {
  ::testing::AssertionResult step = FillTheOutput(peer);
  if (!step) return step;
  const std::string flood(kFloodBytes, 'x');
  step = WriteKeys(peer, flood, Clock::now() + kFloodDeadline);
  // A socket's buffers may hold much of the flood still.
  if (step) step = AllRead(peer, "the flood", kFloodDeadline);
  const std::size_t half = tail.size() / 2;
  if (step) step = WriteKeys(peer, tail.substr(0, half), Clock::now() + kFloodDeadline);
  if (step) step = AllRead(peer, "the first half of the tail");
  if (step) step = WriteKeys(peer, tail.substr(half), Clock::now() + kFloodDeadline);
  if (step) step = AllRead(peer, "the tail");
  return step;
}

// A DOOR32.SYS for an ANSI caller with an hour left: on standard input and
// output (`socket` -1) or on that inherited socket.
std::string WriteDoor32(const test_support::TempFolder& folder, int socket) {
  const std::string path = (folder.Path() / "DOOR32.SYS").string();
  std::ofstream(path, std::ios::binary)
      << (socket < 0 ? "0" : "2") << "\r\n" << (socket < 0 ? 0 : socket)
      << "\r\n38400\r\nHost BBS\r\n1\r\nAda Caller\r\nada\r\n20\r\n60\r\n1\r\n2\r\n";
  return path;
}

// What follows once the peer reads again: the program is alive, has read
// every key, kept its memory small, and ends with 130 on Ctrl+C.
template <typename Session>
void ReadAgainThenBreak(Session& session, pid_t pid, const Peer& peer) {
  EXPECT_TRUE(AllRead(peer, "after the flood"));
  const std::optional<char> state = ProcessState(pid);
  ASSERT_TRUE(state.has_value() && *state != 'Z') << "the program has ended";
  const long peak = PeakKilobytes(pid);
  EXPECT_GT(peak, 0);
  if (kPeakIsTheProgramsOwn) {
    EXPECT_LT(peak, kPeakAimKilobytes) << "peak resident memory in KB";
  }
  session.Send(keys::kCtrlC);
  EXPECT_TRUE(session.ExitsWith(ExitStatus::Exited(130), milliseconds(10000)));
}

// On a pty: the program on a terminal of its own, and as a door a host
// runs on a pty.
TEST(WritingPeerTest, APeerOnAPtyThatWritesWithoutReadingNeverHoldsTheProgram) {
  for (const bool door : {false, true}) {
    SCOPED_TRACE(door ? "a door on a pty" : "a terminal");
    test_support::TempFolder node;
    ProgramOptions options;
    if (door) {
      options.arguments = {"--door", WriteDoor32(node, -1)};
      options.environment["TERM"] = std::nullopt;
    }
    ProgramSession session(options);
    ASSERT_TRUE(session.PassStartScreen());
    ASSERT_TRUE(session.WaitUntil("the menu", ShowsMenuAwaitingChoice));
    Peer peer;
    peer.unreadKeys = [&] { return static_cast<std::size_t>(session.UnreadInput()); };
    ::testing::AssertionResult written = ::testing::AssertionSuccess();
    session.LendMaster([&](int master) {
      // The program's side of the terminal, opened once more to be asked.
      const int output = ::open(::ptsname(master), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      peer.keys = master;
      peer.blocked = [&session, output] { return BlockedOnOutput(session.Pid(), output); };
      written = WriteWithoutReading(peer, "");
      ::close(output);
      return std::string();
    });
    ASSERT_TRUE(written);
    ReadAgainThenBreak(session, session.Pid(), peer);
  }
}

// On pipes, and on a telnet connection, where a window size split between
// two reads still reaches the program: the screen is too small for it then.
TEST(WritingPeerTest, ADoorsCallerOnPipesOrASocketThatWritesWithoutReadingNeverHoldsIt) {
  using Link = CallerSession::Link;
  for (const Link link : {Link::kPipes, Link::kTelnetSocket}) {
    const bool socket = link == Link::kTelnetSocket;
    SCOPED_TRACE(socket ? "telnet socket" : "pipes");
    test_support::TempFolder node;
    CallerSession session(link);
    if (socket) {
      // The program's send buffer small, so that the output fills soon.
      const int bytes = 4096;
      ASSERT_EQ(::setsockopt(session.SocketHandle(), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes),
                0);
    }
    session.Start({.arguments = {"--door", WriteDoor32(node, socket ? session.SocketHandle() : -1)},
                   .environment = {{"TERM", std::nullopt}, {"LC_ALL", "C.UTF-8"}},
                   .workingDirectory = node.Path().string(),
                   .cp437 = true});
    ASSERT_TRUE(session.WaitUntil("the start screen", ShowsBanner));
    session.Send(" ");
    ASSERT_TRUE(session.WaitUntil("the menu", ShowsMenuAwaitingChoice));
    // IAC SB NAWS 70x20 IAC SE.
    const std::string narrower = socket ? std::string("\xff\xfa\x1f\x00\x46\x00\x14\xff\xf0", 9)
                                        : std::string();
    Peer peer;
    ::testing::AssertionResult written = ::testing::AssertionSuccess();
    session.LendEnds([&](int keys, int) {
      // Nor may the caller's side grow to hold megabytes of screens.
      const int bytes = 131072;
      if (socket) ::setsockopt(keys, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
      peer.keys = keys;
      peer.unreadKeys = [keys, socket] { return socket ? UnreadKeysOverTcp(keys) : Queued(keys); };
      peer.blocked = [&session] { return BlockedOnOutput(session.Pid(), session.ProgramOutput()); };
      written = WriteWithoutReading(peer, narrower);
      return std::string();
    });
    ASSERT_TRUE(written);
    if (socket) {
      EXPECT_TRUE(session.WaitUntil("the notice for the narrower window", [](const auto& screen) {
        return AnyRowContains(screen, "this one is 70x20");
      }, kFloodDeadline));
    }
    ReadAgainThenBreak(session, session.Pid(), peer);
  }
}

}  // namespace
}  // namespace netmeridian::e2e
