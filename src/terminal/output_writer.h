#pragma once

#include <functional>
#include <string_view>

#include "shell/file_descriptor.h"

namespace netmeridian {

// What a write watches while its output takes no more: a caller who stops
// reading, a stalled SSH channel, a printer that is out of paper. None of
// them may keep the program from ending, so the wait for room also watches
// the signal self-pipe and a deadline, and, for a printer, the keyboard (a
// Break) and the end of the program that reads the output.
struct OutputWatch {
  // Readable whenever a signal has been noted; -1: none.
  int signalDescriptor = -1;
  // Empties the signal descriptor; the signals noted stay for the console.
  std::function<void()> drainSignals;
  // True when an ending signal has been noted and the write should give up.
  // It may instead end the program itself (ProgramExit).
  std::function<bool()> endingSignal;
  // How long a write that makes no progress may still wait, in
  // milliseconds (-1: without limit). Asked whenever the output is found
  // full, so a limit such as "no byte taken for a minute" counts from the
  // last byte taken and a session's end from wherever the session has it.
  std::function<int()> millisecondsLeft;
  // Readable when keys came; `onInput` takes them (it may end the program).
  int inputDescriptor = -1;
  std::function<void()> onInput;
  // Readable once the output's reader has gone (a print command's pidfd).
  int endDescriptor = -1;
};

// What a write to the caller does with the caller's input while the
// output takes nothing. A far side that writes before it reads (socat, a
// BBS host's pty bridge, a paste) waits for the program to read while the
// program waits for it to read: reading on breaks that circle. `take`
// reads what came; once `endsRun` holds (a Break, the end of the input)
// the write gives up as on an ending signal.
struct InputWhileWriting {
  std::function<void()> take;
  std::function<bool()> endsRun;
};

enum class WriteOutcome {
  kWritten,       // every byte was taken
  kFailed,        // the write failed: WriteResult::error says why
  kEndingSignal,  // an ending signal came while the output was full
  kDeadline,      // the deadline passed while the output was full
  kReaderGone,    // the end descriptor became readable first
};

struct WriteResult {
  WriteOutcome outcome = WriteOutcome::kWritten;
  int error = 0;  // errno, for kFailed
  bool Written() const { return outcome == WriteOutcome::kWritten; }
};

// Writes all of `bytes` to a descriptor that never blocks (O_NONBLOCK, or
// a socket written with MSG_DONTWAIT when `socket`), waiting while it is
// full as `watch` says. With `giveUpWhenFull`, a full output gives up at
// once (kDeadline), for the last words to a caller already given up on.
WriteResult WriteWatched(int descriptor, std::string_view bytes, const OutputWatch& watch,
                         bool socket = false, bool giveUpWhenFull = false);

// The one way bytes reach a caller (the terminal, the door's pipes or its
// socket) without the program ever blocking in write(): a terminal or a
// FIFO is opened once more, non-blocking, as a descriptor of our own, so
// that O_NONBLOCK does not reach the shell or the BBS that share the
// original; a socket is written with MSG_DONTWAIT. What can be neither is
// written as it is (a plain file never blocks).
//
// Once a write has given up (an ending signal, the deadline), later writes
// send only what the output takes at once: the restore at the end must not
// hang on the same full output.
class OutputWriter {
 public:
  explicit OutputWriter(int descriptor);
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // The descriptor written to (our own, where there is one).
  int Descriptor() const { return own_.IsOpen() ? own_.Get() : descriptor_; }
  void Watch(OutputWatch watch);
  // While the output is full, the bytes (or the end) of `input` are taken
  // as `meanwhile` says.
  void ReadMeanwhile(int input, InputWhileWriting meanwhile);
  WriteResult Write(std::string_view bytes);
  bool GaveUp() const { return gaveUp_; }

 private:
  int descriptor_;
  FileDescriptor own_;
  bool socket_ = false;
  bool gaveUp_ = false;
  // What Watch gave, and the input read meanwhile; `watch_` is both.
  OutputWatch given_;
  int input_ = -1;
  InputWhileWriting meanwhile_;
  OutputWatch watch_;
};

}  // namespace netmeridian
