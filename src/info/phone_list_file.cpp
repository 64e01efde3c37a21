#include "info/phone_list_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "shell/program_exit.h"

namespace netmeridian {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void FileError(const std::string& what, const std::string& path, int error) {
  throw ProgramExit{kExitFailure, what + " " + path + ": " + std::strerror(error),
                    ExitReason::kPhoneListUnreadable};
}

}  // namespace

void StreamPhoneList(const std::string& path, std::string_view code, PhoneListSink& sink) {
  errno = 0;
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    const int error = errno;
    if (error == ENOENT) {
      throw ProgramExit{kExitFailure, "File not found: " + path, ExitReason::kPhoneListMissing};
    }
    FileError("Cannot open", path, error);
  }
  // The buffer below is the only one; stdio's own would copy every byte twice.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);

  std::vector<char> buffer(kBufferSize);
  PhoneListScanner scanner(code);
  for (;;) {
    errno = 0;
    const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (count > 0) scanner.Feed(std::string_view(buffer.data(), count), sink);
    if (count == buffer.size()) continue;
    if (std::ferror(file.get())) {
      const int error = errno;
      if (error == EINTR) {
        std::clearerr(file.get());
        continue;
      }
      FileError("Cannot read", path, error != 0 ? error : EIO);
    }
    if (std::feof(file.get())) break;
  }
  scanner.Finish(sink);
}

}  // namespace netmeridian
