/*
 * Reads a file block by block and passes each block to a PhoneListScanner, which calls the sink
 * for matching lines. Failures leave as a ProgramExit, with a reason that tells a missing list
 * from an unreadable one.
 */
#include "info/phone_list_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "shell/file_descriptor.h"
#include "shell/program_exit.h"

namespace netmeridian {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

[[noreturn]] void FileError(const std::string& what, const std::string& path, int error) {
  throw ProgramExit{kExitFailure, what + " " + path + ": " + std::strerror(error),
                    ExitReason::kPhoneListUnreadable};
}

}  // namespace

void StreamPhoneList(const std::string& path, std::string_view code, PhoneListSink& sink,
                     DescriptorWait* wait) {
  // Non-blocking mode goes together with a wait: without one, a read with no data ready would
  // return EAGAIN and the loop below would spin.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (wait != nullptr ? O_NONBLOCK : 0);
  const FileDescriptor file(::open(path.c_str(), flags));
  if (file.Get() < 0) {
    // Saved at once, because building the message strings could change errno.
    const int error = errno;
    if (error == ENOENT) {
      throw ProgramExit{kExitFailure, "File not found: " + path, ExitReason::kPhoneListMissing};
    }
    FileError("Cannot open", path, error);
  }

  std::vector<char> buffer(kBufferSize);
  PhoneListScanner scanner(code);
  for (;;) {
    // For a plain file this returns at once; it is also where a Break or
    // a signal that came during a long read is answered.
    if (wait != nullptr) wait->AwaitReadable(file.Get());
    const ssize_t count = ::read(file.Get(), buffer.data(), buffer.size());
    if (count > 0) {
      scanner.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)), sink);
      continue;
    }
    if (count == 0) break;
    // Neither error loses data; the next pass waits again, if there is a wait, and repeats the
    // read.
    if (errno == EINTR || errno == EAGAIN) continue;
    FileError("Cannot read", path, errno);
  }
  // Reached only at a true end of file, so a read error never passes off a partial last line as
  // complete.
  scanner.Finish(sink);
}

}  // namespace netmeridian
