#include "printer/zmodem_printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "door/stream_terminal_device.h"
#include "door/telnet_codec.h"
#include "shell/program_exit.h"
#include "support/environment_setting.h"
#include "support/program_end.h"
#include "support/receiver_file_actions.h"
#include "support/temp_folder.h"

namespace netmeridian {
namespace {

namespace fs = std::filesystem;
using test_support::EndOf;
using test_support::ReadFileBytes;
using test_support::TempFolder;

// A printout with what a line may damage or a telnet socket must double:
// LF, CR, XON, XOFF, CAN (ZDLE) and 0xFF.
std::string Printout() {
  std::string printout = "\x12" "APPLICATION\r\n\f\r\nKEEP THIS FORM\r\n\f\r\n";
  for (int round = 0; round < 40; ++round) printout += "\xff\x11\x13\x18\n\r\xff\xff-";
  return printout;
}

// The caller's line on a socket pair, the program's end through the door's
// stream device (raw, or telnet as on a door's socket), the far end held by
// lrzsz's rz in `downloads`, with a relay between that speaks telnet when
// the line does. `Wire` is every byte the program's end sent.
class RzOnALine {
 public:
  RzOnALine(const fs::path& downloads, StreamTerminalDevice::Protocol protocol)
      : protocol_(protocol) {
    int line[2];
    int toRz[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toRz), 0);
    program_ = line[0];
    device_.emplace(program_, program_, protocol);
    test_support::ReceiverFileActions actions(toRz[1], downloads);
    char rz[] = "rz";
    char quiet[] = "-q";
    char* arguments[] = {rz, quiet, nullptr};
    // rz needs nothing of the test's environment but the way to itself.
    std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    char* environment[] = {path.data(), nullptr};
    EXPECT_EQ(::posix_spawnp(&rz_, "rz", actions.Get(), nullptr, arguments, environment), 0);
    ::close(toRz[1]);
    relay_ = std::thread([this, far = line[1], rzEnd = toRz[0]] { Relay(far, rzEnd); });
  }
  ~RzOnALine() {
    if (relay_.joinable()) {
      ::kill(rz_, SIGKILL);
      relay_.join();
    }
    ::close(program_);
  }

  // The printer terminal of a port on this line.
  PrinterTerminal Terminal() {
    PrinterTerminal terminal;
    terminal.transfer = [this](const std::function<void(const PrinterTerminal::Line&)>& use) {
      use(PrinterTerminal::Line{
          [this](std::string_view bytes) {
            if (!device_->Write(bytes)) throw ProgramExit{kExitHangUp, {}, ExitReason::kHangUp};
          },
          [this](int timeout, bool, std::string& bytes) {
            if (device_->Wait(timeout).input) {
              std::string read;
              if (device_->Read(read) == ReadStatus::kEnd) {
                throw ProgramExit{kExitHangUp, {}, ExitReason::kHangUp};
              }
              bytes += read;
            }
            return false;
          }});
      return true;
    };
    return terminal;
  }
  // rz's wait status once it has ended.
  int Finish() {
    relay_.join();
    return status_;
  }
  const std::string& Wire() const { return wire_; }

 private:
  void Relay(int far, int rzEnd) {
    TelnetDecoder decoder;
    bool rzOpen = true;
    while (rzOpen) {
      pollfd watched[2] = {{far, POLLIN, 0}, {rzEnd, POLLIN, 0}};
      if (::poll(watched, 2, -1) < 0) continue;
      char buffer[8192];
      if (watched[0].revents != 0) {
        const ssize_t count = ::read(far, buffer, sizeof buffer);
        if (count > 0) {
          const std::string_view bytes(buffer, static_cast<std::size_t>(count));
          wire_ += bytes;
          std::string data;
          if (protocol_ == StreamTerminalDevice::Protocol::kTelnet) {
            decoder.Feed(bytes, data);
          } else {
            data = bytes;
          }
          if (!WriteAll(rzEnd, data)) rzOpen = false;
        }
      }
      if (watched[1].revents != 0) {
        const ssize_t count = ::read(rzEnd, buffer, sizeof buffer);
        if (count <= 0) {
          rzOpen = false;
        } else {
          const std::string_view bytes(buffer, static_cast<std::size_t>(count));
          WriteAll(far, protocol_ == StreamTerminalDevice::Protocol::kTelnet ? TelnetEncode(bytes)
                                                                             : std::string(bytes));
        }
      }
    }
    ::waitpid(rz_, &status_, 0);
    ::close(rzEnd);
    ::close(far);
  }
  static bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  StreamTerminalDevice::Protocol protocol_;
  int program_ = -1;
  std::optional<StreamTerminalDevice> device_;
  pid_t rz_ = -1;
  int status_ = -1;
  std::thread relay_;
  std::string wire_;
};

struct Setting {
  TempFolder temporary;
  test_support::EnvironmentSetting tmpdir{"TMPDIR", temporary.Path().c_str()};
};

TEST(ZmodemPrinterPortTest, NamesThatCannotArriveAsTheyAreAreRefusedAtStart) {
  PrinterTerminal terminal;
  for (const char* destination : {"zmodem:", "zmodem:a/b", "zmodem:.", "zmodem:..", "zmodem:a\x01"}) {
    SCOPED_TRACE(destination);
    const std::optional<ProgramExit> end = EndOf([&] { ZmodemPrinterPort(destination, terminal); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, kExitFailure);
    EXPECT_EQ(end->message.rfind("Device unavailable (printer ", 0), 0u) << end->message;
  }
}

TEST(ZmodemPrinterPortTest, NothingPrintedSendsNothing) {
  Setting setting;
  PrinterTerminal terminal;
  bool transferred = false;
  terminal.transfer = [&](const std::function<void(const PrinterTerminal::Line&)>&) {
    transferred = true;
    return true;
  };
  ZmodemPrinterPort port("zmodem:application.txt", terminal);
  port.Close();
  EXPECT_FALSE(transferred);
  EXPECT_TRUE(fs::is_empty(setting.temporary.Path()));
}

// rz receives the file byte for byte on a raw line and through a door's
// telnet socket, where every 0xFF of the stream goes doubled; nothing of
// the printout is ever on disk on the program's side.
TEST(ZmodemPrinterPortTest, CallerReceivesTheFileOnARawLineAndThroughTelnet) {
  for (const auto protocol :
       {StreamTerminalDevice::Protocol::kRaw, StreamTerminalDevice::Protocol::kTelnet}) {
    const bool telnet = protocol == StreamTerminalDevice::Protocol::kTelnet;
    SCOPED_TRACE(telnet ? "telnet" : "raw");
    TempFolder downloads;  // before Setting: not in the temporary folder
    Setting setting;
    RzOnALine line(downloads.Path(), protocol);
    PrinterTerminal terminal = line.Terminal();
    ZmodemPrinterPort port("zmodem:my application.txt", terminal);
    port.Send(Printout().substr(0, 20));
    port.Send(Printout().substr(20));
    EXPECT_TRUE(fs::is_empty(setting.temporary.Path()));
    const std::optional<ProgramExit> end = EndOf([&] { port.Close(); });
    EXPECT_FALSE(end.has_value()) << end->message;
    EXPECT_EQ(line.Finish(), 0);
    EXPECT_EQ(ReadFileBytes(downloads.Path() / "my application.txt"), Printout());
    EXPECT_TRUE(fs::is_empty(setting.temporary.Path()));
    // The data's 0xFF go bare (they are no control characters), so the
    // wire holds them: doubled on telnet, as the protocol of the socket
    // wants.
    EXPECT_EQ(line.Wire().find("\xff\xff\xff\xff") != std::string::npos, telnet);
    EXPECT_NE(line.Wire().find('\xff'), std::string::npos);
  }
}

TEST(ZmodemPrinterPortTest, FileTheCallerRefusesIsKeptPrivately) {
  TempFolder downloads;  // before Setting: not in the temporary folder
  Setting setting;
  const std::string older = downloads.Write("application.txt", "an older download\n");
  RzOnALine line(downloads.Path(), StreamTerminalDevice::Protocol::kRaw);
  PrinterTerminal terminal = line.Terminal();
  ZmodemPrinterPort port("zmodem:application.txt", terminal);
  port.Send(Printout());
  const std::optional<ProgramExit> end = EndOf([&] { port.Close(); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(line.Finish(), 0);
  EXPECT_EQ(end->status, kExitFailure);
  EXPECT_EQ(end->message,
            "Device fault (printer zmodem:application.txt: the caller's program refused the file)");
  EXPECT_EQ(ReadFileBytes(older), "an older download\n");
  const std::vector<fs::path> kept = test_support::FilesOfSubfolders(setting.temporary.Path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(end->logDetail, "the printout is kept in " + kept[0].string());
  EXPECT_EQ(ReadFileBytes(kept[0]), Printout());
  EXPECT_EQ(fs::status(kept[0]).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(kept[0].parent_path()).permissions() & fs::perms::mask,
            fs::perms::owner_all);
}

// An end that comes from the line (a hang-up, SIGTERM, the caller's time)
// ends the program as it would anywhere, with the printout kept; without a
// temporary folder to keep it in, the log says so and no part stays.
TEST(ZmodemPrinterPortTest, AnEndDuringTheWaitKeepsThePrintout) {
  struct Case {
    const char* name;
    ProgramExit thrown;
    const char* message;  // empty: the end's own
  };
  const Case cases[] = {
      {"a hang-up", ProgramExit{kExitHangUp, {}, ExitReason::kHangUp},
       "Device fault (printer zmodem:application.txt: the caller hung up during the transfer)"},
      {"SIGTERM", ProgramExit{kExitTerminated, {}, ExitReason::kTerminated},
       "Device fault (printer zmodem:application.txt: the transfer was stopped by SIGTERM)"},
      {"the time is up", ProgramExit{kExitNormal, {}, ExitReason::kTimeUp}, ""},
  };
  for (const Case& test : cases) {
    for (const bool folderGone : {false, true}) {
      SCOPED_TRACE(std::string(test.name) + (folderGone ? ", no temporary folder" : ""));
      Setting setting;
      const fs::path missing = setting.temporary.Path() / "missing";
      test_support::EnvironmentSetting tmpdir("TMPDIR",
                                              (folderGone ? missing : setting.temporary.Path()).c_str());
      PrinterTerminal terminal;
      std::string written;
      terminal.transfer = [&](const std::function<void(const PrinterTerminal::Line&)>& use) {
        use(PrinterTerminal::Line{[&](std::string_view bytes) { written += bytes; },
                                  [&](int, bool, std::string&) -> bool { throw test.thrown; }});
        return true;
      };
      ZmodemPrinterPort port("zmodem:application.txt", terminal);
      port.Send(Printout());
      const std::optional<ProgramExit> end = EndOf([&] { port.Close(); });
      ASSERT_TRUE(end.has_value());
      EXPECT_EQ(end->status, test.thrown.status);
      EXPECT_EQ(end->reason, test.thrown.reason);
      EXPECT_EQ(end->message, test.message);
      EXPECT_NE(written.find("Your printout comes to you as the file application.txt"),
                std::string::npos);
      const std::vector<fs::path> kept = test_support::FilesOfSubfolders(setting.temporary.Path());
      if (folderGone) {
        EXPECT_TRUE(kept.empty());
        EXPECT_EQ(end->logDetail, "the printout could not be kept: No such file or directory");
      } else {
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadFileBytes(kept[0]), Printout());
        EXPECT_EQ(end->logDetail, "the printout is kept in " + kept[0].string());
      }
    }
  }
}

TEST(ZmodemPrinterPortTest, ATerminalThatHasGoneKeepsThePrintout) {
  Setting setting;
  PrinterTerminal terminal;
  terminal.transfer = [](const std::function<void(const PrinterTerminal::Line&)>&) {
    return false;
  };
  ZmodemPrinterPort port("zmodem:application.txt", terminal);
  port.Send(Printout());
  const std::optional<ProgramExit> end = EndOf([&] { port.Close(); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, kExitFailure);
  EXPECT_EQ(test_support::FilesOfSubfolders(setting.temporary.Path()).size(), 1u);
}

}  // namespace
}  // namespace netmeridian
