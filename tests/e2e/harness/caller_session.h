#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "e2e/harness/vterm_screen.h"

namespace netmeridian::e2e {

// The program as a BBS door whose caller is not on a terminal: standard
// input and output are pipes, or the caller is the far end of a TCP
// connection on 127.0.0.1 that the program inherits as a socket descriptor
// (the DOOR32.SYS telnet way). The test plays the caller's terminal: what
// the program sends is decoded (telnet, code page 437) into libvterm.
class CallerSession {
 public:
  enum class Link { kPipes, kTelnetSocket };

  struct Options {
    std::vector<std::string> arguments;  // after the program's path
    std::map<std::string, std::optional<std::string>> environment;
    std::string workingDirectory;
    // The wire carries code page 437 (the door's default); false: UTF-8.
    bool cp437 = true;
  };

  // Makes the pipes or the connection; the program starts with Start.
  explicit CallerSession(Link link);
  // Kills the program if it still runs.
  ~CallerSession();
  CallerSession(const CallerSession&) = delete;
  CallerSession& operator=(const CallerSession&) = delete;

  // The descriptor number of the door's end of the connection, as the
  // program will inherit it (kTelnetSocket).
  int SocketHandle() const { return doorEnd_; }
  // A copy of the program's end of what it writes to the caller (the
  // screen's pipe, or the connection), for TakesNoMore; -1 before the start
  // and once the program has ended.
  int ProgramOutput() const { return outputProbe_; }
  pid_t Pid() const { return pid_; }
  void Start(Options options);

  // Bytes as the caller's terminal sends them; for telnet the test writes
  // any IAC sequence itself.
  void Send(std::string_view bytes);
  // The caller hangs up: the keys' pipe or the connection is closed.
  void HangUp();
  // The caller stops reading what the program sends (and starts again):
  // the pipe or the connection fills up and stays full.
  void StopReading(bool stopped) { stopReading_ = stopped; }
  void SendSignal(int signalNumber);
  // Gives the caller's ends (the keys' and the screen's descriptor, both
  // non-blocking meanwhile) to `use` until it returns, for a caller that
  // sends more than a Send should wait for. What `use` returns is what it
  // read of the screen, which the screen then shows.
  void LendEnds(const std::function<std::string(int keys, int screen)>& use);
  // How many bytes the program sent that the caller has not read yet.
  std::size_t UnreadOutput() const;

  ::testing::AssertionResult WaitUntil(std::string_view what,
                                       const std::function<bool(const VtermScreen&)>& predicate,
                                       milliseconds deadline = kDefaultDeadline);
  ::testing::AssertionResult HoldsFor(std::string_view what,
                                      const std::function<bool(const VtermScreen&)>& predicate,
                                      milliseconds period);
  ::testing::AssertionResult ExitsWith(ExitStatus expected,
                                       milliseconds deadline = kDefaultDeadline);

  const VtermScreen& Screen() const { return *screen_; }
  // Every byte that came over the wire, as it came.
  const std::string& Wire() const { return wire_; }
  // The wire after telnet decoding (IAC IAC as one 255), still code page 437.
  const std::string& Data() const { return data_; }
  // Telnet commands the program sent (IAC and the byte after it); a door
  // that does not renegotiate sends none.
  const std::vector<std::string>& Commands() const { return commands_; }
  // What the program wrote to standard error.
  const std::string& Errors() const { return errors_; }

 private:
  void Drain();
  void Take(std::string_view bytes);
  void PollOnce(milliseconds timeout);
  void Reap(bool block);
  ::testing::AssertionResult Failure(std::string_view what) const;

  Link link_;
  int callerRead_ = -1;   // what the program sends
  int callerWrite_ = -1;  // the caller's keys
  int doorIn_ = -1;       // the program's ends of the pipes ...
  int doorOut_ = -1;
  int doorEnd_ = -1;      // ... or of the connection
  int errorRead_ = -1;
  int outputProbe_ = -1;  // see ProgramOutput
  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool cp437_ = true;
  bool afterIac_ = false;
  bool stopReading_ = false;
  std::optional<ExitStatus> exit_;
  std::unique_ptr<VtermScreen> screen_;
  std::string wire_;
  std::string data_;
  std::vector<std::string> commands_;
  std::string errors_;
};

}  // namespace netmeridian::e2e
