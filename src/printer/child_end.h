#pragma once

#include <sys/types.h>

#include "shell/file_descriptor.h"

namespace netmeridian {

// A descriptor that becomes readable once the child `child` has ended, for
// a poll beside the signal pipe, the keyboard and a deadline; the child is
// left to be collected by waitpid. It is the child's pidfd where the kernel
// has pidfd_open (5.3 and later, unless a seccomp policy refuses it);
// otherwise the reading end of a pipe that a thread of its own writes when
// waitid (WNOWAIT, so nothing is collected) sees the end. Closed
// (IsOpen false) only when neither can be made.
FileDescriptor WatchChildEnd(pid_t child);

}  // namespace netmeridian
