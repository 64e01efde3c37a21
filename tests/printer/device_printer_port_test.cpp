#include "printer/device_printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "printer/printer_messages.h"
#include "shell/program_exit.h"
#include "support/process_state.h"
#include "support/temp_folder.h"

namespace netmeridian {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::TempFolder;

// The message of the ProgramExit that `body` ends with, with its status
// checked; "(none)" when it ends normally.
std::string FailureOf(const std::function<void()>& body, int status = kExitFailure) {
  try {
    body();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, status) << exit.message;
    return exit.message;
  }
  return "(none)";
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

TEST(DevicePrinterPortTest, AFileIsCreatedWithItsFirstByteOnlyAndPrivate) {
  PrinterWait wait;
  TempFolder folder;
  const std::string path = (folder.Path() / "printer.txt").string();
  {
    DevicePrinterPort unused(path, wait);
    EXPECT_FALSE(fs::exists(path)) << "a run that prints nothing leaves no file";
  }
  EXPECT_FALSE(fs::exists(path));
  DevicePrinterPort port(path, wait);
  port.Send("first line\r\n");
  EXPECT_EQ(ModeOf(path), 0600u);
  port.Send("second line\r\n");
  port.Close();
  EXPECT_EQ(ReadFileBytes(path), "first line\r\nsecond line\r\n");
}

TEST(DevicePrinterPortTest, AFolderRemovedSinceTheStartIsAnUnavailablePrinter) {
  PrinterWait wait;
  TempFolder folder;
  const fs::path inner = folder.Path() / "printouts";
  fs::create_directory(inner);
  const std::string path = (inner / "printer.txt").string();
  DevicePrinterPort port(path, wait);
  fs::remove(inner);
  EXPECT_EQ(FailureOf([&] { port.Send("x"); }),
            "Device unavailable (printer " + path + ": No such file or directory)");
  EXPECT_FALSE(fs::exists(inner));
}

TEST(DevicePrinterPortTest, AFileOthersMayReadOrWriteIsRefusedGroupAccessIsNot) {
  const struct {
    mode_t mode;
    bool refused;
  } cases[] = {
      {0600, false}, {0640, false}, {0660, false}, {0200, false},
      {0644, true},  {0604, true},  {0602, true},  {0666, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::to_string(test.mode));
    PrinterWait wait;
    TempFolder folder;
    const std::string path = folder.Write("printer.txt", "earlier\r\n");
    ASSERT_EQ(::chmod(path.c_str(), test.mode), 0);
    const std::string message = FailureOf([&] {
      DevicePrinterPort port(path, wait);
      port.Send("new\r\n");
      port.Close();
    });
    EXPECT_EQ(ModeOf(path), test.mode) << "the program does not change the file's mode";
    // Read back by its owner, who may not read a write-only file unless root.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    if (test.refused) {
      EXPECT_EQ(message, "Device unavailable (printer " + path +
                             ": other users may read or write this file, and a printout holds "
                             "social security and card numbers; make it private with chmod 600 " +
                             path + ", or set NETMERIDIAN_PRINTER to another file)");
      EXPECT_EQ(ReadFileBytes(path), "earlier\r\n");
    } else {
      EXPECT_EQ(message, "(none)");
      EXPECT_EQ(ReadFileBytes(path), "earlier\r\nnew\r\n");
    }
  }
}

// A child process that runs `body` as another user, with `group` as its
// only group (when the tests run as root; as the test's own user
// otherwise), and reports the message it ended with.
class ChildAsUser {
 public:
  ChildAsUser(uid_t user, gid_t group, const std::function<void()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(pipeEnds[0]);
      if (::geteuid() == 0 &&
          (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)) {
        ::_exit(3);
      }
      const std::string message = FailureOf(body);
      [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], message.data(), message.size());
      ::_exit(0);
    }
    ::close(pipeEnds[1]);
    messages_ = pipeEnds[0];
  }
  ChildAsUser(const ChildAsUser&) = delete;
  ChildAsUser& operator=(const ChildAsUser&) = delete;
  ~ChildAsUser() {
    if (child_ > 0) Finish();
  }

  // Waits for the child's end: the message that `body` ended with.
  std::string Finish() {
    std::string message;
    char buffer[512];
    ssize_t count;
    while ((count = ::read(messages_, buffer, sizeof buffer)) > 0) message.append(buffer, count);
    ::close(messages_);
    int status = 0;
    ::waitpid(std::exchange(child_, -1), &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return message;
  }

 private:
  pid_t child_ = -1;
  int messages_ = -1;
};

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process that cannot write where root could (as
// nobody when the tests run as root) and returns the message it ended with.
std::string FailureAsAnotherUser(const std::function<void()>& body) {
  return ChildAsUser(kNobody, kNobody, body).Finish();
}

TEST(DevicePrinterPortTest, AFolderTheUserCannotWriteToNamesTheWayOut) {
  TempFolder folder;
  const fs::path locked = folder.Path() / "locked";
  fs::create_directory(locked);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const std::string path = (locked / "printer.txt").string();
  EXPECT_EQ(FailureAsAnotherUser([&] {
              PrinterWait wait;
              DevicePrinterPort port(path, wait);
            }),
            "Device unavailable (printer " + path +
                ": Permission denied; set NETMERIDIAN_PRINTER to a printer or file you may write "
                "to)");
  ::chmod(locked.c_str(), 0755);
}

// A printer folder shared by a group, writable to all its members and not
// sticky. The program runs as one member, the applicant; another member,
// the attacker, puts something at the printout's name after the start,
// before the first byte: a link to a file the attacker reads, or a file of
// the attacker's own. Nothing of the printout may reach either; without an
// attack the file is made as always. A link the operator made before the
// start is followed, once, at the start.
TEST(DevicePrinterPortTest, WhatAnotherUserPutsAtThePrintoutsNameMeanwhileGetsNoByte) {
  if (::geteuid() != 0) GTEST_SKIP() << "two users are needed: the tests must run as root";
  constexpr uid_t kApplicant = 4242;
  constexpr gid_t kPrinting = 4243;
  TempFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  const fs::path shared = folder.Path() / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chown(shared.c_str(), 0, kPrinting), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0770), 0);
  // The attacker's own file, which the group may write to as well: private
  // enough for a printer file, as group access is allowed.
  const fs::path loot = folder.Path() / "loot.txt";
  ASSERT_EQ(::close(::open(loot.c_str(), O_WRONLY | O_CREAT, 0660)), 0);
  ASSERT_EQ(::chown(loot.c_str(), kNobody, kPrinting), 0);
  ASSERT_EQ(::chmod(loot.c_str(), 0660), 0);

  struct Case {
    const char* name;
    std::string destination;              // in the shared folder
    std::function<void()> beforeStart;    // as root, the operator
    std::function<void()> attack;         // as the attacker, after the start
    bool printed;
    fs::path printedTo;                   // where the printout then is
  };
  const std::string printout = (shared / "printout.txt").string();
  // The name the program prints to, in its folder, when
  // NETMERIDIAN_PRINTER is not set.
  const std::string defaultName = (shared / "printer.txt").string();
  const Case cases[] = {
      {"a link to the attacker's file", printout, [] {},
       [&] { fs::create_symlink(loot, printout); }, false, {}},
      {"a link at the default name", defaultName, [] {},
       [&] { fs::create_symlink(loot, defaultName); }, false, {}},
      {"a file of the attacker's", printout, [] {},
       [&] {
         ::close(::open(printout.c_str(), O_WRONLY | O_CREAT, 0660));
         ::chmod(printout.c_str(), 0660);
       },
       false, {}},
      {"a FIFO", printout, [] {},
       [&] {
         ::mkfifo(printout.c_str(), 0660);
         ::chmod(printout.c_str(), 0660);
       },
       false, {}},
      {"no attack", printout, [] {}, [] {}, true, printout},
      // The operator's link leads to a file not made yet; the attacker's
      // later link in its place is never looked at.
      {"the operator's link", printout,
       [&] { fs::create_symlink(shared / "real.txt", printout); },
       [&] {
         fs::remove(printout);
         fs::create_symlink(loot, printout);
       },
       true, shared / "real.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::directory_entry& entry : fs::directory_iterator(shared)) fs::remove(entry);
    c.beforeStart();
    int started[2];
    int attacked[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(attacked), 0);
    ChildAsUser applicant(kApplicant, kPrinting, [&] {
      ::close(started[0]);
      ::close(attacked[1]);
      PrinterWait wait;
      DevicePrinterPort port(c.destination, wait);
      ::close(started[1]);
      char byte;
      [[maybe_unused]] const ssize_t got = ::read(attacked[0], &byte, 1);
      port.Send("Social Security Number: 123456789\r\n");
      port.Close();
    });
    ::close(started[1]);
    ::close(attacked[0]);
    char byte;
    ASSERT_EQ(::read(started[0], &byte, 1), 0) << "the applicant's program started";
    ::close(started[0]);
    EXPECT_EQ(ChildAsUser(kNobody, kPrinting, c.attack).Finish(), "(none)");
    ::close(attacked[1]);
    const std::string message = applicant.Finish();
    if (c.printed) {
      EXPECT_EQ(message, "(none)");
      EXPECT_EQ(ReadFileBytes(c.printedTo), "Social Security Number: 123456789\r\n");
      struct stat status {};
      ASSERT_EQ(::stat(c.printedTo.c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, kApplicant);
      EXPECT_EQ(status.st_mode & 07777, 0600u);
    } else {
      EXPECT_EQ(message, PrinterNameTakenMeanwhile(c.destination));
    }
    EXPECT_EQ(ReadFileBytes(loot), "") << "the attacker's file got the printout";
    if (fs::is_regular_file(fs::symlink_status(printout)) && !c.printed) {
      EXPECT_EQ(ReadFileBytes(printout), "") << "the attacker's file got the printout";
    }
  }
}

TEST(DevicePrinterPortTest, AFifoThatNoProgramReadsIsRefusedAtOnce) {
  PrinterWait wait;
  TempFolder folder;
  const std::string path = (folder.Path() / "printer").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(FailureOf([&] { DevicePrinterPort port(path, wait); }),
            "Device unavailable (printer " + path + ": no program reads from this FIFO)");
  // With a reader it is a printer like any other.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    DevicePrinterPort port(path, wait);
    port.Send("to the reader\r\n");
  }
  char buffer[64];
  const ssize_t got = ::read(reader, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "to the reader\r\n");
  ::close(reader);
}

// Another run holds the printer's lock: the first byte waits for it, and
// the wait still ends on an ending signal (here told through the signal
// descriptor, as the program's handlers do).
TEST(DevicePrinterPortTest, TheJobHoldsTheLockUntilCloseAndAWaitForItEndsOnASignal) {
  TempFolder folder;
  const std::string path = (folder.Path() / "printer.txt").string();
  PrinterWait firstWait;
  DevicePrinterPort first(path, firstWait);
  first.Send("first job, part one\r\n");

  int signalPipe[2];
  ASSERT_EQ(::pipe2(signalPipe, O_NONBLOCK), 0);
  std::atomic<int> pendingStatus{0};
  PrinterWait secondWait(PrinterWaitSources{
      .keyboardDescriptor = -1,
      .onKeyboardInput = {},
      .signalDescriptor = signalPipe[0],
      .drainSignalDescriptor =
          [&] {
            char drain[16];
            while (::read(signalPipe[0], drain, sizeof drain) > 0) {
            }
          },
      .pendingEndStatus = [&] { return pendingStatus.load(); },
      .removeWhenKilled = {},
  });
  DevicePrinterPort second(path, secondWait);
  // The signal comes once the second job waits for the lock: this thread
  // asleep inside Send, where only that wait sleeps.
  const pid_t waiting = ::gettid();
  std::atomic<bool> sending{false};
  std::thread terminate([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(sending && test_support::ProcessState(::getpid(), waiting) == 'S') &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pendingStatus = kExitTerminated;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], "s", 1);
  });
  EXPECT_EQ(FailureOf(
                [&] {
                  sending = true;
                  second.Send("second job\r\n");
                },
                kExitTerminated),
            "");
  terminate.join();

  // The first job goes on and ends; a third run then prints after it.
  first.Send("first job, part two\r\n");
  first.Close();
  PrinterWait thirdWait;
  DevicePrinterPort third(path, thirdWait);
  third.Send("third job\r\n");
  third.Close();
  EXPECT_EQ(ReadFileBytes(path), "first job, part one\r\nfirst job, part two\r\nthird job\r\n");
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
}

TEST(PrinterWaitTest, APrinterThatTakesNoByteForTheTimeoutIsGivenUp) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_NONBLOCK), 0);
  ::fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
  PrinterWait wait;
  wait.SetTimeout(std::chrono::milliseconds(100));
  // More than the pipe holds, and nobody reads.
  EXPECT_EQ(wait.Write(pipeEnds[1], std::string(64 * 1024, 'x')), ETIMEDOUT);
  int waiting = 0;
  ::ioctl(pipeEnds[0], FIONREAD, &waiting);
  EXPECT_GT(waiting, 0) << "what was taken stays taken";
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

}  // namespace
}  // namespace netmeridian
