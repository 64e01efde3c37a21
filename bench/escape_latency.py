#!/usr/bin/env python3
"""Escape latency: how long a lone Escape takes to complete a field.

A lone ESC byte may be the start of a key's sequence, so the program waits
the escape timeout for more before it takes the Escape key. This measures,
on a pseudo-terminal, the time from writing a lone ESC to the menu's field
until the program's answer (the field ended, the prompt shown) reaches the
terminal, for a local session, a remote one (REMOTEHOST set, as a telnet
login has it; SSH_CONNECTION counts the same) and an ESCDELAY of the
operator's, and compares it with the aim: the timeout plus 30 ms.

  bench/escape_latency.py PROGRAM [ROUNDS]

Never run as a test: the figures depend on the machine's load.
"""

import os
import select
import statistics
import sys
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "perf"))

import key_scripts  # noqa: E402
import perf_pty  # noqa: E402

SESSIONS = [
    # name, environment on top of the usual, escape timeout in ms
    ("local", {}, 25),
    ("remote (REMOTEHOST)", {"REMOTEHOST": "caller.example"}, 150),
    ("ESCDELAY=60", {"ESCDELAY": "60"}, 60),
]
SLACK_MILLISECONDS = 30


def first_output_after(session, sent_at, timeout=5.0):
    """Seconds from `sent_at` until the program writes something."""
    deadline = sent_at + timeout
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("no answer to the Escape key")
        ready, _, _ = select.select([session.master], [], [], left)
        if ready and session.read_available():
            return time.monotonic() - sent_at


def session_at_menu(program, extra):
    """The program on a pty, past its start screen, its menu waiting."""
    session = perf_pty.PtySession([program], perf_pty.terminal_environment(extra))
    session.wait_idle()
    for _, key in key_scripts.START_TO_MENU:
        session.send(key_scripts.bytes_for_ours(key))
        session.wait_idle()
    return session


def end_session(session):
    session.send(b"\x03")
    session.wait_end()


def measure(program, extra, rounds):
    session = session_at_menu(program, extra)
    latencies = []
    for _ in range(rounds):
        sent_at = time.monotonic()
        session.send(b"\x1b")
        latencies.append(first_output_after(session, sent_at) * 1000)
        # Escape leaves the menu's field empty: the prompt follows, and any
        # key brings the menu back.
        session.wait_idle()
        session.send(b" ")
        session.wait_idle()
    end_session(session)
    return latencies


def main():
    if len(sys.argv) < 2:
        print("usage: bench/escape_latency.py PROGRAM [ROUNDS]", file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    print(f"== Escape latency ({rounds} lone Escapes a session, {program})")
    print(f"  {'session':22} {'timeout':>8} {'min':>8} {'median':>8} {'max':>8}   aim")
    missed = False
    for name, extra, timeout in SESSIONS:
        latencies = measure(program, extra, rounds)
        limit = timeout + SLACK_MILLISECONDS
        worst = max(latencies)
        verdict = "MET" if worst <= limit else "MISSED"
        missed |= worst > limit
        print(f"  {name:22} {timeout:6d}ms {min(latencies):6.1f}ms "
              f"{statistics.median(latencies):6.1f}ms {worst:6.1f}ms   "
              f"at most {limit} ms: {verdict}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
