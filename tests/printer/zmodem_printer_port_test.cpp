#include "printer/zmodem_printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/program_exit.h"
#include "support/environment_setting.h"
#include "support/temp_folder.h"

namespace netmeridian {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::TempFolder;

constexpr std::string_view kPrintout = "\x12" "APPLICATION\r\n\f\r\nKEEP THIS FORM\r\n\f\r\n";

// A stand-in for sz, so that each way a transfer ends can be had at will:
// it notes its arguments, says "sending" on the terminal it was given, and
// then runs `then` (with $file, the path it was asked to send).
std::string FakeSender(const TempFolder& folder, const std::string& then) {
  const std::string path = folder.Write(
      "fake-sz", "#!/bin/sh\n"
                 "printf '%s\\n' \"$@\" > '" + (folder.Path() / "arguments").string() + "'\n"
                 "for file; do :; done\n"
                 "printf sending\n" + then + "\n");
  ::chmod(path.c_str(), 0700);
  return path;
}

// The terminal lent to the sender: its output is a file the test reads,
// its input what the caller sends during each lending in turn (nothing
// once `typed` has run out).
struct LentTerminal {
  PrinterTerminal terminal;
  int lendings = 0;
  std::vector<std::string> typed;
  explicit LentTerminal(const TempFolder& folder, bool gone = false) {
    const std::string screen = (folder.Path() / "terminal").string();
    const std::string keys = (folder.Path() / "typed").string();
    terminal.lend = [this, screen, keys,
                     gone](const std::function<void(PrinterTerminal::Lent)>& use) {
      if (gone) return false;
      const std::size_t lending = static_cast<std::size_t>(lendings++);
      std::ofstream(keys, std::ios::binary) << (lending < typed.size() ? typed[lending] : "");
      const int input = ::open(keys.c_str(), O_RDONLY | O_CLOEXEC);
      const int output = ::open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      use(PrinterTerminal::Lent{input, output});
      ::close(output);
      ::close(input);
      return true;
    };
  }
};

std::optional<ProgramExit> EndOf(const std::function<void()>& action) {
  try {
    action();
  } catch (ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

struct Setting {
  TempFolder sender;  // the fake sz and what it noted
  TempFolder temporary;
  test_support::EnvironmentSetting tmpdir{"TMPDIR", temporary.Path().c_str()};
  // The private folder and the printout in it, when there is one.
  std::optional<fs::path> KeptPrintout() const {
    for (const fs::directory_entry& folder : fs::directory_iterator(temporary.Path())) {
      for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
        return file.path();
      }
    }
    return std::nullopt;
  }
};

TEST(ZmodemPrinterPortTest, SentPrintoutLeavesNothingBehind) {
  TempFolder received;  // before Setting: not in the temporary folder
  Setting setting;
  LentTerminal lent(setting.sender);
  PrinterWait wait;
  ZmodemPrinterPort port("zmodem:my application.txt", lent.terminal, wait,
                         FakeSender(setting.sender, "cp \"$file\" '" + received.Path().string() +
                                                        "/' && rm \"$file\""));
  port.Send(kPrintout.substr(0, 14));
  port.Send(kPrintout.substr(14));
  EXPECT_EQ(lent.lendings, 0) << "nothing is sent before the end";
  port.Close();
  port.Close();
  EXPECT_EQ(lent.lendings, 1);
  EXPECT_EQ(ReadFileBytes(received.Path() / "my application.txt"), kPrintout);
  // Under the last screen, the notice names the file as the caller gets
  // it and the keys of the wait; then sz writes to the terminal lent to it.
  const std::string screen = ReadFileBytes(setting.sender.Path() / "terminal");
  EXPECT_TRUE(screen.ends_with("Ctrl+C cancels.\r\nsending")) << screen;
  EXPECT_NE(screen.find("the file my application.txt by ZMODEM"), std::string::npos) << screen;
  EXPECT_EQ(screen.find(setting.temporary.Path().string()), std::string::npos)
      << "no path of this machine on the caller's screen";
  // Quiet, binary, removed once sent; the file's own name is what is sent.
  const std::string file = ReadFileBytes(setting.sender.Path() / "arguments");
  EXPECT_EQ(file.substr(0, 12), "-q\n-b\n-u\n--\n");
  EXPECT_EQ(fs::path(file.substr(12, file.size() - 13)).filename(), "my application.txt");
  EXPECT_FALSE(setting.KeptPrintout()) << "the private folder goes too";
  EXPECT_TRUE(fs::is_empty(setting.temporary.Path()));
}

TEST(ZmodemPrinterPortTest, NothingPrintedSendsNothing) {
  Setting setting;
  LentTerminal lent(setting.sender);
  PrinterWait wait;
  ZmodemPrinterPort port("zmodem:application.txt", lent.terminal, wait,
                         FakeSender(setting.sender, "exit 1"));
  port.Close();
  EXPECT_EQ(lent.lendings, 0);
  EXPECT_TRUE(fs::is_empty(setting.temporary.Path()));
}

TEST(ZmodemPrinterPortTest, TransferThatFailsKeepsThePrintoutAndNamesIt) {
  const struct {
    const char* name;
    std::string then;
    bool terminalGone;
    int status;
    std::string detail;
  } cases[] = {
      {"sz fails", "exit 128", false, kExitFailure,
       "Device fault (printer zmodem:app.txt: the file was not received, sz ended with exit "
       "status 128"},
      {"the caller refuses", "exit 0", false, kExitFailure,
       "Device fault (printer zmodem:app.txt: the caller's program refused the file"},
      {"sz is killed", "kill -KILL $$", false, kExitFailure,
       "Device fault (printer zmodem:app.txt: sz was ended by signal 9 (Killed)"},
      {"the terminal has gone", "exit 0", true, kExitFailure,
       "Device fault (printer zmodem:app.txt: the caller's terminal has gone"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Setting setting;
    LentTerminal lent(setting.sender, test.terminalGone);
    PrinterWait wait;
    ZmodemPrinterPort port("zmodem:app.txt", lent.terminal, wait,
                           FakeSender(setting.sender, test.then));
    port.Send(kPrintout);
    const std::optional<ProgramExit> end = EndOf([&] { port.Close(); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, test.status);
    const std::optional<fs::path> kept = setting.KeptPrintout();
    ASSERT_TRUE(kept);
    // The caller reads the message; where the printout is kept is for the
    // operator's log alone.
    EXPECT_EQ(end->message, test.detail + ")");
    EXPECT_EQ(end->logDetail, "the printout is kept in " + kept->string());
    EXPECT_EQ(kept->filename(), "app.txt");
    EXPECT_EQ(ReadFileBytes(*kept), kPrintout);
    EXPECT_EQ(fs::status(*kept).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(kept->parent_path()).permissions() & fs::perms::mask,
              fs::perms::owner_all);
    EXPECT_FALSE(EndOf([&] { port.Close(); })) << "a second Close does nothing";
  }
}

// SIGTERM, a hang-up or Ctrl+C while sz has the terminal: sz is stopped
// with that signal, the wait goes on until it has ended, and the program
// ends with the signal's status, still naming the printout kept.
// A signal as the sender sees it arrive: the sender writes to the FIFO
// `path` once it is ready, which wakes the wait as the signal handler's
// self-pipe would, and from then on `endStatus` is the pending ending.
struct SignalFromTheSender {
  std::string path;
  int descriptor = -1;
  bool signalled = false;
  SignalFromTheSender(const TempFolder& folder, int endStatus, PrinterWaitSources& sources)
      : path((folder.Path() / "wake").string()) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    sources.signalDescriptor = descriptor;
    sources.drainSignalDescriptor = [this] {
      char drain[16];
      while (::read(descriptor, drain, sizeof drain) > 0) signalled = true;
    };
    sources.pendingEndStatus = [this, endStatus] { return signalled ? endStatus : 0; };
  }
  ~SignalFromTheSender() { ::close(descriptor); }
  SignalFromTheSender(const SignalFromTheSender&) = delete;
  SignalFromTheSender& operator=(const SignalFromTheSender&) = delete;
};

TEST(ZmodemPrinterPortTest, EndingSignalDuringTheTransferIsPassedOnToSz) {
  const struct {
    int endStatus;
    const char* signal;
  } cases[] = {{kExitTerminated, "SIGTERM"}, {kExitHangUp, "SIGHUP"}, {kExitBreak, "SIGINT"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.signal);
    Setting setting;
    LentTerminal lent(setting.sender);
    const std::string noted = (setting.sender.Path() / "ended").string();
    // The signal arrives once the sender is ready for it.
    PrinterWaitSources sources;
    SignalFromTheSender signal(setting.sender, test.endStatus, sources);
    const std::string& wake = signal.path;
    PrinterWait wait(std::move(sources));
    // It notes the signal that ends it.
    ZmodemPrinterPort port(
        "zmodem:app.txt", lent.terminal, wait,
        FakeSender(setting.sender, "for s in INT HUP TERM; do trap \"echo $s > '" + noted +
                                       "'; exit 1\" $s; done; echo > '" + wake +
                                       "'; while :; do sleep 0.05; done"));
    port.Send(kPrintout);
    const std::optional<ProgramExit> end = EndOf([&] { port.Close(); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, test.endStatus);
    EXPECT_EQ(ReadFileBytes(noted), std::string(test.signal).substr(3) + "\n");
    EXPECT_NE(end->message.find(std::string("the transfer was stopped by ") + test.signal),
              std::string::npos)
        << end->message;
    EXPECT_TRUE(end->logDetail.starts_with("the printout is kept in ")) << end->logDetail;
    ASSERT_TRUE(setting.KeptPrintout());
    EXPECT_EQ(ReadFileBytes(*setting.KeptPrintout()), kPrintout);
  }
}

// A sz that stops reading its input while the caller goes on sending (a
// flood, a caller's program gone wild) must not stop the wait: the caller's
// bytes that do not fit are dropped, and a SIGTERM still reaches sz. The
// stand-in reads nothing and gives up by itself after ten seconds, so that
// a relay that blocks fails the test instead of hanging it.
TEST(ZmodemPrinterPortTest, ASenderThatStopsReadingKeepsNoSignalAway) {
  Setting setting;
  LentTerminal lent(setting.sender);
  const std::string kAnswer = "**\x18" "B0100000023be50\r\x8a\x11";
  lent.typed = {kAnswer + std::string(4u << 20, 'x')};
  const std::string noted = (setting.sender.Path() / "ended").string();
  PrinterWaitSources sources;
  SignalFromTheSender signal(setting.sender, kExitTerminated, sources);
  const std::string& wake = signal.path;
  PrinterWait wait(std::move(sources));
  ZmodemPrinterPort port(
      "zmodem:app.txt", lent.terminal, wait,
      FakeSender(setting.sender, "trap \"echo TERM > '" + noted +
                                     "'; exit 1\" TERM; sleep 0.5; echo > '" + wake +
                                     "'; i=0; while [ $i -lt 200 ]; do sleep 0.05; "
                                     "i=$((i+1)); done"));
  port.Send(kPrintout);
  const std::optional<ProgramExit> end = EndOf([&] { port.Close(); });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, kExitTerminated);
  EXPECT_EQ(ReadFileBytes(noted), "TERM\n") << "the signal reached sz";
}

// The keys of the wait, typed before the caller's program answers: Ctrl+C
// calls the transfer off, R offers the file again. Once the program has
// sent a ZMODEM header, every byte is its own and goes to sz unchanged.
TEST(ZmodemPrinterPortTest, KeysOfTheWaitUntilTheCallersProgramAnswers) {
  const std::string kCancel = "\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b";
  const std::string kAnswer = "**\x18" "B0100000023be50\r\x8a\x11R\x03r";
  const struct {
    const char* name;
    std::vector<std::string> typed;  // in each lending
    int lendings;
    std::optional<int> status;  // none: sent
    std::string heard;          // what sz read in its last run
  } cases[] = {
      {"Ctrl+C", {"\x03"}, 1, kExitBreak, ""},
      {"Ctrl+C after other keys", {"x \x03R"}, 1, kExitBreak, ""},
      {"R, then the caller's program answers", {"R", kAnswer}, 2, std::nullopt, kAnswer},
      {"r twice", {"r", "r", kAnswer}, 3, std::nullopt, kAnswer},
      {"the caller's program answers at once", {kAnswer}, 1, std::nullopt, kAnswer},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    TempFolder received;
    Setting setting;
    LentTerminal lent(setting.sender);
    lent.typed = test.typed;
    PrinterWait wait;
    const std::string heard = (setting.sender.Path() / "heard").string();
    // Each run reads what the caller sends until it ends (or a key of the
    // wait stops it); the one that hears a ZMODEM header sends the file.
    ZmodemPrinterPort port(
        "zmodem:app.txt", lent.terminal, wait,
        FakeSender(setting.sender, "cat > '" + heard + "'; if grep -q B01 '" + heard +
                                       "'; then cp \"$file\" '" + received.Path().string() +
                                       "/' && rm \"$file\"; else sleep 10; fi"));
    port.Send(kPrintout);
    const std::optional<ProgramExit> end = EndOf([&] { port.Close(); });
    EXPECT_EQ(lent.lendings, test.lendings);
    const std::string screen = ReadFileBytes(setting.sender.Path() / "terminal");
    if (test.status) {
      ASSERT_TRUE(end);
      EXPECT_EQ(end->status, *test.status);
      EXPECT_EQ(end->reason, ExitReason::kPrinterFault) << "the log tells where it is kept";
      EXPECT_EQ(end->message,
                "Device fault (printer zmodem:app.txt: the caller cancelled the transfer with "
                "Ctrl+C)");
      // The ZMODEM cancel, for a program that started on the offer.
      EXPECT_TRUE(screen.ends_with(kCancel)) << screen;
      ASSERT_TRUE(setting.KeptPrintout());
      EXPECT_EQ(ReadFileBytes(*setting.KeptPrintout()), kPrintout);
    } else {
      EXPECT_FALSE(end) << end->message;
      EXPECT_EQ(ReadFileBytes(received.Path() / "app.txt"), kPrintout);
      EXPECT_EQ(ReadFileBytes(heard), test.heard);
      EXPECT_EQ(screen.find(kCancel), std::string::npos);
    }
  }
}

TEST(ZmodemPrinterPortTest, NameThatIsNoPlainFileNameIsRefusedAtOnce) {
  const struct {
    const char* destination;
    const char* detail;
  } cases[] = {
      {"zmodem:", "no file name follows \"zmodem:\""},
      {"zmodem:forms/app.txt", "the name the caller receives cannot hold a \"/\""},
      {"zmodem:..", "\"..\" is no file name"},
      {"zmodem:app\ttxt", "the file name holds a control character"},
  };
  Setting setting;
  LentTerminal lent(setting.sender);
  PrinterWait wait;
  for (const auto& test : cases) {
    const std::optional<ProgramExit> end = EndOf([&] {
      ZmodemPrinterPort port(test.destination, lent.terminal, wait,
                             FakeSender(setting.sender, "exit 0"));
    });
    ASSERT_TRUE(end) << test.destination;
    EXPECT_EQ(end->status, kExitFailure);
    EXPECT_EQ(end->message, "Device unavailable (printer " + std::string(test.destination) +
                                ": " + test.detail + "; a file of this name is ./" +
                                test.destination + ")");
  }
  EXPECT_TRUE(fs::is_empty(setting.temporary.Path()));
}

}  // namespace
}  // namespace netmeridian
