#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace netmeridian::e2e {

// The telnet daemon and client of the telnet tests: Debian's inetutils ones.
inline constexpr char kTelnetDaemon[] = "/usr/sbin/telnetd";
inline constexpr char kTelnetClient[] = "/usr/bin/telnet";

// The fields of a line of /etc/inetd.conf as inetd reads them: split at
// blanks, a double-quoted text one field without its quotes.
std::vector<std::string> InetdFields(const std::string& line);

// Why a telnet login cannot be tried here (a program missing), or empty.
std::string TelnetWhyNotAvailable();

// A service on 127.0.0.1 for one caller, as inetd runs one: a listening
// socket on a port of its own, and for the connection that comes the
// server of an inetd.conf line with the socket as its standard input,
// output and error, started in `folder`. `server` is that line from its
// sixth field on: the server's path, then its arguments from argv[0]
// (`/usr/sbin/telnetd telnetd -h -E "<login program> %h"`). It runs as the
// test's user, whatever the line's fifth field says. No system service is
// touched.
class InetdService {
 public:
  InetdService(const std::filesystem::path& folder, std::vector<std::string> server);
  // Stops the listener or the daemon, whichever runs.
  ~InetdService();
  InetdService(const InetdService&) = delete;
  InetdService& operator=(const InetdService&) = delete;

  // Empty when listening; otherwise why not (no socket, cannot bind).
  const std::string& Problem() const { return problem_; }
  int Port() const { return port_; }

 private:
  std::string problem_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace netmeridian::e2e
