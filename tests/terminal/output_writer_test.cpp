#include "terminal/output_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace netmeridian {
namespace {

// Both ends of a pipe, closed at the end of the test.
struct Pipe {
  int read = -1;
  int write = -1;
  explicit Pipe(int flags = 0) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | flags) == 0) {
      read = ends[0];
      write = ends[1];
    }
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

// Fills the non-blocking pipe until it takes no more.
void Fill(int descriptor) {
  const std::string block(4096, 'x');
  while (::write(descriptor, block.data(), block.size()) > 0) {
  }
}

bool IsNonBlocking(int descriptor) { return (::fcntl(descriptor, F_GETFL) & O_NONBLOCK) != 0; }

// What ends a write to an output that takes nothing: each source that the
// watch names, and the bytes go once there is room.
TEST(OutputWriterTest, AFullOutputEndsTheWriteOnWhatTheWatchNames) {
  enum class Source { kDeadline, kEndingSignal, kReaderGone, kRoom };
  const struct {
    const char* name;
    Source source;
    WriteOutcome expected;
  } cases[] = {
      {"deadline", Source::kDeadline, WriteOutcome::kDeadline},
      {"ending signal", Source::kEndingSignal, WriteOutcome::kEndingSignal},
      {"reader gone", Source::kReaderGone, WriteOutcome::kReaderGone},
      {"room made", Source::kRoom, WriteOutcome::kWritten},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Pipe output(O_NONBLOCK);
    Pipe wake;
    Pipe end;
    Fill(output.write);
    bool ending = false;
    OutputWatch watch;
    watch.signalDescriptor = wake.read;
    watch.drainSignals = [&] {
      char byte;
      [[maybe_unused]] const ssize_t count = ::read(wake.read, &byte, 1);
    };
    watch.endingSignal = [&] { return ending; };
    watch.endDescriptor = end.read;
    // Without a deadline a write waits for ever: only the deadline case
    // sets one, so every other case shows its own source at work.
    if (test.source == Source::kDeadline) watch.millisecondsLeft = [] { return 20; };
    switch (test.source) {
      case Source::kDeadline:
        break;
      case Source::kEndingSignal:
        // The handler notes the signal and wakes the pipe.
        ending = true;
        ASSERT_EQ(::write(wake.write, "!", 1), 1);
        break;
      case Source::kReaderGone:
        ASSERT_EQ(::write(end.write, "!", 1), 1);
        break;
      case Source::kRoom:
        break;
    }
    // For room: while the write waits, a resize wakes it (no end), then the
    // reader takes what the pipe holds.
    std::thread reader;
    if (test.source == Source::kRoom) {
      reader = std::thread([&] {
        [[maybe_unused]] const ssize_t woken = ::write(wake.write, "!", 1);
        std::string taken(1 << 20, '\0');
        [[maybe_unused]] const ssize_t count = ::read(output.read, taken.data(), taken.size());
      });
    }
    const WriteResult result = WriteWatched(output.write, "abc", watch);
    if (reader.joinable()) reader.join();
    EXPECT_EQ(result.outcome, test.expected);
  }
}

TEST(OutputWriterTest, AReaderThatHasGoneIsAFailedWrite) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ::sigaction(SIGPIPE, &ignore, &before);
  Pipe output(O_NONBLOCK);
  ::close(output.read);
  output.read = -1;
  const WriteResult result = WriteWatched(output.write, "abc", {});
  ::sigaction(SIGPIPE, &before, nullptr);
  EXPECT_EQ(result.outcome, WriteOutcome::kFailed);
  EXPECT_EQ(result.error, EPIPE);
}

// A caller's pipe is written through a descriptor of the writer's own: the
// one the BBS shares stays blocking. Once a write has given up, the next
// one sends only what goes at once, without waiting again.
TEST(OutputWriterTest, APipeGetsAnOwnNonBlockingDescriptorAndAGiveUpLasts) {
  Pipe output;
  OutputWriter writer(output.write);
  ASSERT_NE(writer.Descriptor(), output.write);
  EXPECT_TRUE(IsNonBlocking(writer.Descriptor()));
  EXPECT_FALSE(IsNonBlocking(output.write));

  Fill(writer.Descriptor());
  OutputWatch watch;
  int asked = 0;
  watch.millisecondsLeft = [&] {
    ++asked;
    return 0;
  };
  writer.Watch(watch);
  EXPECT_EQ(writer.Write("abc").outcome, WriteOutcome::kDeadline);
  EXPECT_TRUE(writer.GaveUp());
  EXPECT_EQ(writer.Write("abc").outcome, WriteOutcome::kDeadline);
  EXPECT_EQ(asked, 1) << "the second write waited again";
}

// A socket is written with MSG_DONTWAIT: nothing about it is changed.
TEST(OutputWriterTest, ASocketIsWrittenWithoutChangingIt) {
  int again[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, again), 0);
  OutputWriter writer(again[0]);
  OutputWatch watch;
  watch.millisecondsLeft = [] { return 0; };
  writer.Watch(watch);
  // Until the socket is full, every byte goes; then the write gives up
  // where a blocking write would have hung.
  WriteResult result;
  const std::string block(65536, 'x');
  for (int round = 0; round < 1000 && result.Written(); ++round) result = writer.Write(block);
  EXPECT_EQ(result.outcome, WriteOutcome::kDeadline);
  EXPECT_FALSE(IsNonBlocking(again[0]));
  ::close(again[0]);
  ::close(again[1]);
}

}  // namespace
}  // namespace netmeridian
