#!/usr/bin/env python3
"""Bytes to a door's caller, run the way a BBS host runs it.

The host starts the door on a pty named after its own environment
(TERM=xterm) with a DOOR32.SYS that says the caller has ANSI; the program
draws for the caller's ANSI-BBS terminal in code page 437. Beside it, for
comparison, the same steps on a local terminal under TERM=ansi (whose
terminfo entry has the repeat sequence) and TERM=ansi-bbs, both in code page
437. Steps: the start screen, the menu, the lookup's prompt (choice 5),
the menu again after "999", and the thank-you screen (choice 7).

  door_bytes_bench.py PROGRAM
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bytes_bench  # noqa: E402
import key_scripts  # noqa: E402
import perf_pty  # noqa: E402
import perf_report  # noqa: E402

START_SCREEN_AIM = 1100

STEPS = (key_scripts.START_TO_MENU
         + [("menu-digit", "5"), ("menu-enter", key_scripts.ENTER)]
         + [("lookup-9", "9"), ("lookup-9", "9"), ("lookup-9", "9"),
            ("lookup-enter", key_scripts.ENTER)]
         + [("menu-digit", "7"), ("menu-enter", key_scripts.ENTER)])

# A door's key wait ends when the caller's hour is up: a poll of minutes.
DOOR_WAIT_MS = 60 * 1000


def door_run(program, folder):
    drop_file = os.path.join(folder, "DOOR32.SYS")
    with open(drop_file, "wb") as file:
        file.write(b"0\r\n0\r\n38400\r\nHost BBS\r\n1\r\nAda Caller\r\nada\r\n20\r\n60\r\n1\r\n2\r\n")
    env = perf_pty.terminal_environment({"TERM": "xterm", "NETMERIDIAN_IDLE": "0",
                                         "NETMERIDIAN_LOG": "off"})
    return bytes_bench.run_on_pty([program, "--door", drop_file], STEPS,
                                  key_scripts.bytes_for_ours, env, long_wait_ms=DOOR_WAIT_MS)


def local_run(program, term):
    env = perf_pty.terminal_environment({"TERM": term, "NETMERIDIAN_CHARSET": "CP437",
                                         "NETMERIDIAN_LOG": "off"})
    return bytes_bench.run_on_pty([program], STEPS, key_scripts.bytes_for_ours, env, utf8=False)


def main():
    program = os.path.abspath(sys.argv[1])
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    with tempfile.TemporaryDirectory() as folder:
        # The lookup reads the phone list of the current folder.
        phone_list = os.path.join(source, "fonelist.txt")
        if os.path.exists(phone_list):
            os.symlink(phone_list, os.path.join(folder, "fonelist.txt"))
        os.chdir(folder)
        runs = [("door, host TERM=xterm", door_run(program, folder)),
                ("TERM=ansi (REP)", local_run(program, "ansi")),
                ("TERM=ansi-bbs", local_run(program, "ansi-bbs"))]
    labels = [label for label, _ in runs[0][1]]
    table = []
    for index, label in enumerate(labels):
        row = [label]
        for _, recorded in runs:
            row.append(len(recorded[index][1]) if index < len(recorded) else "-")
        table.append(row)
    perf_report.print_table("6. Bytes to a door's caller per step (code page 437)",
                            ["step (key that led there)"] + [name for name, _ in runs], table)
    print("  door: the program as a BBS host starts it, on a pty named xterm with an ANSI\n"
          "  DOOR32.SYS: the ANSI-BBS profile (no repeat sequence). The others run locally.")
    start = len(runs[0][1][0][1])
    perf_report.print_aims([
        (f"a door's start screen under the ANSI-BBS profile in at most {START_SCREEN_AIM} bytes"
         f" ({start})", start <= START_SCREEN_AIM),
    ])


if __name__ == "__main__":
    main()
