// A caller over SSH, as doc/remote-callers.md sets the login up: OpenSSH's
// sshd with the guide's Match block, in a configuration and with a host key
// of the test's own, on a loopback port (served as inetd serves sshd -i,
// so no port is guessed), a user of the test's own with the guide's key
// step and wrapper, and Debian's ssh client on a pty read through libvterm.
// The machine's own sshd and its configuration are never touched.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/guide_recipe.h"
#include "e2e/harness/inetd_service.h"
#include "e2e/harness/program_session.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr char kDaemon[] = "/usr/sbin/sshd";
constexpr char kClient[] = "/usr/bin/ssh";
constexpr char kKeygen[] = "/usr/bin/ssh-keygen";

// The processes of `uid` named netmeridian: the caller's program.
std::vector<pid_t> ProgramsOf(uid_t uid) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    if (command != "netmeridian") continue;
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("Uid:", 0) == 0) {
        if (std::stoul(line.substr(4)) == uid) found.push_back(std::stoi(name));
        break;
      }
    }
  }
  return found;
}

// The callers' user of the guide, made for the test: a home of its own with
// the phone list, the printouts' folder, the guide's key step run for the
// test's client key, and the guide's wrapper with this build's program
// first in its PATH. sshd runs the guide's Match block for it.
class SshLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {kDaemon, kClient, kKeygen}) {
      if (::access(program, X_OK) != 0) {
        GTEST_SKIP() << "SSH not tried: " << program
                     << " is missing (Debian packages openssh-server, openssh-client)";
      }
    }
    if (::geteuid() != 0) GTEST_SKIP() << "SSH not tried: a login of another user needs root";

    user_ = "nmssh" + std::to_string(::getpid());
    const std::filesystem::path home = home_.Path();
    // useradd gives up at once when another one holds /etc/passwd's lock.
    ASSERT_TRUE(RunShell("for try in 1 2 3 4 5; do useradd -M -U -s /bin/sh -p '*' -d " +
                         ShellQuoted(home.string()) + " " + user_ +
                         " && exit 0; sleep 0.2; done; exit 1"));
    created_ = true;
    const passwd* entry = ::getpwnam(user_.c_str());
    ASSERT_NE(entry, nullptr);
    uid_ = entry->pw_uid;

    // The caller's key pair, and the host's.
    const std::filesystem::path keys = keys_.Path();
    ASSERT_TRUE(RunShell(std::string(kKeygen) + " -q -t ed25519 -N '' -f " +
                    ShellQuoted((keys / "caller").string())));
    ASSERT_TRUE(RunShell(std::string(kKeygen) + " -q -t ed25519 -N '' -f " +
                    ShellQuoted((keys / "host_key").string())));

    // Step 1: the phone list, the printouts and the caller's public key,
    // as the guide's commands make them.
    std::filesystem::copy_file(std::filesystem::path(NETMERIDIAN_SOURCE_DIR) / "fonelist.txt",
                               home / "fonelist.txt");
    std::filesystem::create_directory(home / "printouts");
    ASSERT_TRUE(RunShell("chown -R " + user_ + ":" + user_ + " " + ShellQuoted(home.string()) +
                    " && chmod 700 " + ShellQuoted((home / "printouts").string())));
    const std::string keyStep =
        WithPaths(GuideRecipe("remote-callers.md", "install -d -o callers -g callers -m 700 ~callers/.ssh"),
                  {{"~callers", home.string()},
                   {"callers", user_},
                   {"jane.pub", (keys / "caller.pub").string()}});
    ASSERT_TRUE(RunShell("set -e\n" + keyStep)) << keyStep;

    // Step 2: the wrapper.
    const std::filesystem::path bin = home / "bin";
    std::filesystem::create_directory(bin);
    std::filesystem::create_symlink(NETMERIDIAN_BINARY, bin / "netmeridian");
    wrapper_ = bin / "netmeridian-login";
    WriteExecutable(wrapper_, WithPaths(GuideRecipe("remote-callers.md",
                                                    "#!/bin/sh\n# The only program of the callers' SSH login."),
                                        {{"PATH=/usr/local/bin:", "PATH=" + bin.string() + ":"}}));

    // Step 3: a configuration of the test's own, as Debian's begins (it
    // takes the caller's locale), with the guide's Match block at its end.
    const std::filesystem::path config = keys / "sshd_config";
    std::ofstream(config) << "HostKey " << (keys / "host_key").string() << "\n"
                          << "PidFile none\n"
                          << "UsePAM no\n"
                          << "KbdInteractiveAuthentication no\n"
                          << "PasswordAuthentication no\n"
                          << "AcceptEnv LANG LC_*\n"
                          << WithPaths(GuideRecipe("remote-callers.md", "Match User callers\n"),
                                       {{"Match User callers", "Match User " + user_},
                                        {"/usr/local/bin/netmeridian-login", wrapper_.string()}});
    // sshd keeps its unprivileged part in this folder, which Debian's
    // service makes at boot.
    std::filesystem::create_directories("/run/sshd");
    // The guide's check of the file.
    ASSERT_TRUE(RunShell(std::string(kDaemon) + " -t -f " + ShellQuoted(config.string())));
    service_ = std::make_unique<InetdService>(
        keys, std::vector<std::string>{kDaemon, "sshd", "-i", "-f", config.string()});
    ASSERT_EQ(service_->Problem(), "");
  }

  void TearDown() override {
    // A program the test left is ended, then the user goes.
    if (uid_ != 0) {
      for (const pid_t pid : ProgramsOf(uid_)) ::kill(pid, SIGKILL);
    }
    service_.reset();
    if (created_) RunShell("userdel " + user_ + " 2>/dev/null");
  }

  // Debian's ssh client as a caller: the caller's own key, and the
  // caller's locale sent over (LC_ALL=C, plain ASCII) as Debian's client
  // sends LANG and LC_*.
  PtyOptions Caller() const {
    PtyOptions options;
    options.arguments = {kClient, "-F", "/dev/null", "-p", std::to_string(service_->Port()),
                         "-i", (keys_.Path() / "caller").string(),
                         "-o", "IdentitiesOnly=yes", "-o", "BatchMode=yes",
                         "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null",
                         "-o", "LogLevel=ERROR", "-o", "SendEnv=LANG LC_*",
                         user_ + "@127.0.0.1"};
    options.environment = {{"TERM", "xterm-256color"}, {"LC_ALL", "C"}, {"LANG", "C"},
                           {"HOME", keys_.Path().string()}};
    return options;
  }

  uid_t Uid() const { return uid_; }

 private:
  test_support::TempFolder home_;
  test_support::TempFolder keys_;
  std::string user_;
  bool created_ = false;
  uid_t uid_ = 0;
  std::filesystem::path wrapper_;
  std::unique_ptr<InetdService> service_;
};

// The login reaches the start screen in UTF-8 although the caller sent an
// ASCII locale (the wrapper pins LC_ALL), looks numbers up in the home's
// list, and choice 7 ends the program and the SSH session with status 0.
TEST_F(SshLoginTest, ACallerLogsInWithTheirKeyAndLeaves) {
  PtySession caller(Caller());
  ASSERT_TRUE(caller.WaitUntil("the start screen", ShowsBanner, seconds(15)));
  EXPECT_TRUE(caller.Screen().HasTextAt(2, 4, "██  ██ ██████")) << caller.Screen().Dump();
  ASSERT_TRUE(LookUpAndLeave(caller));
  ASSERT_TRUE(caller.ExitsWith(ExitStatus::Exited(0), seconds(10)));
}

// A caller whose client has vanished (stopped, so nothing answers sshd's
// checks): the Match block's ClientAliveInterval and ClientAliveCountMax
// end the session, and the program with it, long before the wrapper's idle
// limit.
TEST_F(SshLoginTest, AVanishedCallersProgramEnds) {
  PtySession caller(Caller());
  ASSERT_TRUE(caller.WaitUntil("the start screen", ShowsBanner, seconds(15)));
  ASSERT_EQ(ProgramsOf(Uid()).size(), 1u);
  ::kill(caller.Pid(), SIGSTOP);
  const auto stopped = std::chrono::steady_clock::now();
  const bool ended = Eventually([&] { return ProgramsOf(Uid()).empty(); }, seconds(45));
  const auto took = std::chrono::steady_clock::now() - stopped;
  ::kill(caller.Pid(), SIGKILL);
  ::kill(caller.Pid(), SIGCONT);
  // sshd gives up on such a client within about 30 seconds with these
  // settings, as the guide says; without them the program would wait for
  // the wrapper's idle limit of 10 minutes.
  ASSERT_TRUE(ended) << "the program still runs 45 s after its caller vanished";
  RecordProperty("ended_after_ms",
                 static_cast<int>(std::chrono::duration_cast<milliseconds>(took).count()));
}

}  // namespace
}  // namespace netmeridian::e2e
