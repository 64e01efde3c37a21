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

Standard library only. Every wait has a deadline, so a program that hangs
or a screen that never comes gives "n/a" with the reason, never a hang.

Usage: python3 bench/idle_and_bytes.py build/release/netmeridian [--idle-seconds N]
"""

import argparse
import fcntl
import os
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time

ROWS, COLUMNS = 25, 80
# After the last byte, this much silence means the screen is complete.
QUIET_SECONDS = 0.3
DEADLINE_SECONDS = 10.0


def vm_high_water_mark(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


class Unreached(Exception):
    """A screen the benchmark waited for did not come."""


class PtyProgram:
    def __init__(self, binary, folder):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        environment = dict(os.environ)
        environment.update({
            "TERM": "xterm-256color",
            "LC_ALL": "C.UTF-8",
            "NETMERIDIAN_PRINTER": os.path.join(folder, "printer.txt"),
        })
        pid = os.fork()
        if pid == 0:
            try:
                os.close(master)
                os.login_tty(slave)
                os.chdir(folder)
                os.execve(binary, [binary], environment)
            finally:
                os._exit(127)
        # The slave stays open here as well, so the program's last bytes are
        # never lost to a hang-up when it ends.
        self.slave = slave
        self.master = master
        os.set_blocking(master, False)
        self.pid = pid
        self.status = None
        self.rusage = None
        self.total_bytes = 0

    def _read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], max(timeout, 0))
        if not ready:
            return b""
        try:
            data = os.read(self.master, 65536)
        except BlockingIOError:
            return b""
        self.total_bytes += len(data)
        return data

    def running(self):
        if self.status is None:
            pid, status, rusage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status, self.rusage = status, rusage
        return self.status is None

    def settle(self, deadline=DEADLINE_SECONDS):
        """Reads until the output has been quiet for QUIET_SECONDS."""
        received = b""
        end = time.monotonic() + deadline
        last = time.monotonic()
        while time.monotonic() < end:
            data = self._read(min(QUIET_SECONDS, end - time.monotonic()))
            if data:
                received += data
                last = time.monotonic()
            elif time.monotonic() - last >= QUIET_SECONDS or not self.running():
                break
        return received

    def wait_for(self, marker, deadline=DEADLINE_SECONDS):
        """Reads until `marker` has come and the output is quiet again.

        Markers are single words: the renderer sends only changed cells,
        so a phrase may reach the terminal in pieces."""
        received = b""
        end = time.monotonic() + deadline
        while marker not in received:
            if time.monotonic() >= end:
                raise Unreached("no %r within %.0f s" % (marker.decode(), deadline))
            if not self.running():
                raise Unreached("the program ended before %r" % marker.decode())
            received += self._read(min(0.1, end - time.monotonic()))
        return received + self.settle()

    def send(self, data):
        os.write(self.master, data)

    def finish(self):
        if self.running():
            self.send(b"\x03")  # Ctrl+C: the program's Break
            end = time.monotonic() + 3
            while self.running() and time.monotonic() < end:
                self.settle(0.2)
        if self.running():
            os.kill(self.pid, signal.SIGKILL)
            _, self.status, self.rusage = os.wait4(self.pid, 0)
        os.close(self.master)
        os.close(self.slave)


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
    program = PtyProgram(binary, folder)
    try:
        add("start screen", len(program.wait_for(b"Incorporated")), "bytes")
        program.send(b" ")
        add("main menu", len(program.wait_for(b"selection")), "bytes")

        before = cpu_figures(program.pid)
        idle_bytes = 0
        end = time.monotonic() + idle_seconds
        while time.monotonic() < end:
            idle_bytes += len(program._read(end - time.monotonic()))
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

        program.send(b"3")
        add("one digit typed in the menu field (1 cell)", len(program.settle()), "bytes")

        try:
            # The full one-cell field takes the 6 in place of the 3.
            program.send(b"6\r")
            program.wait_for(b"cities?")
            program.send(b"N\r")
            program.wait_for(b"now?")
            program.send(b"N\r")
            program.wait_for(b"proceed")
            program.send(b"Y\r")
            program.wait_for(b"paper")
            program.send(b" ")
            program.wait_for(b"Cardholder")
            program.send(b"A")
            add("one character typed in the name field (24 cells)",
                len(program.settle()), "bytes")
        except Unreached as reason:
            add("one character typed in the name field (24 cells)", "n/a", str(reason))
    except Unreached as reason:
        add("run stopped", "n/a", str(reason))
    finally:
        # The high-water mark of the program itself; wait4's ru_maxrss would
        # count the memory of this driver that the fork copied, too.
        peak = vm_high_water_mark(program.pid)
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
