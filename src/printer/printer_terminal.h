#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vt/terminal_profile.h"

namespace netmeridian {

// What the terminal's profile says about a printer attached to it.
struct TerminalPrinterEntry {
  std::string termName;  // the terminal's type; empty when TERM is not set
  bool found = false;    // the type is known (terminfo has it)
  std::string printerOn;   // mc5, empty when the entry has none
  std::string printerOff;  // mc4, empty when the entry has none
  // The entry describes an xterm or a terminal that follows it (see
  // TerminalCapabilities::xtermLike), which switch a printer on and off
  // with ESC [ 5 i and ESC [ 4 i whatever their entry says.
  bool xtermLike = false;
};

// The printer of the terminal that `profile` describes, so that the
// printout and the screen agree on what the terminal is.
TerminalPrinterEntry TerminalPrinterEntryOf(const TerminalProfile& profile);

// The bytes that switch the terminal's printer on and off.
struct TransparentPrintControls {
  std::string printerOn;
  std::string printerOff;
  friend bool operator==(const TransparentPrintControls&, const TransparentPrintControls&) = default;
};

inline constexpr std::string_view kAnsiPrinterOn = "\x1b[5i";
inline constexpr std::string_view kAnsiPrinterOff = "\x1b[4i";

// The entry's mc5 and mc4, the ANSI sequences standing in for one it
// lacks; for an entry with neither, the ANSI pair only when the terminal is
// xterm-like. Empty when the terminal has no printer that can be reached.
std::optional<TransparentPrintControls> TransparentPrintControlsFor(
    const TerminalPrinterEntry& entry);

// The terminal that the program runs on, as the printers that reach the
// caller through it use it ("terminal:", "zmodem:NAME"). The printer is
// opened before the terminal is taken, so main fills this in in two steps:
// `entry` before the printer is opened, the console's services once it
// exists. The port sets `beforeScreenOutput`, which the console runs
// before it writes to the terminal.
struct PrinterTerminal {
  // The terminal's printer as its profile has it; empty when the program
  // has no terminal.
  std::optional<TerminalPrinterEntry> entry;

  // Writes bytes that the terminal does not show (what goes between the
  // printer's on and off controls), with the screen as the user sees it
  // unchanged. Ends the program (ProgramExit) when the terminal has gone.
  std::function<void(std::string_view)> sendUnseen;

  // The caller's line, byte for byte, for a file transfer that the program
  // runs itself: what goes out passes the program's one writer (and a
  // telnet socket's codec), what comes in the reader that reads keys.
  struct Line {
    // Writes `bytes` as they are. Ends the program (ProgramExit) when the
    // terminal has gone, or took nothing until an ending signal or the end
    // of the session.
    std::function<void(std::string_view bytes)> write;
    // Waits up to `timeoutMilliseconds` (-1: no limit) for what the caller
    // sends and appends it to `bytes`. A hang-up or SIGTERM ends the
    // program; with `keepToLimits`, so do the session's time and idle
    // limits, with their farewell. True when SIGINT came meanwhile.
    std::function<bool(int timeoutMilliseconds, bool keepToLimits, std::string& bytes)> listen;
  };
  // Gives the terminal to a transfer for the time `use` runs (the cursor
  // below the screen, nothing decoded as keys), then takes it back and
  // draws the screen again in full. Returns false without running `use`
  // when the terminal has gone.
  std::function<bool(const std::function<void(const Line&)>& use)> transfer;

  // Run by the console before each write of its own.
  std::function<void()> beforeScreenOutput;

  // Asks the terminal for the status of its printer (ESC [ ? 15 n): the
  // code of its answer (kPrinterReady for a printer that is ready), empty
  // when it gave none in time, as many terminals give none.
  std::function<std::optional<int>()> askPrinterStatus;
  // Puts a yes/no question to the caller on the screen and waits for the
  // answer; true for yes. The screen is as it was afterwards.
  std::function<bool(std::string_view question)> askCaller;
  // A printout has ended: the screen is drawn again in full, at absolute
  // places; after clearing the terminal's screen and scrollback when
  // `clearScrollback`.
  std::function<void(bool clearScrollback)> redrawScreen;
};

// The question for a caller whose terminal does not say whether it has a
// printer; the yes/no field after it shows "Y/N".
inline constexpr std::string_view kPrinterAttachedQuestion =
    "Is a printer attached to your terminal? ";

}  // namespace netmeridian
