/*
 * Carries a caller's bytes between a pair of descriptors and the console, through the telnet codec
 * when the protocol asks for it. Read feeds the decoder, and a new window size sets sizeChanged_,
 * which ends the next Wait at once and is reported as a resize by TakeSignals. Open sets up the
 * signal handling and the writer, and Close undoes both; each does nothing when repeated.
 */
#include "door/stream_terminal_device.h"

#include <termios.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shell/program_exit.h"
#include "terminal/input_wait.h"
#include "terminal/signals.h"

namespace netmeridian {

StreamTerminalDevice::StreamTerminalDevice(int inputDescriptor, int outputDescriptor,
                                           Protocol protocol)
    : input_(inputDescriptor), output_(outputDescriptor), protocol_(protocol) {}

StreamTerminalDevice::~StreamTerminalDevice() { Close(); }

std::optional<TerminalSize> StreamTerminalDevice::Size() {
  const std::optional<TelnetDecoder::WindowSize> size = telnet_.Size();
  if (!size) return std::nullopt;
  return TerminalSize{size->columns, size->rows};
}

void StreamTerminalDevice::Open(std::string_view crashRestore) {
  if (open_) return;
  wake_ = signals::Install();
  if (wake_ < 0) {
    throw ProgramExit{kExitFailure,
                      std::string("cannot prepare signal handling: ") + std::strerror(errno),
                      ExitReason::kSystemError};
  }
  // A deadline or input handler given before Open was only stored, so it is applied to the new
  // writer here.
  writer_.emplace(output_);
  writer_->Watch(signals::WriteWatch(writeDeadline_));
  writer_->ReadMeanwhile(input_, inputWhileWriting_);
  // A crash still gives the caller's terminal its modes back; there are
  // no settings of ours to restore (tcsetattr on a pipe or socket fails).
  signals::ArmCrashRestore(input_, writer_->Descriptor(), termios{}, crashRestore);
  open_ = true;
}

void StreamTerminalDevice::Close() {
  // Crash restore was armed with the writer's descriptor, so it is disarmed before the writer
  // goes.
  if (!open_) return;
  signals::DisarmCrashRestore();
  writer_.reset();
  signals::Uninstall();
  wake_ = -1;
  open_ = false;
}

bool StreamTerminalDevice::Write(std::string_view bytes) {
  if (protocol_ == Protocol::kTelnet) return WriteAll(TelnetEncode(bytes));
  return WriteAll(bytes);
}

void StreamTerminalDevice::LimitWrites(std::function<int()> millisecondsLeft) {
  writeDeadline_ = std::move(millisecondsLeft);
  if (writer_) writer_->Watch(signals::WriteWatch(writeDeadline_));
}

// EPIPE, ECONNRESET: the caller has gone.
bool StreamTerminalDevice::WriteAll(std::string_view bytes) {
  // Without a writer, before Open or after Close, the bytes go out with an empty watch, so
  // writeDeadline_ plays no part.
  if (!writer_) return WriteWatched(output_, bytes, {}).Written();
  return writer_->Write(bytes).Written();
}

void StreamTerminalDevice::ReadWhileWriting(InputWhileWriting input) {
  inputWhileWriting_ = std::move(input);
  if (writer_) writer_->ReadMeanwhile(input_, inputWhileWriting_);
}

WaitResult StreamTerminalDevice::Wait(int timeoutMilliseconds) {
  // A window size the client sent is news for the console at once.
  if (sizeChanged_) {
    // sizeChanged_ stays set here; until TakeSignals clears it, every further Wait returns at once
    // too.
    WaitResult result;
    result.signal = true;
    return result;
  }
  return WaitForInputOrSignal(input_, wake_, timeoutMilliseconds);
}

ReadStatus StreamTerminalDevice::Read(std::string& bytes) {
  // The keys a caller sent before hanging up are still read.
  std::string received;
  const ReadStatus status = ReadAvailable(input_, received, false);
  if (status != ReadStatus::kData) return status;
  if (protocol_ == Protocol::kRaw) {
    bytes = std::move(received);
    return ReadStatus::kData;
  }
  bytes.clear();
  telnet_.Feed(received, bytes);
  if (telnet_.TakeSizeChanged()) sizeChanged_ = true;
  // Input may hold telnet commands alone: 255 250 31 0 80 0 25 255 240 leaves no keys but sets the
  // size to 80x25, so the result is kNothing.
  return bytes.empty() ? ReadStatus::kNothing : ReadStatus::kData;
}

PendingSignals StreamTerminalDevice::TakeSignals() {
  // signals::Take is called only while the handlers are installed; a size change is reported
  // either way.
  PendingSignals pending = open_ ? signals::Take() : PendingSignals{};
  pending.resize = pending.resize || sizeChanged_;
  sizeChanged_ = false;
  return pending;
}

}  // namespace netmeridian
