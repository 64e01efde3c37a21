#!/usr/bin/env python3
"""Keystroke latency: how long a key in a field takes to show.

On a pseudo-terminal, the time from writing a key to the menu's field until
the program's answer reaches the terminal: a digit typed over the last one
(the cell redrawn), and Insert (the cursor's shape, or on a terminal
without cursor shapes the INS marker on row 25), each on xterm-256color and
vt100. Prints the median and the worst of each; compare two builds by
running it on both.

  bench/keystroke_latency.py PROGRAM [ROUNDS]

Never run as a test: the figures depend on the machine's load.
"""

import os
import statistics
import sys
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "perf"))

from escape_latency import end_session, first_output_after, session_at_menu  # noqa: E402

INSERT = b"\x1b[2~"
TERMINALS = ["xterm-256color", "vt100"]


def measure(program, term, keys, rounds):
    session = session_at_menu(program, {"TERM": term})
    latencies = []
    for round_number in range(rounds):
        key = keys[round_number % len(keys)]
        sent_at = time.monotonic()
        session.send(key)
        try:
            latencies.append(first_output_after(session, sent_at, timeout=1.0) * 1000)
        except TimeoutError:
            break  # the key shows nothing on this terminal (Insert on a vt100 before INS)
        session.wait_idle()
    end_session(session)
    return latencies


def main():
    if len(sys.argv) < 2:
        print("usage: bench/keystroke_latency.py PROGRAM [ROUNDS]", file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    print(f"== Keystroke latency ({rounds} keys a session, {program})")
    print(f"  {'terminal':16} {'key':8} {'min':>8} {'median':>8} {'max':>8}")
    for term in TERMINALS:
        # Digits alternate so that each one changes the field's cell.
        for name, keys in (("digit", [b"1", b"2"]), ("Insert", [INSERT])):
            latencies = measure(program, term, keys, rounds)
            if not latencies:
                print(f"  {term:16} {name:8} {'nothing shown':>26}")
                continue
            print(f"  {term:16} {name:8} {min(latencies):6.2f}ms "
                  f"{statistics.median(latencies):6.2f}ms {max(latencies):6.2f}ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
