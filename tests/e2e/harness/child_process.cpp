/*
 * Builds the environment and argument vector for a child, resets its signals before exec, writes
 * to it under a time limit and collects its wait status. The environment starts from the test's
 * own `environ`, filtered by the header's list. Pointers and ResetSignalsForChild serve the step
 * around fork and exec, CollectChild the end.
 */
#include "e2e/harness/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>

extern char** environ;

namespace netmeridian::e2e {

std::vector<std::string> MergedEnvironment(
    const std::map<std::string, std::optional<std::string>>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string name(text.substr(0, text.find('=')));
    const bool inherited = std::find(std::begin(kInheritedVariables), std::end(kInheritedVariables),
                                     name) != std::end(kInheritedVariables);
    // An overridden name is skipped here, so it cannot appear twice; with nullopt the loop below
    // adds nothing, which removes it.
    if (inherited && overrides.count(name) == 0) merged.emplace_back(text);
  }
  for (const auto& [name, value] : overrides) {
    if (value) merged.push_back(name + "=" + *value);
  }
  return merged;
}

// The pointers hold only while `texts` lives unchanged: growing the vector may move its strings.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

void WriteAll(int descriptor, std::string_view bytes) {
  using Clock = std::chrono::steady_clock;
  // Set once for the whole call, but looked at only when a write takes nothing.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) return;
    if (Clock::now() >= deadline) return;
    pollfd ready{descriptor, POLLOUT, 0};
    ::poll(&ready, 1, 50);
  }
}

std::optional<int> CollectChild(int pid, bool block) {
  int status = 0;
  int result;
  do {
    result = ::waitpid(pid, &status, block ? 0 : WNOHANG);
  } while (result < 0 && errno == EINTR);
  // With WNOHANG, waitpid gives 0 for a running child.
  if (result != pid) return std::nullopt;
  return status;
}

void ResetSignalsForChild() {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  // Ignored signals stay ignored across exec, so each is set back; SIGKILL and SIGSTOP cannot be
  // changed.
  for (int signalNumber = 1; signalNumber < 32; ++signalNumber) {
    if (signalNumber != SIGKILL && signalNumber != SIGSTOP) {
      ::sigaction(signalNumber, &standard, nullptr);
    }
  }
}

}  // namespace netmeridian::e2e
