#!/usr/bin/env python3
"""Bytes to the terminal, per screen and per keystroke.

Runs the same key script through
  - the ncurses reference on a pseudo-terminal,
  - the program's own screens and renderer in memory (least_bytes), which
    also gives the least bytes of every step,
  - the real program on a pseudo-terminal, once it draws,
decodes every recording with libvterm (vterm_screens) and compares a step's
bytes only where both programs showed the same screen before and after it.

  bytes_bench.py TOOLS_DIR PROGRAM [TERM]

TERM (xterm-256color when not given) is the terminal all three draw for.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import key_scripts  # noqa: E402
import perf_pty  # noqa: E402
import perf_report  # noqa: E402

TYPED_CHARACTER_AIM = 16


def run_on_pty(argv, steps, encode, env, cwd=None, long_wait_ms=None, utf8=True):
    """[(label, bytes)] for the first screen and every key of `steps`, on a
    terminal that answers as libvterm does (in UTF-8 or, utf8=False, one
    byte a character)."""
    session = perf_pty.PtySession(argv, env, cwd, long_wait_ms, utf8=utf8)
    recorded = []
    try:
        recorded.append(("start", session.wait_idle()))
        for label, key in steps:
            session.send(encode(key))
            try:
                recorded.append((label, session.wait_idle()))
            except perf_pty.ProgramEnded:
                recorded.append((label, session.take_output()))
                break
    finally:
        session.close()
    return recorded


def run_in_memory(tools, scene, steps, term):
    """[(label, renderer bytes, least bytes)] and the renderer's recording."""
    with tempfile.NamedTemporaryFile(suffix=".rec", delete=False) as file:
        recording_path = file.name
    script = "\n".join(key_scripts.in_memory_line(label, key) for label, key in steps) + "\n"
    result = subprocess.run([os.path.join(tools, "least_bytes"), scene, recording_path, term],
                            input=script.encode(), capture_output=True, check=True)
    rows = []
    for line in result.stdout.decode().splitlines():
        label, renderer, least = line.split("\t")
        rows.append((label, int(renderer), int(least)))
    with open(recording_path, "rb") as file:
        recording = file.read()
    os.unlink(recording_path)
    return rows, recording


def encode_recording(recorded):
    return b"".join(b"STEP %s %d\n" % (label.encode(), len(data)) + data for label, data in recorded)


def screens_of(tools, recording):
    """The screen after every step, as vterm_screens prints it."""
    output = subprocess.run([os.path.join(tools, "vterm_screens")], input=recording,
                            capture_output=True, check=True).stdout.decode()
    screens = []
    for block in output.split("STEP ")[1:]:
        label, _, body = block.partition("\n")
        screens.append((label, body))
    return screens


def keyed(steps):
    """Steps keyed by (label, how many times the label came before)."""
    seen = {}
    result = {}
    order = []
    for index, step in enumerate(steps):
        label = step[0]
        key = (label, seen.get(label, 0))
        seen[label] = seen.get(label, 0) + 1
        result[key] = index
        order.append(key)
    return result, order


def same_screens(screens_a, index_a, screens_b, index_b):
    """Both programs showed the same screen after this step and before it.
    The exit step is left out: the programs end differently."""
    if screens_a[index_a][1] != screens_b[index_b][1]:
        return False
    if index_a == 0 or index_b == 0:
        return index_a == index_b
    return screens_a[index_a - 1][1] == screens_b[index_b - 1][1]


def build_rows(tools, reference_run, memory_rows, memory_recording, real_run):
    reference_screens = screens_of(tools, encode_recording(reference_run))
    memory_screens = screens_of(tools, memory_recording)
    real_screens = screens_of(tools, encode_recording(real_run)) if real_run else None
    reference_index, _ = keyed(reference_run)
    real_index = keyed(real_run)[0] if real_run else {}
    _, order = keyed(memory_rows)
    rows = []
    for index, key in enumerate(order):
        label, renderer, least = memory_rows[index]
        reference_bytes = None
        real_bytes = None
        mismatch = []
        if key in reference_index:
            at = reference_index[key]
            if same_screens(memory_screens, index, reference_screens, at):
                reference_bytes = len(reference_run[at][1])
            else:
                mismatch.append("ncurses")
        if key in real_index:
            at = real_index[key]
            if same_screens(memory_screens, index, real_screens, at):
                real_bytes = len(real_run[at][1])
            else:
                mismatch.append("program")
        rows.append({"label": label if key[1] == 0 else f"{label}#{key[1] + 1}",
                     "kind": label, "memory": renderer, "real": real_bytes,
                     "reference": reference_bytes, "least": least, "mismatch": mismatch})
    return rows


def signup_completed(real, printer_path):
    """The real program went through the whole signup: it ended at the last
    key and printed the application."""
    return (real[-1][0] == key_scripts.LEISURE_TIME_SIGNUP[-1][0]
            and os.path.exists(printer_path) and os.path.getsize(printer_path) > 0)


def cell(value, other_screen):
    if other_screen:
        return "other screen"
    return perf_report.show(value)


def main():
    tools, program = sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None
    term = sys.argv[3] if len(sys.argv) > 3 else "xterm-256color"
    reference = os.path.join(tools, "ncurses_reference")
    env = perf_pty.terminal_environment({"TERM": term})
    reference_signup = run_on_pty([reference], key_scripts.SIGNUP_START,
                                  key_scripts.bytes_for_ncurses, env)
    reference_seven = run_on_pty([reference], key_scripts.CHOICE_SEVEN,
                                 key_scripts.bytes_for_ncurses, env)
    memory_signup, memory_signup_recording = run_in_memory(tools, "signup-start",
                                                           key_scripts.SIGNUP_START, term)
    memory_seven, memory_seven_recording = run_in_memory(tools, "menu", key_scripts.CHOICE_SEVEN,
                                                         term)

    real_signup = real_seven = None
    signup_total = None
    if program and not perf_pty.is_placeholder(program, env):
        with tempfile.TemporaryDirectory() as folder:
            printer = os.path.join(folder, "printer.txt")
            real_env = dict(env, NETMERIDIAN_PRINTER=printer)
            real_signup = run_on_pty([program], key_scripts.LEISURE_TIME_SIGNUP,
                                     key_scripts.bytes_for_ours, real_env, cwd=folder)
            if signup_completed(real_signup, printer):
                signup_total = sum(len(data) for _, data in real_signup)
            real_seven = run_on_pty([program], key_scripts.CHOICE_SEVEN,
                                    key_scripts.bytes_for_ours, real_env, cwd=folder)

    rows = build_rows(tools, reference_signup, memory_signup, memory_signup_recording, real_signup)
    seven_rows = build_rows(tools, reference_seven, memory_seven, memory_seven_recording, real_seven)
    exit_row = seven_rows[-1]
    exit_row["label"] = "choice 7: thank-you, end *"
    # ncurses ends by leaving its alternate screen, so the screens differ
    # there by design; the bytes still tell what the last step costs.
    exit_row["reference"] = len(reference_seven[-1][1])
    exit_row["mismatch"] = [name for name in exit_row["mismatch"] if name != "ncurses"]
    rows.append(exit_row)

    def ours(row):
        return row["real"] if row["real"] is not None else row["memory"]

    table = []
    for row in rows:
        table.append([row["label"],
                      cell(row["real"], "program" in row["mismatch"]) if real_signup else "-",
                      row["memory"], cell(row["reference"], "ncurses" in row["mismatch"]),
                      row["least"], perf_report.ratio(ours(row), row["reference"]),
                      perf_report.ratio(ours(row), row["least"])])
    perf_report.print_table(
        f"1. Bytes to the terminal per step (TERM={term}, UTF-8)",
        ["step (key that led there)", "ours:pty", "ours:memory", "ncurses", "least",
         "ours/ncurses", "ours/least"], table)
    print("  ours:pty = the program on a pseudo-terminal; ours:memory = the same screens replayed in\n"
          "  memory through the program's renderer; the ratios use ours:pty where it showed the same\n"
          "  screens, else ours:memory. 'other screen': that program showed another screen before or\n"
          "  after the step, which is then not compared. least: changed cells' glyphs, cheapest moves,\n"
          "  colour changes and erases (least_bytes_model.h). * ncurses leaves its alternate screen.\n"
          "  The terminal on the pty is libvterm, which repeats and answers the program's question\n"
          "  whether it does: the program's start screen goes out without the repeat, and with the\n"
          "  question; ours:memory repeats from the first frame on.")
    if real_signup is None:
        print("  whole Leisure Time signup: not measured (the program does not draw yet)")
    elif signup_total is None:
        print(f"  whole Leisure Time signup: not measured (the program did not complete it; it"
              f" stopped at step '{real_signup[-1][0]}' or printed nothing)")
    else:
        print(f"  whole Leisure Time signup (ours, pty): {signup_total} bytes in"
              f" {len(real_signup)} steps")

    compared = [row for row in rows if row["reference"] is not None and row is not exit_row]
    over = [row["label"] for row in compared if ours(row) > row["reference"]]
    typed = [ours(row) for row in rows if row["kind"].startswith("type")]
    perf_report.print_aims([
        ("never more bytes than ncurses for the same screens and keys"
         + (f" (more on: {', '.join(over)})" if over else ""), not over if compared else None),
        (f"a typed character in a field in at most {TYPED_CHARACTER_AIM} bytes (max {max(typed)})",
         max(typed) <= TYPED_CHARACTER_AIM if typed else None),
    ])


if __name__ == "__main__":
    main()
