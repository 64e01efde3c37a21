#!/usr/bin/env python3
"""Start-up: from exec to the complete start screen on the terminal.

For each program the bytes of its complete start screen are learnt once (a
run that waits until the program waits for its first key). Each timed run
then starts the program on a fresh pseudo-terminal with posix_spawn (its
own session, the terminal as standard input, output and error) and stops
the clock when exactly those bytes have arrived. `tput clear` is timed
the same way, to its end, as the floor of starting any terminal program.

  startup_bench.py TOOLS_DIR PROGRAM [RUNS]
"""

import fcntl
import os
import select
import signal
import struct
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import perf_pty  # noqa: E402
import perf_report  # noqa: E402

RATIO_AIM = 1.2
MILLISECONDS_AIM = 5.0


def spawn_on_new_terminal(argv, env):
    """(pid, master) of `argv` started on a new 80x25 pseudo-terminal."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ,
                struct.pack("HHHH", perf_pty.ROWS, perf_pty.COLUMNS, 0, 0))
    slave_name = os.ttyname(slave)
    os.close(slave)
    actions = [(os.POSIX_SPAWN_OPEN, 0, slave_name, os.O_RDWR, 0),
               (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2),
               (os.POSIX_SPAWN_CLOSE, master)]
    pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
    return pid, master


def learn_start_screen(argv, env):
    session = perf_pty.PtySession(argv, env)
    try:
        return session.wait_idle()
    finally:
        session.close()


def time_until(argv, env, expected, until_end):
    """Seconds from spawn to `expected` having arrived (or to the end)."""
    start = time.perf_counter()
    pid, master = spawn_on_new_terminal(argv, env)
    received = bytearray()
    ended = False
    try:
        while True:
            if not until_end and len(received) >= len(expected):
                break
            ready, _, _ = select.select([master], [], [], 2.0)
            if not ready:
                raise TimeoutError(f"{argv[0]}: start screen incomplete after 2 s")
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the program ended and closed the terminal
                chunk = b""
            if not chunk:
                ended = True
                break
            received += chunk
        elapsed = time.perf_counter() - start
    finally:
        if not ended:
            os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(master)
    if not until_end and bytes(received[:len(expected)]) != expected:
        raise RuntimeError(f"{argv[0]}: start screen differs from the learnt one")
    return elapsed


def main():
    tools, program = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 50
    env = perf_pty.terminal_environment()
    reference = os.path.join(tools, "ncurses_reference")
    tput = ["/usr/bin/tput", "clear"]

    # Interleaved rounds, so that a noisy moment hits all three alike.
    results = {"ours": [], "ncurses": [], "tput": []}
    real = not perf_pty.is_placeholder(program, env)
    expected = {"ours": learn_start_screen([program], env) if real else None,
                "ncurses": learn_start_screen([reference], env), "tput": b""}
    argv = {"ours": [program], "ncurses": [reference], "tput": tput}
    for name in results:
        if expected[name] is not None:
            time_until(argv[name], env, expected[name], name == "tput")
    for _ in range(runs):
        for name in results:
            if expected[name] is not None:
                results[name].append(time_until(argv[name], env, expected[name], name == "tput"))

    def figure(name):
        return perf_report.median(results[name]) * 1000.0 if results[name] else None

    ours, ncurses = figure("ours"), figure("ncurses")
    rows = []
    for name, label in (("ours", "ours (netmeridian)"), ("ncurses", "ncurses reference"),
                        ("tput", "tput clear (to its end)")):
        value = figure(name)
        rows.append([label, perf_report.show(value, " ms"),
                     perf_report.show(min(results[name]) * 1000.0 if results[name] else None, " ms"),
                     len(expected[name]) if expected[name] is not None else "-",
                     perf_report.ratio(value, ncurses)])
    perf_report.print_table(f"2. Start-up: exec to complete start screen, median of {runs} runs",
                            ["program", "median", "fastest", "start screen bytes", "vs ncurses"],
                            rows)
    perf_report.print_aims([
        (f"within {RATIO_AIM} times the ncurses reference"
         + (f" ({ours / ncurses:.2f})" if ours else ""), ours / ncurses <= RATIO_AIM if ours else None),
        (f"under {MILLISECONDS_AIM} ms" + (f" ({ours:.2f} ms)" if ours else ""),
         ours < MILLISECONDS_AIM if ours else None),
    ])


if __name__ == "__main__":
    main()
