/*
 * Runs a test body in a forked child whose kernel filter refuses one system call. A seccomp filter
 * cannot be taken off again, so it goes on in the child and leaves the test process as it was. The
 * child reports through its exit status, and through a pipe when the filter could not be
 * installed; the parent turns both into a returned reason or failed expectations.
 */
#include "support/without_pidfd.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace netmeridian::test_support {

namespace {

#if defined(__x86_64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kArchitecture = 0;
#endif

// pidfd_open gives ENOSYS; every other call, and every call of another
// architecture, is allowed.
bool RefusePidfdOpen() {
  // Jump offsets count the instructions to skip. A matching architecture skips the first allow and
  // goes on to the call number; a matching number falls through to the ENOSYS return, any other
  // skips it. The architecture comes first because call numbers mean different calls on different
  // ones.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // Without no_new_privs the kernel refuses a filter from an unprivileged process.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

std::string RunWithoutPidfd(const std::function<void()>& body) {
  if (kArchitecture == 0) return "no seccomp filter written for this architecture";
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
  const pid_t child = ::fork();
  if (child < 0) return std::string("fork: ") + std::strerror(errno);
  if (child == 0) {
    ::close(report[0]);
    if (!RefusePidfdOpen()) {
      const std::string why = std::string("seccomp: ") + std::strerror(errno);
      [[maybe_unused]] const ssize_t written = ::write(report[1], why.data(), why.size());
      ::_exit(2);
    }
    // Proves that the filter works before the body relies on it; status 3 keeps this apart from a
    // failed expectation, status 1.
    if (::syscall(SYS_pidfd_open, ::getpid(), 0) >= 0 || errno != ENOSYS) ::_exit(3);
    body();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  ::close(report[1]);
  // Reading ends when no write end is open any more, which is why the parent has closed its own.
  std::string why;
  char buffer[256];
  ssize_t count = 0;
  while ((count = ::read(report[0], buffer, sizeof buffer)) > 0) why.append(buffer, count);
  ::close(report[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return why;
  EXPECT_TRUE(WIFEXITED(status)) << "the child ended with status " << status;
  EXPECT_NE(WEXITSTATUS(status), 3) << "pidfd_open still works under the filter";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "an expectation failed without pidfd_open (see above)";
  return "";
}

}  // namespace netmeridian::test_support
