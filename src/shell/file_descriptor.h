#pragma once

#include <unistd.h>

#include <utility>

namespace netmeridian {

// Owns one open file descriptor and closes it when it goes, so that no path
// out of a function (a ProgramExit thrown in a wait) leaves it open; -1
// owns nothing. A descriptor's close error is of no use here: the printer
// destinations that must know whether their bytes were written ask fsync or
// close themselves, after Release.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return descriptor_; }
  bool IsOpen() const { return descriptor_ >= 0; }
  // Hands the descriptor over without closing it.
  int Release() { return std::exchange(descriptor_, -1); }
  // Closes the descriptor held, if any, and holds `descriptor` instead.
  void Reset(int descriptor = -1) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = descriptor;
  }

 private:
  int descriptor_ = -1;
};

}  // namespace netmeridian
