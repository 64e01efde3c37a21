#!/usr/bin/env python3
"""A paste into a field: how long until the final screen, and the bytes.

On a pseudo-terminal (xterm-256color, UTF-8), at the area-code prompt of the
lookup (menu choice 5), the caller's terminal pastes PASTE_KB kilobytes (30
by default) of digits into the three-digit field, reading what the program
sends meanwhile, as a terminal does. Measured from the paste's first byte
until the program waits for a key again with all it wrote read: the time,
the bytes it wrote for the paste, and its CPU time. Runs ROUNDS times
(5) and prints the median and the worst.

  bench/paste_bench.py PROGRAM [PASTE_KB] [ROUNDS]

Never run as a test: the figures depend on the machine's load.
"""

import os
import select
import statistics
import sys
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "perf"))

import perf_pty  # noqa: E402
from escape_latency import end_session, session_at_menu  # noqa: E402


def paste(session, data):
    """Writes `data` as the terminal takes it, reading the screen meanwhile."""
    session.send(data[:1])
    sent = 1
    while sent < len(data):
        readable, writable, _ = select.select([session.master], [session.master], [], 1.0)
        if readable:
            session.read_available()
        if writable:
            try:
                sent += os.write(session.master, data[sent:sent + 4096])
            except BlockingIOError:
                pass


def measure(program, kilobytes):
    session = session_at_menu(program, {"TERM": "xterm-256color"})
    session.send(b"5\r")
    session.wait_idle()
    data = (b"202" * (kilobytes * 1024 // 3 + 1))[:kilobytes * 1024]
    cpu_before = perf_pty.cpu_nanoseconds(session.pid)
    start = time.monotonic()
    paste(session, data)
    written = session.wait_idle(timeout=120.0)
    took = time.monotonic() - start
    cpu = (perf_pty.cpu_nanoseconds(session.pid) - cpu_before) / 1e6
    end_session(session)
    return took * 1000, len(written), cpu


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    kilobytes = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    print(f"== A {kilobytes} KB paste into a field ({rounds} rounds, {program})")
    results = [measure(program, kilobytes) for _ in range(rounds)]
    times = [result[0] for result in results]
    sizes = [result[1] for result in results]
    cpus = [result[2] for result in results]
    print(f"  time to the final screen: median {statistics.median(times):.1f} ms, "
          f"worst {max(times):.1f} ms")
    print(f"  bytes written for it: median {statistics.median(sizes):.0f}, "
          f"least {min(sizes)}, most {max(sizes)}")
    print(f"  CPU time of the program: median {statistics.median(cpus):.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
