#pragma once

#include <memory>
#include <string>

#include "door/door_terminal_device.h"
#include "door/drop_file.h"

namespace netmeridian {

// The caller's side of a door run, chosen from the drop file: the telnet
// socket that DOOR32.SYS names, or standard input and output (a terminal
// the BBS made, or pipes).
class CallerTerminal {
 public:
  // A DOOR32.SYS telnet handle that is not an open socket of this process
  // means standard input and output: BBSes on Unix that run their doors on
  // a pty write comm type 2 with the handle of standard output, or one of
  // their own that the door does not inherit.
  explicit CallerTerminal(const DoorSettings& settings);
  ~CallerTerminal();
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  TerminalDevice& Device() { return *door_; }
  // Where the caller's keys arrive, for waits outside the console.
  int InputDescriptor() const { return input_; }
  // Where the screen goes.
  int OutputDescriptor() const { return output_; }

  // The one plain line for a caller whose terminal has no ANSI colour: not
  // a single escape sequence goes out.
  void TellAnsiIsNeeded();

  static constexpr std::string_view kAnsiNeeded = "This program needs an ANSI (colour) terminal.";

 private:
  std::unique_ptr<TerminalDevice> inner_;
  std::unique_ptr<DoorTerminalDevice> door_;
  int input_ = 0;
  int output_ = 1;
};

}  // namespace netmeridian
