/*
 * Gives the test process a private /dev whose log socket the test itself reads, then undoes it.
 * The constructor works in a fixed order: keep handles on the old namespace and folder, enter a
 * new namespace, cut propagation, move the machine's devices aside, and only then cover /dev. A
 * step that goes wrong records the reason and calls Leave, which the destructor calls too. Take
 * drains the socket and parses each datagram.
 */
#include "e2e/harness/private_syslog.h"

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <system_error>

namespace netmeridian::e2e {

namespace {

constexpr const char* kLogPath = "/dev/log";

// A message in another format keeps only its raw text; its pid stays -1, so MessagesOf does not
// pick it for a real process.
SyslogMessage Parse(std::string raw) {
  static const std::regex kFormat(
      R"(^<(\d+)>[A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d ([^\[]+)\[(\d+)\]: (.*)$)");
  SyslogMessage message;
  std::smatch parts;
  if (std::regex_match(raw, parts, kFormat)) {
    // The priority is facility times 8 plus severity: 86 gives facility 10 and severity 6.
    const int priority = std::stoi(parts[1]);
    message.facility = priority / 8;
    message.severity = priority % 8;
    message.ident = parts[2];
    message.pid = static_cast<pid_t>(std::stol(parts[3]));
    message.text = parts[4];
  }
  // Moved only now, because the match results point into `raw`.
  message.raw = std::move(raw);
  return message;
}

}  // namespace

PrivateSyslog::PrivateSyslog(Logger logger) {
  if (::geteuid() != 0) {
    unavailable_ = "a private mount namespace needs root";
    return;
  }
  // Both handles must be taken before unshare: Leave needs the first to rejoin the namespace and
  // the second to return to the working folder.
  originalNamespace_ = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
  originalFolder_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (originalNamespace_ < 0 || originalFolder_ < 0) {
    Fail("open /proc/self/ns/mnt and the current folder");
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "netmeridian-syslog-XXXXXX");
  if (::mkdtemp(pattern.data()) == nullptr) {
    Fail("mkdtemp");
    return;
  }
  folder_ = pattern;
  const std::filesystem::path machineDevices = folder_ / "dev";
  if (::mkdir(machineDevices.c_str(), 0755) != 0) {
    Fail("mkdir");
    return;
  }

  if (::unshare(CLONE_NEWNS) != 0) {
    Fail("unshare(CLONE_NEWNS)");
    return;
  }
  entered_ = true;
  // Before anything is mounted: nothing may propagate to the machine.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    Fail("making / private");
    return;
  }
  // Has to come before the tmpfs, which hides the machine's /dev; the links made below lead to
  // this copy. MS_REC brings along mounts beneath it, such as /dev/pts.
  if (::mount("/dev", machineDevices.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
    Fail("bind-mounting /dev");
    return;
  }
  if (::mount("tmpfs", "/dev", "tmpfs", MS_NOSUID, "mode=0755") != 0) {
    Fail("mounting a tmpfs on /dev");
    return;
  }
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(machineDevices, error)) {
    const std::string name = entry.path().filename().string();
    if (name == "log") continue;  // the machine's logger stays out of reach
    if (::symlink(entry.path().c_str(), ("/dev/" + name).c_str()) != 0) {
      Fail("linking /dev/" + name);
      return;
    }
  }
  if (error) {
    unavailable_ = "listing the machine's /dev: " + error.message();
    Leave();
    return;
  }
  if (logger == Logger::kNone) return;

  // Non-blocking, so that Take can stop at an empty queue instead of waiting.
  socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, kLogPath, sizeof address.sun_path - 1);
  if (socket_ < 0 ||
      ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    Fail("binding a datagram socket to /dev/log");
    return;
  }
  ::chmod(kLogPath, 0666);
  // Closing does not remove the socket's file, so /dev/log still exists but nothing answers there.
  if (logger == Logger::kGone) {
    ::close(socket_);
    socket_ = -1;
  }
}

PrivateSyslog::~PrivateSyslog() { Leave(); }

bool PrivateSyslog::Fail(const std::string& step) {
  // Reads errno before Leave, whose own calls may change it.
  unavailable_ = step + ": " + std::strerror(errno);
  Leave();
  return false;
}

// May run twice, first from Fail and then from the destructor: descriptors go back to -1 and the
// folder is cleared, so the second run finds nothing left to close or remove.
void PrivateSyslog::Leave() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  bool back = !entered_;
  if (entered_ && ::setns(originalNamespace_, CLONE_NEWNS) == 0) {
    back = true;
    entered_ = false;
    // Joining a mount namespace moves to its root folder.
    [[maybe_unused]] const int ignored = originalFolder_ >= 0 ? ::fchdir(originalFolder_) : 0;
  }
  if (originalNamespace_ >= 0) ::close(originalNamespace_);
  if (originalFolder_ >= 0) ::close(originalFolder_);
  originalNamespace_ = originalFolder_ = -1;
  // Outside the namespace the folder's "dev" is empty again. Only empty
  // folders are removed, never recursively: inside, "dev" is the machine's
  // /dev itself.
  if (back && !folder_.empty()) {
    ::rmdir((folder_ / "dev").c_str());
    ::rmdir(folder_.c_str());
  }
  folder_.clear();
}

std::vector<SyslogMessage> PrivateSyslog::Take() {
  std::vector<SyslogMessage> messages;
  if (socket_ < 0) return messages;
  for (;;) {
    char buffer[8192];
    const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
    // An empty queue ends the loop with -1. A datagram of length 0 is still a message and is kept.
    if (got < 0) break;
    messages.push_back(Parse(std::string(buffer, static_cast<std::size_t>(got))));
  }
  return messages;
}

std::vector<SyslogMessage> MessagesOf(const std::vector<SyslogMessage>& messages, pid_t pid) {
  std::vector<SyslogMessage> chosen;
  for (const SyslogMessage& message : messages) {
    if (message.pid == pid) chosen.push_back(message);
  }
  return chosen;
}

}  // namespace netmeridian::e2e
