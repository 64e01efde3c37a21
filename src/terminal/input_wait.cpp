/*
 * Splits input into a sleep that reads nothing and a read that does not sleep, both built on poll,
 * so a caller can look at signals and timeouts between the two.
 */
#include "terminal/input_wait.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace netmeridian {

WaitResult WaitForInputOrSignal(int input, int wake, int timeoutMilliseconds) {
  pollfd watched[2] = {{input, POLLIN, 0}, {wake, POLLIN, 0}};
  const nfds_t count = wake >= 0 ? 2 : 1;
  const int ready = ::poll(watched, count, timeoutMilliseconds);
  WaitResult result;
  if (ready < 0) {
    result.signal = errno == EINTR;
    return result;
  }
  if (ready == 0) {
    result.timedOut = true;
    return result;
  }
  // Any event counts, not just POLLIN: a hang-up or an error must wake the caller too. Input and
  // signal can both be set.
  result.input = watched[0].revents != 0;
  result.signal = count == 2 && watched[1].revents != 0;
  return result;
}

ReadStatus ReadAvailable(int input, std::string& bytes, bool hangUpFirst) {
  pollfd ready{input, POLLIN, 0};
  if (::poll(&ready, 1, 0) <= 0) return ReadStatus::kNothing;
  if (hangUpFirst && (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return ReadStatus::kEnd;
  char buffer[kReadChunk];
  const ssize_t count = ::read(input, buffer, sizeof buffer);
  if (count > 0) {
    // Replaces what the string held; the other two results leave it untouched.
    bytes.assign(buffer, static_cast<std::size_t>(count));
    return ReadStatus::kData;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return ReadStatus::kNothing;
  // 0: end of input, the pipe's writer or the connection's far end has
  // gone; EIO: the terminal has gone.
  return ReadStatus::kEnd;
}

}  // namespace netmeridian
