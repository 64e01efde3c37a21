#!/usr/bin/env python3
"""What the program costs while it waits, and what it sends to the terminal.

Runs the program on a pseudo-terminal of 80x25 and reports:
  - the bytes it writes for the start screen and for the main menu;
  - the CPU time and context switches it uses while it waits at the menu
    for a number of seconds (10 by default), from /proc/PID/schedstat
    (nanoseconds), /proc/PID/stat (clock ticks) and /proc/PID/status;
  - the bytes it writes for one character typed into the menu's one-cell
    field and into the 24-cell name field of the applicant form (reached
    through choice 6: "N" to the local-call question, "N" to looking up an
    access number now, "Y" to proceeding, a key at the printer warning).

The pseudo-terminal is driven by bench/perf/perf_pty.py, the driver of the
other benchmarks: a screen is complete when the program waits for a key
with all its output read, so no figure depends on a pause in the output.
Standard library only. Every wait has a deadline, so a program that hangs
or a screen that never comes gives "n/a" with the reason, never a hang.

Usage: python3 bench/idle_and_bytes.py build/release/netmeridian [--idle-seconds N]
"""

import argparse
import os
import select
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "perf"))

import perf_pty  # noqa: E402

DEADLINE_SECONDS = 10.0


class Unreached(Exception):
    """A screen the benchmark waited for did not come."""


class Program:
    """The program on its pseudo-terminal, counting every byte it writes."""

    def __init__(self, binary, folder):
        env = perf_pty.terminal_environment(
            {"NETMERIDIAN_PRINTER": os.path.join(folder, "printer.txt")})
        self.session = perf_pty.PtySession([binary], env, cwd=folder)
        self.pid = self.session.pid
        self.total_bytes = 0

    def _counted(self, data):
        self.total_bytes += len(data)
        return data

    def wait_for(self, marker):
        """The bytes written until the program waits for a key again, which
        must hold `marker` (a single word: the renderer sends only changed
        cells, so a phrase may reach the terminal in pieces)."""
        try:
            data = self._counted(self.session.wait_idle(DEADLINE_SECONDS))
        except TimeoutError:
            raise Unreached("no key wait within %.0f s" % DEADLINE_SECONDS) from None
        except perf_pty.ProgramEnded:
            self._counted(self.session.take_output())
            raise Unreached("the program ended before %r" % marker.decode()) from None
        if marker and marker not in data:
            raise Unreached("the screen lacks %r" % marker.decode())
        return data

    def press(self, keys, marker=b""):
        """Sends keys in one write; returns what the program wrote for them."""
        self.session.send(keys)
        return self.wait_for(marker)

    def read_for(self, seconds):
        """The bytes written in the next `seconds`, read as they come."""
        received = 0
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            select.select([self.session.master], [], [], max(end - time.monotonic(), 0))
            self.session.read_available()
            received += len(self._counted(self.session.take_output()))
        return received

    def peak_kilobytes(self):
        try:
            return int(perf_pty.process_status(self.pid)["VmHWM"].split()[0])
        except (OSError, KeyError, ValueError):
            return None

    def finish(self):
        """Ends the program with Ctrl+C, its Break, so that wait4 gives the
        resources of the whole run; kills it when it does not end."""
        if not self.session.has_ended():
            self.session.send(b"\x03")
            try:
                self._counted(self.session.wait_end(3.0))
            except TimeoutError:
                pass
        self.session.close()
        self._counted(self.session.take_output())

    @property
    def rusage(self):
        return self.session.rusage


def cpu_figures(pid):
    """CPU nanoseconds (schedstat), CPU clock ticks and context switches."""
    figures = {}
    try:
        with open("/proc/%d/schedstat" % pid) as schedstat:
            figures["ns"] = int(schedstat.read().split()[0])
    except (OSError, ValueError, IndexError):
        figures["ns"] = None
    with open("/proc/%d/stat" % pid) as stat:
        # The command name may hold blanks: the fields after it count from ")".
        fields = stat.read().rsplit(")", 1)[1].split()
        figures["ticks"] = int(fields[11]) + int(fields[12])  # utime + stime
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            name, _, value = line.partition(":")
            if name == "voluntary_ctxt_switches":
                figures["voluntary"] = int(value)
            elif name == "nonvoluntary_ctxt_switches":
                figures["involuntary"] = int(value)
    return figures


def measure(binary, idle_seconds):
    results = []  # (what, value, unit)

    def add(what, value, unit=""):
        results.append((what, value, unit))

    folder = tempfile.mkdtemp(prefix="netmeridian-bench-")
    program = Program(binary, folder)
    peak = None
    try:
        add("start screen", len(program.wait_for(b"Incorporated")), "bytes")
        add("main menu", len(program.press(b" ", b"selection")), "bytes")

        before = cpu_figures(program.pid)
        idle_bytes = program.read_for(idle_seconds)
        after = cpu_figures(program.pid)
        ticks_ms = 1000.0 / os.sysconf("SC_CLK_TCK")
        if before["ns"] is not None and after["ns"] is not None:
            add("idle %gs at the menu: CPU" % idle_seconds,
                "%.3f" % ((after["ns"] - before["ns"]) / 1e6), "ms (schedstat)")
        add("idle %gs at the menu: CPU" % idle_seconds,
            "%.0f" % ((after["ticks"] - before["ticks"]) * ticks_ms),
            "ms (utime+stime, %.0f ms ticks)" % ticks_ms)
        add("idle: voluntary context switches", after["voluntary"] - before["voluntary"])
        add("idle: involuntary context switches", after["involuntary"] - before["involuntary"])
        add("idle: bytes written", idle_bytes, "bytes")

        add("one digit typed in the menu field (1 cell)", len(program.press(b"3")), "bytes")

        try:
            # The full one-cell field takes the 6 in place of the 3. Each
            # answer goes as one write with its Enter, so the program draws
            # the next screen without stopping to show the answer alone.
            program.press(b"6\r", b"cities?")
            program.press(b"N\r", b"now?")
            program.press(b"N\r", b"proceed")
            program.press(b"Y\r", b"paper")
            program.press(b" ", b"Cardholder")
            add("one character typed in the name field (24 cells)",
                len(program.press(b"A")), "bytes")
        except Unreached as reason:
            add("one character typed in the name field (24 cells)", "n/a", str(reason))
    except Unreached as reason:
        add("run stopped", "n/a", str(reason))
    finally:
        # The high-water mark of the program itself; wait4's ru_maxrss would
        # count the memory of this driver that the fork copied, too.
        peak = program.peak_kilobytes()
        program.finish()
        shutil.rmtree(folder, ignore_errors=True)

    add("all bytes written in the run", program.total_bytes, "bytes")
    if program.rusage is not None:
        usage = program.rusage
        add("whole run: CPU", "%.1f" % ((usage.ru_utime + usage.ru_stime) * 1000), "ms (rusage)")
    if peak is not None:
        add("whole run: peak memory (VmHWM)", peak, "KiB")
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary", help="path of the built netmeridian program")
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    arguments = parser.parse_args()
    binary = os.path.abspath(arguments.binary)
    if not os.access(binary, os.X_OK):
        sys.exit("not an executable program: %s" % arguments.binary)

    results = measure(binary, arguments.idle_seconds)
    width = max(len(what) for what, _, _ in results)
    print("%-*s  %12s  %s" % (width, "measure", "value", "unit"))
    print("%s  %s  %s" % ("-" * width, "-" * 12, "-" * 30))
    for what, value, unit in results:
        print("%-*s  %12s  %s" % (width, what, value, unit))


if __name__ == "__main__":
    main()
