// Time and bytes to send the printout of a Leisure Time signup by ZMODEM
// over a pty, to lrzsz's rz on the caller's side, for each program named:
// as a door on node 3 (an ENiGMA DOOR32.SYS), so that every control
// character goes escaped, the whole signup typed first. rz is started
// after the offer, as a caller starts a download by hand. The time runs
// from the offer on the screen to rz's end with the file complete; the
// bytes are what the program sent to rz meanwhile.
//
//   zmodem_transfer ROUNDS PROGRAM...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/program_session.h"
#include "e2e/harness/remote_receivers.h"
#include "e2e/harness/signup_dialogue.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace netmeridian::e2e;
using namespace netmeridian::e2e::signup;
using Clock = std::chrono::steady_clock;


struct Round {
  bool received = false;
  double milliseconds = 0;
  std::size_t bytes = 0;
  std::size_t fileSize = 0;
};

Round SendOnce(const std::string& program) {
  Round round;
  netmeridian::test_support::TempFolder node;
  netmeridian::test_support::TempFolder temporary;
  netmeridian::test_support::TempFolder downloads;
  const fs::path dropFile = node.Path() / "DOOR32.SYS";
  std::ofstream(dropFile, std::ios::binary)
      << "0\r\n0\r\n38400\r\nENiGMA 1/2\r\n1\r\nAda Caller\r\nada\r\n20\r\n30\r\n1\r\n3\r\n";
  ProgramOptions options;
  options.binary = fs::absolute(program).string();  // it runs in a folder of its own
  options.arguments = {"--door", dropFile.string()};
  options.environment["NETMERIDIAN_PRINTER"] = "zmodem:application.txt";
  options.environment["NETMERIDIAN_CHARSET"] = "UTF-8";
  options.environment["TMPDIR"] = temporary.Path().string();
  ProgramSession session(options);
  if (const ::testing::AssertionResult signedUp = SignUp(session, CardApplicant(), Account::kLeisureTime);
      !signedUp) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), signedUp.message());
    return round;
  }
  if (const ::testing::AssertionResult offered = AwaitZmodemOffer(session); !offered) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), offered.message());
    return round;
  }
  const Clock::time_point offered = Clock::now();
  RzLine line;
  line.start = RzLine::Start::kAfterTheOffer;
  line.bytesToRz = &round.bytes;
  const ::testing::AssertionResult rz = ReceiveWithRz(session, downloads.Path(), line);
  if (!rz) std::fprintf(stderr, "%s: %s\n", program.c_str(), rz.message());
  const bool ended = static_cast<bool>(rz);
  round.milliseconds =
      std::chrono::duration<double, std::milli>(Clock::now() - offered).count();
  std::error_code error;
  round.fileSize = fs::file_size(downloads.Path() / "application.txt", error);
  round.received = ended && !error;
  session.WaitForExit();
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ROUNDS PROGRAM...\n", argv[0]);
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  std::printf("| program | received | file bytes | bytes sent (median) | time, ms (median) | time, ms (min-max) |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (int index = 2; index < argc; ++index) {
    std::vector<double> times;
    std::vector<std::size_t> bytes;
    std::size_t fileSize = 0;
    int received = 0;
    for (int round = 0; round < rounds; ++round) {
      const Round result = SendOnce(argv[index]);
      if (!result.received) continue;
      ++received;
      times.push_back(result.milliseconds);
      bytes.push_back(result.bytes);
      fileSize = result.fileSize;
    }
    std::sort(times.begin(), times.end());
    std::sort(bytes.begin(), bytes.end());
    if (times.empty()) {
      std::printf("| %s | 0 of %d | n/a | n/a | n/a | n/a |\n", argv[index], rounds);
      continue;
    }
    std::printf("| %s | %d of %d | %zu | %zu | %.1f | %.1f-%.1f |\n", argv[index], received,
                rounds, fileSize, bytes[bytes.size() / 2], times[times.size() / 2], times.front(),
                times.back());
  }
  return 0;
}
