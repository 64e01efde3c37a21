/*
 * Reads a whole file into memory, passes it to ParseDropFile under the last part of its path, and
 * returns the settings. A failed open or read, an oversized file and a parse error each leave as a
 * ProgramExit with kExitUsage and kBadDropFile, so a caller never receives half-filled settings.
 * The path is shown in messages only with its control characters replaced.
 */
#include "door/drop_file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <variant>

#include "shell/file_descriptor.h"
#include "shell/program_exit.h"
#include "shell/text_helpers.h"

namespace netmeridian {

namespace {

// Drop files are a few hundred bytes; anything much larger is not one.
constexpr std::size_t kLargestDropFile = 64 * 1024;

std::string_view LastPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

DoorSettings ReadDropFile(const std::string& path) {
  const std::string shownPath = WithoutControlCharacters(path, '?');
  // Takes the error number as an argument, so errno is read before building the message can change
  // it.
  const auto cannotRead = [&](int error) {
    return ProgramExit{kExitUsage,
                       "cannot read the drop file " + shownPath + ": " + std::strerror(error),
                       ExitReason::kBadDropFile};
  };
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
  const FileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!descriptor.IsOpen()) throw cannotRead(errno);
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(descriptor.Get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw cannotRead(errno);
    if (count == 0) break;
    content.append(buffer, static_cast<std::size_t>(count));
    // Checked after each append: exactly 65536 bytes still pass, and content never grows more than
    // one buffer beyond that.
    if (content.size() > kLargestDropFile) {
      throw ProgramExit{kExitUsage, "the drop file " + shownPath + " is too large to be one",
                        ExitReason::kBadDropFile};
    }
  }

  std::variant<DoorSettings, DropFileError> parsed = ParseDropFile(LastPart(path), content);
  if (DropFileError* error = std::get_if<DropFileError>(&parsed)) {
    const std::string where = error->line > 0 ? ", line " + std::to_string(error->line) : "";
    throw ProgramExit{kExitUsage, "drop file " + shownPath + where + ": " + error->reason,
                      ExitReason::kBadDropFile};
  }
  return std::get<DoorSettings>(parsed);
}

}  // namespace netmeridian
