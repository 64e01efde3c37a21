// Times one area-code lookup the way a user runs it: the code typed at the
// prompt, a key for every page pause, "999" at the next prompt. Keys are
// always waiting, so the time measured is the listing's own, from the Enter
// that ends the code to the end-of-file pause.
//
// Usage: lookup_driver PHONE_LIST CODE
// Prints: matches, pauses, seconds and the process's peak resident memory.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "info/area_code_lookup.h"
#include "shell/console.h"
#include "shell/printer.h"
#include "shell/program_exit.h"
#include "shell/session.h"

namespace {

using Clock = std::chrono::steady_clock;

class AlwaysReadyConsole : public netmeridian::Console {
 public:
  explicit AlwaysReadyConsole(std::string code) : code_(std::move(code)) {}

  int pauses = 0;
  Clock::time_point codeEntered;
  Clock::time_point lastPause;

 protected:
  std::optional<netmeridian::KeyEvent> PollKey() override {
    if (keys_.empty()) Refill();
    std::string key(1, keys_.front());
    keys_.pop_front();
    if (key == "\r" && prompts_ == 1) codeEntered = Clock::now();
    return netmeridian::KeyEvent{netmeridian::KeyEvent::Kind::kKey, key};
  }
  void AwaitInput() override {}
  void DiscardPendingKeys() override { keys_.clear(); }
  void SoundBeep() override {}

 private:
  // The code prompt stands on row 7 with the cursor in its field; every
  // other wait is a page pause.
  void Refill() {
    const std::string row7 = Screen().RowText(7);
    if (CursorRow() == 7 && row7.rfind("Enter area code to display", 0) == 0) {
      ++prompts_;
      for (char key : (prompts_ == 1 ? code_ : std::string("999")) + "\r") keys_.push_back(key);
    } else {
      ++pauses;
      lastPause = Clock::now();
      keys_.push_back(' ');
    }
  }

  std::string code_;
  std::deque<char> keys_;
  int prompts_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PHONE_LIST CODE\n", argv[0]);
    return 2;
  }
  AlwaysReadyConsole console(argv[2]);
  netmeridian::MemoryPrinterPort printerPort;
  netmeridian::Printer printer(printerPort);
  netmeridian::Session session{console, printer};
  session.phoneListPath = argv[1];
  console.SetColor(7, 1);
  try {
    netmeridian::LookUpAreaCode(session);
  } catch (const netmeridian::ProgramExit& exit) {
    std::fprintf(stderr, "%s\n", exit.message.c_str());
    return exit.status;
  }
  const double seconds =
      std::chrono::duration<double>(console.lastPause - console.codeEntered).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("pauses=%d seconds=%.3f peak_rss_kb=%ld\n", console.pauses, seconds,
              usage.ru_maxrss);
  return 0;
}
