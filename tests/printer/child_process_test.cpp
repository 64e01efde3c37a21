#include "printer/child_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

namespace netmeridian {
namespace {

// The end of the standard error, at most kKeptErrorBytes of it, however much
// the command wrote and whether or not a pidfd watches it.
TEST(ChildProcessTest, KeepsTheEndOfTheStandardErrorAndNoMore) {
  struct Case {
    const char* command;
    std::size_t size;
    const char* end;
  };
  const Case cases[] = {
      {"echo 'lp: no such queue' >&2", 18, "lp: no such queue\n"},
      {"head -c 5000000 /dev/zero | tr '\\0' x >&2; echo ' the end' >&2",
       ChildProcess::kKeptErrorBytes, "xxx the end\n"},
      {"true", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    PrinterWait printerWait;
    ChildProcess child;
    ASSERT_EQ(child.Start(c.command), 0);
    child.CloseInput();
    const int status = child.Wait(printerWait, std::chrono::milliseconds(-1));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string tail = child.ErrorTail();
    EXPECT_EQ(tail.size(), c.size);
    EXPECT_TRUE(tail.ends_with(c.end)) << tail.substr(tail.size() - std::min<std::size_t>(40, tail.size()));
  }
}

}  // namespace
}  // namespace netmeridian
