#include "terminal/input_wait.h"

#include <poll.h>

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
  result.input = watched[0].revents != 0;
  result.signal = count == 2 && watched[1].revents != 0;
  return result;
}

}  // namespace netmeridian
