// A phone list that is no plain file: a FIFO that no program writes, one
// that does, a link to /dev/zero. The lookup reads what it gives, and
// Ctrl+C, SIGTERM and a hang-up still end the program while it reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/keys.h"
#include "e2e/harness/program_session.h"

namespace netmeridian::e2e {
namespace {

namespace fs = std::filesystem;

// Replaces the session's phone list by what `make` puts at its path.
void ReplacePhoneList(ProgramSession& session, const std::function<void(const fs::path&)>& make) {
  const fs::path list = session.Folder() / "fonelist.txt";
  fs::remove(list);
  make(list);
}

// From the start to a lookup of 214, whose listing is being read.
::testing::AssertionResult StartListing(ProgramSession& session) {
  ::testing::AssertionResult step = session.PassStartScreen();
  if (!step) return step;
  session.Choose('5');
  step = session.WaitUntil("the lookup prompt", ShowsLookupPrompt);
  if (!step) return step;
  // The code and Enter come at once, so the program works through them
  // with no frame between: what shows is no sign of where it is. The list
  // it holds open is.
  session.Send("214\r");
  const fs::path list = fs::canonical(session.Folder() / "fonelist.txt");
  const fs::path descriptors = "/proc/" + std::to_string(session.Pid()) + "/fd";
  const bool fifo = fs::is_fifo(list);
  const auto readingTheList = [&] {
    std::error_code error;
    fs::directory_iterator entries(descriptors, error);
    if (!error) {
      for (const fs::directory_entry& entry : entries) {
        if (fs::read_symlink(entry.path(), error) == list) return true;
      }
      return false;
    }
    // An ordinary user may not look into a program that is not dumpable.
    // Once it has read the Enter it does nothing but open and read the
    // list, and the open of a FIFO that nobody writes is where it sleeps.
    if (session.UnreadInput() != 0) return false;
    return !fifo || ProcessState(session.Pid()) == 'S';
  };
  if (!Eventually(readingTheList)) {
    return ::testing::AssertionFailure() << "the program did not open " << list;
  }
  return ::testing::AssertionSuccess();
}

struct EndCase {
  const char* how;
  int signalNumber;  // 0: Ctrl+C typed
  ExitStatus expected;
};

TEST(LookupFaultTest, AListThatNeverOpensOrNeverEndsStillLetsTheProgramEnd) {
  const struct {
    const char* list;
    std::function<void(const fs::path&)> make;
  } lists[] = {
      {"a FIFO that no program writes", [](const fs::path& path) { ::mkfifo(path.c_str(), 0600); }},
      {"a link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }},
  };
  const EndCase ends[] = {
      {"SIGTERM", SIGTERM, ExitStatus::Exited(143)},
      {"Ctrl+C", 0, ExitStatus::Exited(130)},
      {"SIGHUP", SIGHUP, ExitStatus::Exited(129)},
  };
  for (const auto& list : lists) {
    for (const EndCase& end : ends) {
      SCOPED_TRACE(std::string(list.list) + ", " + end.how);
      ProgramSession session;
      ReplacePhoneList(session, list.make);
      ASSERT_TRUE(StartListing(session));
      // Still reading: no pause, no end.
      EXPECT_TRUE(session.HoldsFor(
          "the listing being read",
          [](const VtermScreen& screen) { return !AnyRowContains(screen, kPressAKey); },
          milliseconds(200)));
      if (end.signalNumber != 0) {
        session.SendSignal(end.signalNumber);
      } else {
        session.Send(keys::kCtrlC);
      }
      EXPECT_TRUE(session.ExitsWith(end.expected, milliseconds(2000)));
      if (end.signalNumber == 0) {
        EXPECT_TRUE(AnyRowContains(session.Screen(), "*Break*")) << session.Screen().Dump();
      }
      EXPECT_TRUE(TerminalGivenBack(session));
    }
  }
}

TEST(LookupFaultTest, AFifoIsListedLikeAFileOnceSomethingWritesIt) {
  ProgramSession session;
  const fs::path list = session.Folder() / "fonelist.txt";
  ReplacePhoneList(session, [](const fs::path& path) { ::mkfifo(path.c_str(), 0600); });
  ASSERT_TRUE(StartListing(session));
  // The code read, the program waits for the FIFO's first line before a
  // writer comes: asleep with no input left.
  ASSERT_TRUE(Eventually([&] { return ProcessState(session.Pid()) == 'S'; }))
      << "the program never waited for the FIFO";
  {
    const int writer = ::open(list.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const std::string lines = "214  Dallas TX outdial\r\n817  Fort Worth TX\r\n214  Plano TX\r\n";
    ASSERT_EQ(::write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ::close(writer);
  }
  ASSERT_TRUE(session.WaitUntil("the end-of-list pause", [](const VtermScreen& screen) {
    return AnyRowContains(screen, kPressAKey);
  }));
  EXPECT_EQ(session.Screen().RowText(1).substr(0, 17), "Dallas TX outdial");
  EXPECT_EQ(session.Screen().RowText(2).substr(0, 9), "Plano TX ");
  session.Send(" ");
  EXPECT_TRUE(session.WaitUntil("the lookup prompt again", ShowsLookupPrompt));
}

}  // namespace
}  // namespace netmeridian::e2e
