#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "terminal/terminal_device.h"
#include "vt/terminal_profile.h"

namespace netmeridian::test_support {

// The profile of an xterm-256color in UTF-8 on a local terminal, as the
// console tests' terminal is unless a test says otherwise.
TerminalProfile XtermProfile();

// A terminal device driven by a script: each Wait carries out the next
// step (bytes typed, a signal, a new size, the end of input, a timeout).
// A wait with no step left throws, so no test can hang.
class FakeTerminalDevice : public TerminalDevice {
 public:
  using Step = std::function<WaitResult(FakeTerminalDevice&)>;

  // The terminal as the checks see it.
  bool inputIsTerminal = true;
  bool outputIsTerminal = true;
  std::optional<TerminalSize> size = TerminalSize{80, 25};
  unsigned char suspend = 26;
  bool writesFail = false;
  // The next write finds the output full while the next this many script
  // steps are carried out, the console taking what they type as a write
  // that waits does; the write gives up once the console says that input
  // ends the run.
  int stepsWhileFull = 0;

  // What happened: every byte written, the mode changes in order ("open",
  // "raw", "cooked", "close", "stop") and the timeout of every wait.
  std::string written;
  std::vector<std::string> calls;
  std::vector<int> waitTimeouts;
  std::string crashRestore;

  // Script steps, in order.
  FakeTerminalDevice& Type(std::string bytes);
  FakeTerminalDevice& Raise(PendingSignals signals);
  FakeTerminalDevice& Resize(int columns, int rows);
  FakeTerminalDevice& EndInput();
  FakeTerminalDevice& NothingFor(int milliseconds);  // a wait that times out
  // A wait with a limit, whichever, that times out: for waits whose limit
  // is what is left of a deadline.
  FakeTerminalDevice& NothingInTime();
  FakeTerminalDevice& Then(Step step);                // any other wait
  std::size_t StepsLeft() const { return script_.size(); }
  // Bytes written since the last call.
  std::string TakeWritten();
  // Bytes typed that the console has not read yet.
  std::size_t UnreadInput() const { return input_.size(); }

  bool InputIsTerminal() override { return inputIsTerminal; }
  bool OutputIsTerminal() override { return outputIsTerminal; }
  std::optional<TerminalSize> Size() override { return size; }
  unsigned char SuspendCharacter() override { return suspend; }

  void Open(std::string_view restore) override;
  void EnterRawMode() override { calls.push_back("raw"); }
  void LeaveRawMode() override { calls.push_back("cooked"); }
  void Close() override { calls.push_back("close"); }
  bool Write(std::string_view bytes) override;
  void ReadWhileWriting(InputWhileWriting input) override { whileWriting_ = std::move(input); }
  WaitResult Wait(int timeoutMilliseconds) override;
  ReadStatus Read(std::string& bytes) override;
  PendingSignals TakeSignals() override;
  void StopProcess() override;

  // What StopProcess does besides noting the call (a signal while stopped).
  std::function<void(FakeTerminalDevice&)> whileStopped;
  PendingSignals pendingSignals;

 private:
  std::deque<Step> script_;
  InputWhileWriting whileWriting_;
  std::string input_;
  bool ended_ = false;
  std::size_t taken_ = 0;
};

}  // namespace netmeridian::test_support
