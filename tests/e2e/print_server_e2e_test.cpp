// Many hosts, one print queue, as doc/operators.md sets it up: Debian's
// cupsd, started by the test on a loopback port with a configuration folder
// of its own that holds the guide's cupsd.conf lines, the guide's lpadmin
// line for a queue whose device is a backend of the test's own that keeps
// each job as it came, and the program printing through the guide's
// command. The machine's own CUPS is never touched.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness/child_process.h"
#include "e2e/harness/dialogues.h"
#include "e2e/harness/guide_recipe.h"
#include "e2e/harness/program_session.h"
#include "e2e/harness/signup_dialogue.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

using std::chrono::seconds;
namespace fs = std::filesystem;

constexpr char kDaemon[] = "/usr/sbin/cupsd";
constexpr char kLp[] = "/usr/bin/lp";
constexpr char kQueueName[] = "lobby";

// A port on 127.0.0.1 that the kernel has just handed out, for cupsd's
// Listen: cupsd takes no socket of ours.
int FreeLoopbackPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (probe >= 0) ::close(probe);
  return port;
}

// The backend: each job's bytes into DEVICE_URI's folder as job-ID, whole
// or not at all. cupsd runs a backend of mode 0700 as root.
constexpr char kKeepingBackend[] = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'direct keep "Unknown" "Keeps each job"'; exit 0; }
folder=${DEVICE_URI#keep:}
if [ -n "$6" ]; then cat "$6"; else cat; fi >"$folder/.job-$1" && mv "$folder/.job-$1" "$folder/job-$1"
)";

// cupsd with the guide's cupsd.conf lines (its address for this port) and
// the guide's queue, whose device is the keeping backend.
class PrintServer {
 public:
  PrintServer() : port_(FreeLoopbackPort()) {
    const fs::path root = folder_.Path();
    for (const char* sub : {"conf", "bin/backend", "spool", "cache", "state", "tmp", "log", "ssl",
                            "jobs"}) {
      fs::create_directories(root / sub);
    }
    // The programs that cupsd runs, but for the backends, are Debian's.
    for (const char* sub : {"daemon", "filter", "monitor", "notifier", "cgi-bin"}) {
      fs::create_directory_symlink(fs::path("/usr/lib/cups") / sub, root / "bin" / sub);
    }
    const fs::path backend = root / "bin/backend/keep";
    std::ofstream(backend) << kKeepingBackend;
    fs::permissions(backend, fs::perms::owner_all);
    std::ofstream(root / "conf/cups-files.conf")
        << "ServerRoot " << (root / "conf").string() << "\n"
        << "ServerBin " << (root / "bin").string() << "\n"
        << "RequestRoot " << (root / "spool").string() << "\n"
        << "CacheDir " << (root / "cache").string() << "\n"
        << "StateDir " << (root / "state").string() << "\n"
        << "TempDir " << (root / "tmp").string() << "\n"
        << "ServerKeychain " << (root / "ssl").string() << "\n"
        << "ErrorLog " << (root / "log/error_log").string() << "\n"
        << "AccessLog " << (root / "log/access_log").string() << "\n"
        << "PageLog " << (root / "log/page_log").string() << "\n"
        << "SystemGroup root\nUser lp\nGroup lp\n";
    std::ofstream(root / "conf/cupsd.conf")
        << "LogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
        << WithPaths(GuideRecipe("operators.md", "Listen "),
                     {{"192.0.2.10:631", Address()}});
  }

  ~PrintServer() { Stop(); }

  ::testing::AssertionResult Start() {
    const fs::path root = folder_.Path();
    std::vector<std::string> arguments = {kDaemon, "-f", "-c", (root / "conf/cupsd.conf").string(),
                                          "-s", (root / "conf/cups-files.conf").string()};
    pid_ = ::fork();
    if (pid_ == 0) {
      ResetSignalsForChild();
      // A test that dies leaves no server behind.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      std::vector<char*> pointers = Pointers(arguments);
      ::execv(kDaemon, pointers.data());
      ::_exit(127);
    }
    // lpstat -r exits 0 whether or not the scheduler answers: its words say.
    const std::string answering = Client("lpstat") + " -r 2>/dev/null | grep -qx 'scheduler is running'";
    if (!Eventually([&] { return RunShell(answering); }, seconds(20))) {
      return ::testing::AssertionFailure() << "cupsd did not answer on " << Address();
    }
    // The guide's queue, with the keeping backend for the printer.
    const std::string lpadmin = WithPaths(GuideRecipe("operators.md", "lpadmin -p lobby "),
                                          {{"usb://Epson/LX-350", "keep:" + Jobs().string()}});
    if (!RunShell("CUPS_SERVER=" + Address() + " " + lpadmin)) {
      return ::testing::AssertionFailure() << "the guide's " << lpadmin << " failed";
    }
    return ::testing::AssertionSuccess();
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    CollectChild(pid_, true);
    pid_ = -1;
  }

  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // A CUPS command for this server.
  std::string Client(const std::string& command) const {
    return "CUPS_SERVER=" + Address() + " " + command;
  }
  fs::path Jobs() const { return folder_.Path() / "jobs"; }

  // The job data that CUPS keeps in its spool (d files; c files hold a
  // job's attributes).
  std::vector<std::string> SpooledData() const {
    std::vector<std::string> data;
    for (const auto& entry : fs::directory_iterator(folder_.Path() / "spool")) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("d")) data.push_back(name);
    }
    return data;
  }

  // The jobs the backend has kept, by job id.
  std::map<int, std::string> Kept() const {
    std::map<int, std::string> jobs;
    for (const auto& entry : fs::directory_iterator(Jobs())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("job-", 0) == 0) {
        jobs[std::stoi(name.substr(4))] = test_support::ReadFileBytes(entry.path());
      }
    }
    return jobs;
  }

 private:
  test_support::TempFolder folder_;
  int port_;
  pid_t pid_ = -1;
};

class PrintServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {kDaemon, kLp}) {
      if (::access(program, X_OK) != 0) {
        GTEST_SKIP() << "CUPS not tried: " << program
                     << " is missing (Debian packages cups, cups-client)";
      }
    }
    if (::geteuid() != 0) GTEST_SKIP() << "CUPS not tried: cupsd's own configuration needs root";
    server_ = std::make_unique<PrintServer>();
    ASSERT_TRUE(server_->Start());
  }

  // The guide's print command for this server.
  std::string Printer() const {
    return WithPaths(GuideRecipe("operators.md", "NETMERIDIAN_PRINTER='|lp -E -h "),
                     {{"printhost.example.org:631", server_->Address()}});
  }

  // A run whose printout goes to the server, as the guide's line sets it.
  ProgramOptions ThroughTheServer() const {
    std::string line = Printer();
    line = line.substr(line.find('\'') + 1);
    line = line.substr(0, line.find('\''));
    ProgramOptions options;
    options.environment["NETMERIDIAN_PRINTER"] = line;
    options.environment["PATH"] = "/usr/bin:/bin";
    // lp -E keeps the server's certificate in the user's ~/.cups.
    options.environment["HOME"] = home_.Path().string();
    return options;
  }

  bool KeptJobs(std::size_t count) const {
    return Eventually([&] { return server_->Kept().size() >= count; }, seconds(30));
  }

  std::unique_ptr<PrintServer> server_;

 private:
  test_support::TempFolder home_;
};

// One signup printed through the server arrives as one job, byte for byte
// the printout that a printer file gets, and CUPS keeps no copy of it.
TEST_F(PrintServerTest, ASignupArrivesByteForByte) {
  ProgramSession alone;
  ProgramSession served(ThroughTheServer());
  for (ProgramSession* session : {&alone, &served}) {
    ASSERT_TRUE(signup::SignUp(*session, CardApplicant(), signup::Account::kLeisureTime));
    ASSERT_TRUE(session->ExitsWith(ExitStatus::Exited(0), seconds(20)));
  }
  ASSERT_TRUE(KeptJobs(1));
  const std::map<int, std::string> jobs = server_->Kept();
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_FALSE(alone.PrinterOutput().empty());
  EXPECT_EQ(jobs.begin()->second, alone.PrinterOutput());
  // PreserveJobFiles No: the spool holds no copy once it has printed.
  EXPECT_TRUE(Eventually([&] { return server_->SpooledData().empty(); }))
      << server_->SpooledData().front();
}

// Twenty programs printing at once: twenty jobs, each one applicant's whole
// printout.
TEST_F(PrintServerTest, TwentyProgramsAtOnceGiveTwentyWholeJobs) {
  constexpr int kRuns = 20;
  RunsPrintingAtOnce runs;
  ASSERT_TRUE(StartRunsPrintingAtOnce(kRuns, ThroughTheServer(), runs));
  PrintAtOnce(runs);
  std::vector<std::string> expected;
  for (int index = 0; index < kRuns; ++index) {
    EXPECT_TRUE(runs.together[index]->ExitsWith(ExitStatus::Exited(0), seconds(30)));
    EXPECT_TRUE(runs.alone[index]->ExitsWith(ExitStatus::Exited(0), seconds(30)));
    expected.push_back(runs.alone[index]->PrinterOutput());
  }
  ASSERT_TRUE(KeptJobs(kRuns));
  std::vector<std::string> kept;
  for (const auto& [id, bytes] : server_->Kept()) kept.push_back(bytes);
  std::sort(kept.begin(), kept.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept.size(), expected.size());
  EXPECT_TRUE(kept == expected) << "the jobs are not the twenty printouts";
}

// The server stopped while the caller fills in the form, or the queue set
// to reject jobs: the printout cannot be handed over, and the run ends with
// lp's words, which the guide quotes, and status 1.
TEST_F(PrintServerTest, AServerStoppedOrAQueueRejectingIsADeviceFault) {
  struct Case {
    const char* what;
    bool stop;  // otherwise cupsreject
    std::string complaint;
  };
  const Case cases[] = {
      // The server stops last: the case before needs it.
      {"the queue rejecting", false, "lp: Destination \"lobby\" is not accepting jobs."},
      {"the server stopped", true, "lp: Error - The printer or class does not exist."},
  };
  for (const Case& fault : cases) {
    SCOPED_TRACE(fault.what);
    ProgramSession session(ThroughTheServer());
    ASSERT_TRUE(SignUpToReadyPrompt(session, signup::Account::kLeisureTime));
    if (fault.stop) {
      server_->Stop();
    } else {
      ASSERT_TRUE(RunShell(server_->Client("cupsreject ") + kQueueName));
    }
    session.Send("\r");
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1), seconds(20)));
    std::string output = session.Output();
    output.erase(0, output.rfind("netmeridian: "));
    std::erase(output, '\r');
    std::erase(output, '\n');
    const std::string expected =
        "netmeridian: Device fault (printer " +
        ThroughTheServer().environment["NETMERIDIAN_PRINTER"].value() +
        ": the command failed with exit status 1: " + fault.complaint + ")";
    EXPECT_TRUE(output.starts_with(expected)) << output;
    EXPECT_TRUE(server_->Kept().empty());
  }
}

// A disabled queue takes the job: the run ends 0, and the job prints once
// the queue is enabled again.
TEST_F(PrintServerTest, ADisabledQueueTakesTheJob) {
  ASSERT_TRUE(RunShell(server_->Client("cupsdisable ") + kQueueName));
  ProgramSession session(ThroughTheServer());
  ASSERT_TRUE(signup::SignUp(session, CardApplicant(), signup::Account::kLeisureTime));
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0), seconds(20)));
  EXPECT_TRUE(server_->Kept().empty());
  ASSERT_TRUE(RunShell(server_->Client("cupsenable ") + kQueueName));
  ASSERT_TRUE(KeptJobs(1));
  EXPECT_NE(server_->Kept().begin()->second.find(CardApplicant().socialSecurityNumber),
            std::string::npos);
}

}  // namespace
}  // namespace netmeridian::e2e
