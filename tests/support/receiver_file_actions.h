#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>

namespace netmeridian::test_support {

// How a caller's receiving program (lrzsz's rz) is started: its standard
// input and output on `line`, one end of a socket pair, its standard error
// dropped, in `folder`, where the file arrives.
class ReceiverFileActions {
 public:
  ReceiverFileActions(int line, const std::filesystem::path& folder) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_adddup2(&actions_, line, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, line, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
  }
  ~ReceiverFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  ReceiverFileActions(const ReceiverFileActions&) = delete;
  ReceiverFileActions& operator=(const ReceiverFileActions&) = delete;

  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace netmeridian::test_support
