#pragma once

#include <sys/types.h>

#include <fstream>
#include <optional>
#include <string>

namespace netmeridian::test_support {

// The state letter of /proc/PID/stat ('S' sleeping, 'T' stopped, ...), or
// of one thread's (/proc/PID/task/TID/stat); empty when it has gone. It can
// be read of every process, even one that is not dumpable.
inline std::optional<char> ProcessState(pid_t pid, pid_t thread = 0) {
  std::string path = "/proc/" + std::to_string(pid);
  if (thread != 0) path += "/task/" + std::to_string(thread);
  std::ifstream stat(path + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // The command name in parentheses may hold blanks: the state follows the
  // last ')'.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return std::nullopt;
  return line[close + 2];
}

}  // namespace netmeridian::test_support
