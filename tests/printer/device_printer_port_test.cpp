#include "printer/device_printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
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

#include "shell/program_exit.h"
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
    EXPECT_EQ(ModeOf(path), test.mode) << "the program does not change the file's mode";
  }
}

// Runs `body` in a child process that cannot write where root could (as
// nobody when the tests run as root) and returns the message it ended with.
std::string FailureAsAnotherUser(const std::function<void()>& body) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const std::string message = FailureOf(body);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string message;
  char buffer[512];
  ssize_t count;
  while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) message.append(buffer, count);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return message;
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
  std::thread terminate([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pendingStatus = kExitTerminated;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], "s", 1);
  });
  EXPECT_EQ(FailureOf([&] { second.Send("second job\r\n"); }, kExitTerminated), "");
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
