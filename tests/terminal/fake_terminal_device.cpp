/*
 * Stands in for a terminal by playing a queue of steps. The scripting calls append steps and
 * return the device for chaining; each Wait takes one step, which changes the device's input,
 * signals or size and gives the result of that wait. Read and TakeSignals then hand over what the
 * steps left behind. Write can use up steps from the same queue, so the script must list them in
 * the order in which the program waits and writes.
 */
#include "terminal/fake_terminal_device.h"

#include "terminal/input_wait.h"

namespace netmeridian::test_support {

TerminalProfile XtermProfile() {
  TerminalProfile profile;
  profile.capabilities = XtermCapabilities();
  profile.characters = Utf8CharacterSet();
  profile.termName = "xterm-256color";
  profile.termVariable = profile.termName;
  return profile;
}

FakeTerminalDevice& FakeTerminalDevice::Type(std::string bytes) {
  script_.push_back([bytes](FakeTerminalDevice& device) {
    device.input_ += bytes;
    return WaitResult{true, false, false};
  });
  return *this;
}

FakeTerminalDevice& FakeTerminalDevice::Raise(PendingSignals signals) {
  script_.push_back([signals](FakeTerminalDevice& device) {
    device.pendingSignals |= signals;
    return WaitResult{false, true, false};
  });
  return *this;
}

// The new size is in place before the signal is seen, so a program that asks for the size on the
// signal gets the new one.
FakeTerminalDevice& FakeTerminalDevice::Resize(int columns, int rows) {
  script_.push_back([columns, rows](FakeTerminalDevice& device) {
    device.size = TerminalSize{columns, rows};
    device.pendingSignals.resize = true;
    return WaitResult{false, true, false};
  });
  return *this;
}

FakeTerminalDevice& FakeTerminalDevice::EndInput() {
  script_.push_back([](FakeTerminalDevice& device) {
    device.ended_ = true;
    return WaitResult{true, false, false};
  });
  return *this;
}

FakeTerminalDevice& FakeTerminalDevice::NothingFor(int milliseconds) {
  script_.push_back([milliseconds](FakeTerminalDevice& device) {
    // Wait records its timeout before it runs the step, so the last entry belongs to the wait
    // being answered.
    if (device.waitTimeouts.back() != milliseconds) {
      throw std::logic_error("a wait without a timeout would sleep forever here");
    }
    return WaitResult{false, false, true};
  });
  return *this;
}

FakeTerminalDevice& FakeTerminalDevice::NothingInTime() {
  script_.push_back([](FakeTerminalDevice& device) {
    // Accepts any timeout from 0 up, where NothingFor wants one exact value.
    if (device.waitTimeouts.back() < 0) {
      throw std::logic_error("a wait without a timeout would sleep forever here");
    }
    return WaitResult{false, false, true};
  });
  return *this;
}

FakeTerminalDevice& FakeTerminalDevice::Then(Step step) {
  script_.push_back(std::move(step));
  return *this;
}

// Returns only what was written since the last call: after "ab" and a take, writing "cd" gives
// "cd", while `written` keeps "abcd".
std::string FakeTerminalDevice::TakeWritten() {
  std::string recent = written.substr(taken_);
  taken_ = written.size();
  return recent;
}

void FakeTerminalDevice::Open(std::string_view restore) {
  calls.push_back("open");
  crashRestore = std::string(restore);
}

bool FakeTerminalDevice::Write(std::string_view bytes) {
  if (writesFail) return false;
  // Each round stands for one wait for room in the output. With stepsWhileFull at 2, two steps run
  // before the bytes are accepted; if endsRun says yes after the first, the count is cleared and
  // none of the bytes are recorded.
  for (; stepsWhileFull > 0; --stepsWhileFull) {
    if (script_.empty()) throw std::logic_error("the output waits but the script is used up");
    Step step = std::move(script_.front());
    script_.pop_front();
    step(*this);
    if (whileWriting_.take) whileWriting_.take();
    if (whileWriting_.endsRun && whileWriting_.endsRun()) {
      stepsWhileFull = 0;
      return false;
    }
  }
  written.append(bytes);
  return true;
}

WaitResult FakeTerminalDevice::Wait(int timeoutMilliseconds) {
  waitTimeouts.push_back(timeoutMilliseconds);
  if (script_.empty()) throw std::logic_error("the console waits but the script is used up");
  // The step leaves the queue before it runs, so it can itself append further steps.
  Step step = std::move(script_.front());
  script_.pop_front();
  return step(*this);
}

ReadStatus FakeTerminalDevice::Read(std::string& bytes) {
  // The end wins over input not yet read, so typed bytes must be read before the EndInput step is
  // played.
  if (ended_) return ReadStatus::kEnd;
  if (input_.empty()) return ReadStatus::kNothing;
  // As much as one read of the real terminal takes.
  bytes = input_.substr(0, kReadChunk);
  input_.erase(0, bytes.size());
  return ReadStatus::kData;
}

PendingSignals FakeTerminalDevice::TakeSignals() {
  // Taking clears the signals, so each is reported once however many steps raised it before.
  const PendingSignals taken = pendingSignals;
  pendingSignals = PendingSignals{};
  return taken;
}

void FakeTerminalDevice::StopProcess() {
  calls.push_back("stop");
  if (whileStopped) whileStopped(*this);
}

}  // namespace netmeridian::test_support
