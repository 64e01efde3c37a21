#include "terminal/output_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace netmeridian {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

ssize_t WriteOnce(int descriptor, std::string_view bytes, bool socket) {
  if (socket) return ::send(descriptor, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  return ::write(descriptor, bytes.data(), bytes.size());
}

bool EndingSignal(const OutputWatch& watch) { return watch.endingSignal && watch.endingSignal(); }

// Sleeps until the output has room (kWritten; also when it is in error, which
// the next write reports), or says why the write should give up.
WriteOutcome AwaitRoom(int descriptor, const OutputWatch& watch) {
  const int limit = watch.millisecondsLeft ? watch.millisecondsLeft() : -1;
  const Clock::time_point deadline = Clock::now() + milliseconds(limit < 0 ? 0 : limit);
  for (;;) {
    if (EndingSignal(watch)) return WriteOutcome::kEndingSignal;
    int timeout = -1;
    if (limit >= 0) {
      const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return WriteOutcome::kDeadline;
      timeout = static_cast<int>(left);
    }
    // A negative descriptor is left out by poll.
    pollfd watched[4] = {{descriptor, POLLOUT, 0},
                         {watch.signalDescriptor, POLLIN, 0},
                         {watch.onInput ? watch.inputDescriptor : -1, POLLIN, 0},
                         {watch.endDescriptor, POLLIN, 0}};
    const int ready = ::poll(watched, 4, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return WriteOutcome::kWritten;  // the next write says what is wrong
    }
    if (ready == 0) continue;  // the deadline, seen above
    if (watched[2].revents != 0) watch.onInput();
    if (watched[1].revents != 0) {
      // Other signals (a resize) wait for the console; only the wake-up is
      // taken here, so the poll does not return at once again.
      if (watch.drainSignals) watch.drainSignals();
      if (EndingSignal(watch)) return WriteOutcome::kEndingSignal;
    }
    if (watched[0].revents != 0) return WriteOutcome::kWritten;
    if (watched[3].revents != 0) return WriteOutcome::kReaderGone;
  }
}

// The descriptor's terminal or FIFO opened once more, non-blocking; -1 when
// it is neither or cannot be opened.
int OpenOwnNonBlocking(int descriptor) {
  std::string path;
  // ttyname_r fails at once (ENOTTY) for anything but a terminal.
  char name[256];
  if (::ttyname_r(descriptor, name, sizeof name) == 0) {
    path = name;
  } else {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISFIFO(status.st_mode)) return -1;
    // Opening a pipe's /proc entry gives a new open file of the same pipe.
    path = "/proc/self/fd/" + std::to_string(descriptor);
  }
  return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool IsSocket(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

WriteResult WriteWatched(int descriptor, std::string_view bytes, const OutputWatch& watch,
                         bool socket, bool giveUpWhenFull) {
  while (!bytes.empty()) {
    const ssize_t written = WriteOnce(descriptor, bytes, socket);
    if (written < 0) {
      const int error = errno;
      if (error == EINTR) {
        if (EndingSignal(watch)) return {WriteOutcome::kEndingSignal};
        continue;
      }
      if (error != EAGAIN && error != EWOULDBLOCK) return {WriteOutcome::kFailed, error};
      if (giveUpWhenFull) return {WriteOutcome::kDeadline};
      if (const WriteOutcome waited = AwaitRoom(descriptor, watch);
          waited != WriteOutcome::kWritten) {
        return {waited};
      }
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

OutputWriter::OutputWriter(int descriptor)
    : descriptor_(descriptor), own_(OpenOwnNonBlocking(descriptor)) {
  socket_ = !own_.IsOpen() && IsSocket(descriptor);
}

void OutputWriter::Watch(OutputWatch watch) {
  given_ = std::move(watch);
  ReadMeanwhile(input_, std::move(meanwhile_));
}

void OutputWriter::ReadMeanwhile(int input, InputWhileWriting meanwhile) {
  input_ = input;
  meanwhile_ = std::move(meanwhile);
  watch_ = given_;
  if (!meanwhile_.take) return;
  watch_.inputDescriptor = input_;
  watch_.onInput = meanwhile_.take;
  watch_.endingSignal = [given = given_.endingSignal, endsRun = meanwhile_.endsRun] {
    return (given && given()) || (endsRun && endsRun());
  };
}

WriteResult OutputWriter::Write(std::string_view bytes) {
  const WriteResult result = WriteWatched(Descriptor(), bytes, watch_, socket_, gaveUp_);
  if (result.outcome == WriteOutcome::kEndingSignal || result.outcome == WriteOutcome::kDeadline) {
    gaveUp_ = true;
  }
  return result;
}

}  // namespace netmeridian
