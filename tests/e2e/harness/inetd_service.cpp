#include "e2e/harness/inetd_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "e2e/harness/child_process.h"

namespace netmeridian::e2e {

namespace {

// Closes the descriptor when the scope ends.
struct Descriptor {
  int value = -1;
  ~Descriptor() {
    if (value >= 0) ::close(value);
  }
};

// In the child between fork and exec: only async-signal-safe calls. It
// accepts one connection and becomes telnetd on it, as inetd's "nowait"
// does for each caller.
[[noreturn]] void ServeOneCaller(int listener, const char* folder, const char* server,
                                 char* const* arguments, char* const* environment) {
  // The test runner's blocked and ignored signals must not reach telnetd.
  ResetSignalsForChild();
  const int connection = ::accept(listener, nullptr, nullptr);
  if (connection < 0) ::_exit(126);
  ::close(listener);
  for (int standard = 0; standard < 3; ++standard) ::dup2(connection, standard);
  if (connection > 2) ::close(connection);
  if (::chdir(folder) != 0) ::_exit(126);
  ::execve(server, arguments, environment);
  ::_exit(127);
}

}  // namespace

std::vector<std::string> InetdFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  bool inField = false;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inField = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n')) {
      if (inField) fields.push_back(std::exchange(field, {}));
      inField = false;
    } else {
      field += c;
      inField = true;
    }
  }
  if (inField) fields.push_back(field);
  return fields;
}

std::string TelnetWhyNotAvailable() {
  if (::access(kTelnetDaemon, X_OK) != 0) {
    return std::string(kTelnetDaemon) + " is missing (Debian package inetutils-telnetd)";
  }
  if (::access(kTelnetClient, X_OK) != 0) {
    return std::string(kTelnetClient) + " is missing (Debian package inetutils-telnet)";
  }
  return {};
}

InetdService::InetdService(const std::filesystem::path& folder, std::vector<std::string> server) {
  Descriptor listener{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  if (listener.value < 0) {
    problem_ = std::string("no TCP socket: ") + std::strerror(errno);
    return;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // a port of its own, chosen by the kernel
  socklen_t length = sizeof address;
  if (::bind(listener.value, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.value, 1) != 0 ||
      ::getsockname(listener.value, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    problem_ = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
    return;
  }
  port_ = ntohs(address.sin_port);

  if (server.size() < 2) {
    problem_ = "an inetd line needs the server's path and argv[0]";
    return;
  }
  // The accepted connection must survive exec; the listener need not.
  std::vector<std::string> command(server.begin() + 1, server.end());
  std::vector<char*> arguments = Pointers(command);
  // What inetd gives its servers: a plain PATH and nothing of the test's.
  std::string path = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
  char* environment[] = {path.data(), nullptr};
  const std::string directory = folder.string();

  pid_ = ::fork();
  if (pid_ < 0) {
    problem_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  if (pid_ == 0) {
    ServeOneCaller(listener.value, directory.c_str(), server[0].c_str(), arguments.data(),
                   environment);
  }
}

InetdService::~InetdService() {
  if (pid_ <= 0) return;
  // telnetd ends its login's session as it goes, with a hang-up.
  ::kill(pid_, SIGTERM);
  // Two seconds to go, then no choice.
  Descriptor ended{static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0))};
  pollfd gone{ended.value, POLLIN, 0};
  if (ended.value < 0 || ::poll(&gone, 1, 2000) <= 0) ::kill(pid_, SIGKILL);
  CollectChild(pid_, true);
}

}  // namespace netmeridian::e2e
