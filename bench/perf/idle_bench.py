#!/usr/bin/env python3
"""Idle cost: CPU time and wake-ups while a program waits for a key.

Every program is brought to each of its waits on a pseudo-terminal of its
own (checked on the screen that libvterm decodes from its output); then all
of them wait together for the same span, and the CPU time (schedstat, in
nanoseconds) and the context switches (/proc/PID/status) they used in it
are read.

  idle_bench.py TOOLS_DIR PROGRAM [SECONDS]
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import key_scripts  # noqa: E402
import perf_pty  # noqa: E402
import perf_report  # noqa: E402

# Area code 202 has more entries than a page holds, so a listing of it
# pauses after the first 18.
PHONE_LIST_ENTRIES = 30


def write_phone_list(folder):
    lines = [f"202  Sample City {number:03d}  202-555-{number:04d}"
             for number in range(1, PHONE_LIST_ENTRIES + 1)]
    with open(os.path.join(folder, "fonelist.txt"), "w", newline="") as file:
        file.write("".join(line + "\r\n" for line in lines))


def screen_rows(tools, output):
    """The rows of the last screen the output shows."""
    recording = b"STEP all %d\n" % len(output) + output
    dump = subprocess.run([os.path.join(tools, "vterm_screens")], input=recording,
                          capture_output=True, check=True).stdout.decode()
    return dump.split("\n")[1:1 + perf_pty.ROWS]


# name, program ("ours" or "ncurses"), keys after the start, texts the
# screen must show there.
PAGE_PAUSE_KEYS = key_scripts.START_TO_MENU + [
    ("menu-digit", "5"), ("menu-enter", key_scripts.ENTER),
    ("code", "2"), ("code", "0"), ("code", "2"), ("code-enter", key_scripts.ENTER)]
STATES = [
    ("start screen prompt", "ours", [], ["[ Press A Key To Continue ]"]),
    ("menu (field editor)", "ours", key_scripts.START_TO_MENU, ["Enter your selection"]),
    ("applicant name field", "ours",
     key_scripts.LEISURE_TIME_SIGNUP[:key_scripts.LEISURE_TIME_SIGNUP.index(
         key_scripts.NAME_FIELD_EDITS[0])], ["Name            :"]),
    ("lookup page pause", "ours", PAGE_PAUSE_KEYS,
     ["Sample City 018", "[ Press A Key To Continue ]"]),
    ("start screen prompt", "ncurses", [], ["[ Press A Key To Continue ]"]),
    ("menu (field editor)", "ncurses", key_scripts.START_TO_MENU, ["Enter your selection"]),
    ("applicant name field", "ncurses",
     key_scripts.SIGNUP_START[:key_scripts.SIGNUP_START.index(key_scripts.NAME_FIELD_EDITS[0])],
     ["Name            :"]),
]


def bring_to_state(argv, env, folder, keys, encode):
    session = perf_pty.PtySession(argv, env, cwd=folder)
    output = bytearray(session.wait_idle())
    for _, key in keys:
        session.send(encode(key))
        output += session.wait_idle()
    return session, bytes(output)


def main():
    tools, program = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 30.0
    reference = os.path.join(tools, "ncurses_reference")
    env = perf_pty.terminal_environment()
    real = not perf_pty.is_placeholder(program, env)

    with tempfile.TemporaryDirectory() as folder:
        write_phone_list(folder)
        env = dict(env, NETMERIDIAN_PRINTER=os.path.join(folder, "printer.txt"))
        waiting = []
        notes = {}
        for name, who, keys, texts in STATES:
            if who == "ours" and not real:
                notes[(name, who)] = "program does not draw yet"
                continue
            argv, encode = (([program], key_scripts.bytes_for_ours) if who == "ours"
                            else ([reference], key_scripts.bytes_for_ncurses))
            try:
                session, output = bring_to_state(argv, env, folder, keys, encode)
            except (perf_pty.ProgramEnded, TimeoutError) as error:
                notes[(name, who)] = f"not reached ({error!r})"
                continue
            screen = "\n".join(screen_rows(tools, output))
            missing = [text for text in texts if text not in screen]
            if missing:
                notes[(name, who)] = f"not reached (screen lacks {missing[0]!r})"
                session.close()
                continue
            waiting.append((name, who, session))

        before = {id(session): (perf_pty.cpu_nanoseconds(session.pid),
                                perf_pty.context_switches(session.pid))
                  for _, _, session in waiting}
        time.sleep(seconds)
        measured = []
        figures = {}
        for name, who, session in waiting:
            cpu_before, (voluntary_before, involuntary_before) = before[id(session)]
            cpu = perf_pty.cpu_nanoseconds(session.pid) - cpu_before
            voluntary, involuntary = perf_pty.context_switches(session.pid)
            wakeups = (voluntary - voluntary_before) + (involuntary - involuntary_before)
            measured.append((name, who, cpu, wakeups))
            figures[(name, who)] = [f"{cpu / 1e6:.3f} ms", wakeups, f"{wakeups / seconds:.2f}", ""]
            session.close()

    rows = [[name, who] + figures.get((name, who), ["-", "-", "-", notes.get((name, who), "")])
            for name, who, _, _ in STATES]
    perf_report.print_table(f"3. Idle cost over {seconds:g} s at a key wait",
                            ["state", "program", "CPU", "context switches", "per second", "note"],
                            rows)
    ours = [entry for entry in measured if entry[1] == "ours"]
    counted = f"{len(ours)} of {sum(1 for state in STATES if state[1] == 'ours')} waits measured"
    perf_report.print_aims([
        (f"0 ms CPU measurable while waiting (ours; {counted})",
         all(cpu == 0 for _, _, cpu, _ in ours) if ours else None),
        (f"no wake-ups while no key comes (ours; {counted})",
         all(wakeups == 0 for _, _, _, wakeups in ours) if ours else None),
    ])
    missed = [name for name, who, _, _ in STATES if who == "ours" and (name, who) not in figures]
    if missed:
        print("  not measured for ours: " + ", ".join(missed))


if __name__ == "__main__":
    main()
