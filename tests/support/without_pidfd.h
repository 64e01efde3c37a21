#pragma once

#include <functional>
#include <string>

namespace netmeridian::test_support {

// Runs `body` in a child of the test process in which pidfd_open fails with
// ENOSYS (a seccomp filter), as on a kernel before 5.3 or under a policy
// that refuses it; the child's failed expectations fail the test. Returns
// why it could not be run (no seccomp here), or empty.
std::string RunWithoutPidfd(const std::function<void()>& body);

}  // namespace netmeridian::test_support
