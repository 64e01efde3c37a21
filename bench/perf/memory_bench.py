#!/usr/bin/env python3
"""Memory of one session, and many sessions on one machine.

One session: a scripted dialogue to its end (the whole Leisure Time signup
when the program completes it, else the menu's choice 7); the peak
resident memory is VmHWM read at the last key wait and ru_maxrss from
wait4 after the end.

Many sessions: SESSIONS programs started at once, each on its own
pseudo-terminal with its own printer file, all driven through the same
dialogue by one loop. When all of them wait at the menu their
proportional set sizes (Pss, /proc/PID/smaps_rollup, shared pages split
among the sharers) are added up: the memory they take together.

  memory_bench.py TOOLS_DIR PROGRAM [SESSIONS]
"""

import os
import select
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import key_scripts  # noqa: E402
import perf_pty  # noqa: E402
import perf_report  # noqa: E402

PEAK_AIM_KILOBYTES = 4 * 1024


def kilobytes(field):
    return int(field.split()[0])


def pss_kilobytes(pid):
    with open(f"/proc/{pid}/smaps_rollup") as file:
        for line in file:
            if line.startswith("Pss:"):
                return kilobytes(line.split(":", 1)[1])
    return 0


class Dialogue:
    """One session's way through its key script."""

    def __init__(self, argv, env, folder, steps, encode, trace_exit=False):
        self.session = perf_pty.PtySession(argv, env, cwd=folder)
        self.trace_exit = trace_exit
        self.steps = steps
        self.encode = encode
        self.next_step = 0
        self.last_wait_hwm = None
        self.failed = None

    def advance(self):
        """Sends the next key once the program waits; True when finished."""
        if self.failed or self.session.exit_status is not None:
            return True
        try:
            if not self.session.poll_idle():
                return False
        except perf_pty.ProgramEnded:
            if self.next_step < len(self.steps):
                self.failed = f"ended before step {self.steps[self.next_step][0]}"
            return True
        self.session.take_output()
        if self.trace_exit and self.next_step == 0:
            self.session.trace_exit()
        if self.next_step >= len(self.steps):
            self.failed = "waits for a key after the end of its script"
            return True
        if self.next_step == len(self.steps) - 1:
            self.last_wait_hwm = kilobytes(perf_pty.process_status(self.session.pid)["VmHWM"])
        self.session.send(self.encode(self.steps[self.next_step][1]))
        self.next_step += 1
        return False


def waits_safely(dialogue):
    try:
        return dialogue.session.poll_idle()
    except perf_pty.ProgramEnded:
        dialogue.failed = f"ended before step {dialogue.steps[dialogue.next_step][0]}"
        return True


def drive(dialogues, timeout, on_all_at_step=None, sync_step=None):
    """Runs all dialogues to their ends. When every one has sent exactly
    `sync_step` keys and waits for the next, calls on_all_at_step once."""
    deadline = time.monotonic() + timeout
    synced = on_all_at_step is None
    active = list(dialogues)
    while active:
        if time.monotonic() > deadline:
            raise TimeoutError(f"{len(active)} sessions unfinished after {timeout} s")
        if not synced and all(dialogue.next_step == sync_step for dialogue in active):
            if all(waits_safely(dialogue) for dialogue in active):
                on_all_at_step()
                synced = True
        still = []
        for dialogue in active:
            if not synced and dialogue.next_step == sync_step:
                still.append(dialogue)  # holds at the menu until all are there
                continue
            if not dialogue.advance():
                still.append(dialogue)
        active = still
        select.select([dialogue.session.master for dialogue in active[:512]], [], [], 0.001)


def one_session(argv, env, steps, encode):
    with tempfile.TemporaryDirectory() as folder:
        session_env = dict(env, NETMERIDIAN_PRINTER=os.path.join(folder, "printer.txt"))
        dialogue = Dialogue(argv, session_env, folder, steps, encode, trace_exit=True)
        try:
            drive([dialogue], 30)
        finally:
            dialogue.session.close()
        return dialogue


def many_sessions(argv, env, steps, encode, count):
    with tempfile.TemporaryDirectory() as folder:
        dialogues = []
        total_pss = []
        start = time.monotonic()
        try:
            for number in range(count):
                session_folder = os.path.join(folder, f"session{number:03d}")
                os.mkdir(session_folder)
                session_env = dict(env, NETMERIDIAN_PRINTER=os.path.join(session_folder,
                                                                         "printer.txt"))
                dialogues.append(Dialogue(argv, session_env, session_folder, steps, encode))
                dialogues[-1].printer = session_env["NETMERIDIAN_PRINTER"]

            def measure_all():
                total_pss.append(sum(pss_kilobytes(dialogue.session.pid) for dialogue in dialogues))

            drive(dialogues, 300, measure_all, len(key_scripts.START_TO_MENU))
        finally:
            for dialogue in dialogues:
                dialogue.session.close()
        elapsed = time.monotonic() - start
        for dialogue in dialogues:
            # A signup that ends well has printed its application.
            if steps is key_scripts.LEISURE_TIME_SIGNUP and not dialogue.failed and (
                    not os.path.exists(dialogue.printer) or os.path.getsize(dialogue.printer) == 0):
                dialogue.failed = "printed nothing"
        failures = [dialogue for dialogue in dialogues
                    if dialogue.failed or dialogue.session.exit_status != 0]
        peak = max((dialogue.last_wait_hwm or 0) for dialogue in dialogues)
        return {"count": count, "failures": failures, "elapsed": elapsed,
                "pss": total_pss[0] if total_pss else None, "peak": peak}


def signup_completes(program, env):
    dialogue = one_session([program], env, key_scripts.LEISURE_TIME_SIGNUP,
                           key_scripts.bytes_for_ours)
    return not dialogue.failed and dialogue.session.exit_status == 0, dialogue


def main():
    tools, program = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    reference = os.path.join(tools, "ncurses_reference")
    env = perf_pty.terminal_environment()
    real = not perf_pty.is_placeholder(program, env)

    runs = []  # (label, argv, steps, encode)
    our_single = None
    if real:
        complete, our_single = signup_completes(program, env)
        if complete:
            runs.append(("ours: whole Leisure Time signup", [program],
                         key_scripts.LEISURE_TIME_SIGNUP, key_scripts.bytes_for_ours))
        else:
            our_single = None
            runs.append(("ours: menu, choice 7", [program], key_scripts.CHOICE_SEVEN,
                         key_scripts.bytes_for_ours))
    runs.append(("ncurses: start, menu, form fields", [reference], key_scripts.SIGNUP_START,
                 key_scripts.bytes_for_ncurses))
    runs.append(("ncurses: menu, choice 7", [reference], key_scripts.CHOICE_SEVEN,
                 key_scripts.bytes_for_ncurses))

    single_rows = []
    peaks = {}
    for label, argv, steps, encode in runs:
        dialogue = our_single if (our_single and label.startswith("ours")) else one_session(
            argv, env, steps, encode)
        status = dialogue.failed or f"exit {dialogue.session.exit_status}"
        peak = dialogue.session.peak_at_exit_kilobytes
        peaks[label] = peak
        single_rows.append([label, f"{dialogue.last_wait_hwm or '-'} kB", perf_report.show(peak, " kB"),
                            status])
    perf_report.print_table("4a. Peak resident memory of one session",
                            ["dialogue", "VmHWM at last key wait", "VmHWM at exit", "end"],
                            single_rows)

    many_rows = []
    many = {}
    for label, argv, steps, encode in runs:
        if label.startswith("ncurses: start"):
            continue
        result = many_sessions(argv, env, steps, encode, count)
        many[label] = result
        failed = len(result["failures"])
        many_rows.append([label, result["count"], result["count"] - failed, failed,
                          f"{result['elapsed']:.2f} s",
                          f"{result['pss'] / 1024:.1f} MB" if result["pss"] else "-",
                          f"{result['pss'] / result['count']:.0f} kB" if result["pss"] else "-",
                          f"{result['peak']} kB"])
        for dialogue in result["failures"][:3]:
            print(f"  failure: {dialogue.failed or 'exit ' + str(dialogue.session.exit_status)}")
    perf_report.print_table(f"4b. {count} sessions started at once, each on its own terminal",
                            ["dialogue", "sessions", "finished", "failed", "wall time",
                             "total Pss at menu", "Pss each", "largest VmHWM at last wait"], many_rows)
    print("  wall time: from the first start to the last end, the driver's own work included")

    ours_label = next((label for label in peaks if label.startswith("ours")), None)
    ours_many = many.get(ours_label)
    perf_report.print_aims([
        (f"peak resident memory of one session under {PEAK_AIM_KILOBYTES // 1024} MB"
         + (f" ({peaks[ours_label]} kB, {ours_label.split(': ')[1]})" if ours_label else ""),
         peaks[ours_label] < PEAK_AIM_KILOBYTES if ours_label and peaks[ours_label] else None),
        (f"{count} sessions at once all finish, none fails",
         not ours_many["failures"] if ours_many else None),
    ])


if __name__ == "__main__":
    main()
