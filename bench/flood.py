#!/usr/bin/env python3
"""A flood of keys: peak memory, and Ctrl+C in the middle of it.

At the menu, the caller's side sends up to FLOOD_MB megabytes of keys (20 by
default: letters, which the menu's one-digit field refuses with a beep) for
at most SECONDS seconds (5), as fast as the program takes them, reading
what the program sends meanwhile. Then it types Ctrl+C and times the end.
The peak resident memory is VmHWM, read as the process exits (ptrace's
exit event). Once on a pseudo-terminal, once as a door on pipes.

  bench/flood.py build/release/netmeridian [FLOOD_MB] [SECONDS]

Aim: at least 2 MB of keys a second, a peak under 16 MB either way, and the
end with status 130 (Break).
"""

import os
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "perf"))

import perf_pty  # noqa: E402

PEAK_AIM_KILOBYTES = 16 * 1024
CHUNK = b"x" * 65536
# How long the end after Ctrl+C is waited for.
END_WAIT_SECONDS = 30


def vm_hwm(pid):
    """The process's peak resident memory so far, in KB; 0 once it is gone."""
    try:
        with open(f"/proc/{pid}/status") as file:
            for line in file:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return 0


def flood(write_keys, read_screen, descriptors, megabytes, seconds, sample):
    """Sends keys until `megabytes` went or `seconds` passed, calling
    `sample` as it goes; returns the bytes sent and the seconds taken."""
    limit = megabytes << 20
    sent = 0
    start = time.monotonic()
    while sent < limit and time.monotonic() - start < seconds:
        readable, writable, _ = select.select([descriptors[1]], [descriptors[0]], [], 0.05)
        if readable:
            read_screen()
        if writable:
            try:
                sent += write_keys(CHUNK[: min(len(CHUNK), limit - sent)])
            except BlockingIOError:
                pass
        sample()
    return sent, time.monotonic() - start


def type_break(descriptor, read_screen, wait_for):
    """Ctrl+C behind the flood, as soon as the caller's side takes it."""
    while True:
        read_screen()
        try:
            os.write(descriptor, b"\x03")
            return
        except BlockingIOError:
            select.select(wait_for, [descriptor], [], 0.05)


def report(where, sent, took, break_seconds, status, peak):
    verdict = "MET" if peak < PEAK_AIM_KILOBYTES and status == 130 else "MISSED"
    ending = (f"Ctrl+C ended it in {break_seconds:.2f} s with status {status}" if status is not None
              else f"Ctrl+C had not ended it after {break_seconds:.0f} s")
    print(f"  {where}: {sent / 1e6:.1f} MB of keys taken in {took:.1f} s "
          f"({sent / 1e6 / took:.2f} MB/s), {ending}, peak resident memory {peak} KB")
    print(f"  aim: {where} flood under {PEAK_AIM_KILOBYTES} KB and status 130: {verdict}")


def on_pty(program, megabytes, seconds):
    session = perf_pty.PtySession([program], perf_pty.terminal_environment())
    peak = [0]

    def sample():
        peak[0] = max(peak[0], vm_hwm(session.pid))

    try:
        session.wait_idle()
        session.send(b" ")
        session.wait_idle()
        sent, took = flood(lambda data: os.write(session.master, data), session.read_available,
                           (session.master, session.master), megabytes, seconds, sample)
        start = time.monotonic()
        type_break(session.master, session.read_available, [session.master])
        while not session.has_ended() and time.monotonic() - start < END_WAIT_SECONDS:
            session.read_available()
            sample()
            select.select([session.master], [], [], 0.01)
        report("pseudo-terminal", sent, took, time.monotonic() - start, session.exit_status,
               peak[0])
    finally:
        session.close()


def on_pipes(program, megabytes, seconds):
    folder = tempfile.mkdtemp(prefix="netmeridian_flood.")
    drop_file = os.path.join(folder, "DORINFO1.DEF")
    with open(drop_file, "w", newline="\r\n") as file:
        file.write("\n".join(["Flood BBS", "SYSOP", "", "COM0", "38400 BAUD,N,8,1", "0", "JANE",
                              "CALLER", "Nowhere", "1", "20", "10", "-1"]) + "\n")
    env = perf_pty.terminal_environment({"NETMERIDIAN_CHARSET": "UTF-8"})
    child = subprocess.Popen([program, "--door", drop_file], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                             cwd=folder)
    keys, screen = child.stdin.fileno(), child.stdout.fileno()
    os.set_blocking(keys, False)
    os.set_blocking(screen, False)

    def read_screen():
        try:
            while os.read(screen, 65536):
                pass
        except BlockingIOError:
            pass

    peak = [0]

    def sample():
        peak[0] = max(peak[0], vm_hwm(child.pid))

    try:
        time.sleep(0.5)  # the start screen
        os.write(keys, b" ")
        sent, took = flood(lambda data: os.write(keys, data), read_screen, (keys, screen),
                           megabytes, seconds, sample)
        start = time.monotonic()
        type_break(keys, read_screen, [screen])
        while child.poll() is None and time.monotonic() - start < END_WAIT_SECONDS:
            read_screen()
            sample()
            select.select([screen], [], [], 0.01)
        report("door on pipes", sent, took, time.monotonic() - start, child.returncode, peak[0])
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    program = os.path.abspath(sys.argv[1])
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 5.0
    print(f"== Key flood ({megabytes} MB at most, {seconds:g} s at most, then Ctrl+C)")
    on_pty(program, megabytes, seconds)
    on_pipes(program, megabytes, seconds)


if __name__ == "__main__":
    main()
