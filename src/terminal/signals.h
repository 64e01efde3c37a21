#pragma once

#include <termios.h>

#include <functional>
#include <string_view>

#include "terminal/output_writer.h"
#include "terminal/terminal_device.h"

// The process's signal handling while the program owns the terminal. Its
// state is process-wide, since a handler must reach it: one terminal device
// at a time owns it (PosixTerminalDevice, or the door's StreamTerminalDevice
// for a caller on pipes or a socket); main.cpp hands the wake-up pipe and
// the pending ending to the printer's waits.
namespace netmeridian::signals {

// Puts right what a host may have started the program with, before anything
// else runs: SIGCHLD ignored (the kernel then reaps the print command itself
// and the wait for it finds no child), any signal blocked (SIGTERM or SIGINT
// would never reach the handlers below). SIGPIPE is ignored from here on: every
// write of the program looks at its result, and a caller or printer gone
// mid-write must not end the run without its last line in the log; the
// commands the program starts get the default back. Signals the host left
// ignored otherwise stay so (see ArmCrashRestore).
void ResetInheritedSignals();

// Installs the handlers: SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT and
// SIGTSTP are noted and wake the descriptor returned (a self-pipe), so a
// poll() on it ends; SIGPIPE is ignored, so a printer that is a closed pipe
// gives a write error instead of killing the process with the terminal in
// raw mode; the fatal signals restore the terminal first (see
// ArmCrashRestore). Returns -1 when the self-pipe cannot be made.
int Install();
// The handlers as they were before Install.
void Uninstall();

// The signals noted since the last call; drains the self-pipe.
PendingSignals Take();

// The self-pipe that a noted signal wakes, or -1 while not installed, for
// waits outside the console (a printer that takes no more).
int WakeDescriptor();
// Empties the self-pipe without taking the noted signals, which stay for
// the console's next Take.
void DrainWake();
// Which ending wins when several are pending, as an exit status: a hang-up
// (129) first, since nobody is left to read what another ending would show;
// then SIGTERM (143), the host's word; then Break (130), the user's, which
// the console takes as a key in its turn. 0 when none is pending. Every
// place that ends the program on signals asks this.
int WinningEndStatus(const PendingSignals& pending);

// WinningEndStatus of the ending signals noted and not yet taken, or 0; the
// signals stay noted.
int PendingEndStatus();

// What a write to the caller's terminal watches while it takes no output:
// the self-pipe, giving up on an ending signal (which stays noted for the
// console), and the deadline `millisecondsLeft` (empty: none).
OutputWatch WriteWatch(std::function<int()> millisecondsLeft);

// From now on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, an
// uncaught exception, and every other signal whose default action ends a
// process: SIGQUIT, SIGUSR1, SIGALRM, SIGPWR, the real-time signals, ...)
// writes `restoreBytes` to `outputDescriptor` and puts `settings` back on
// `inputDescriptor`, with async-signal-safe calls only, before the process
// dies with the same signal. A signal the process was started with
// ignored stays ignored.
void ArmCrashRestore(int inputDescriptor, int outputDescriptor, const termios& settings,
                     std::string_view restoreBytes);
void DisarmCrashRestore();

// Names the file that a crash as above removes as well (a half-written
// printout); an empty path: none. Works whether or not the terminal is
// armed; a path too long for the handler's buffer is not kept.
void RemoveWhenKilled(std::string_view path);

// Stops the process with SIGTSTP's default action; returns after SIGCONT.
void StopProcess();

}  // namespace netmeridian::signals
