#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace netmeridian::e2e {

// One message as syslog(3) sends it: "<PRI>Mmm dd hh:mm:ss ident[pid]: text".
struct SyslogMessage {
  int facility = -1;
  int severity = -1;
  std::string ident;
  pid_t pid = -1;
  std::string text;
  std::string raw;
};

// A system log of the test's own, never the machine's. The test process
// moves into a mount namespace of its own (nothing it mounts is seen
// outside), where /dev is a fresh tmpfs holding links to the machine's
// devices and, as /dev/log, a datagram socket that the test reads. Programs
// started afterwards inherit the namespace. Needs root (CAP_SYS_ADMIN);
// Unavailable says why it could not be made, for GTEST_SKIP.
class PrivateSyslog {
 public:
  enum class Logger {
    kListening,  // the test's socket receives every message
    kNone,       // no /dev/log at all
    kGone,       // a socket nobody reads any more: connecting is refused
  };

  explicit PrivateSyslog(Logger logger = Logger::kListening);
  // Back to the machine's mount namespace; the private one goes with it.
  ~PrivateSyslog();
  PrivateSyslog(const PrivateSyslog&) = delete;
  PrivateSyslog& operator=(const PrivateSyslog&) = delete;

  // Empty when ready.
  const std::string& Unavailable() const { return unavailable_; }

  // The messages received so far, taken from the socket without waiting:
  // syslog(3) has delivered a program's messages by the time it ends. The
  // socket queues only a few datagrams, so take them after every run.
  std::vector<SyslogMessage> Take();

 private:
  bool Fail(const std::string& step);
  void Leave();

  std::string unavailable_;
  int originalNamespace_ = -1;
  int originalFolder_ = -1;
  bool entered_ = false;
  std::filesystem::path folder_;
  int socket_ = -1;
};

// Only the messages of process `pid`.
std::vector<SyslogMessage> MessagesOf(const std::vector<SyslogMessage>& messages, pid_t pid);

}  // namespace netmeridian::e2e
