#!/usr/bin/env python3
"""Lists the tests of ctest runs that did not run, each with its reason.

    skipped_tests.py [--allowed FILE] SUITE BUILD_DIR CTEST_OUTPUT [SUITE ...]

For each suite, ctest's own closing list in CTEST_OUTPUT (what it printed)
names the tests that did not run: skipped (a GoogleTest case that called
GTEST_SKIP, which gtest_discover_tests turns into a ctest skip, or a test
that ended with its SKIP_RETURN_CODE), not run or disabled. Their output
comes from ctest's log of that run in BUILD_DIR
(Testing/Temporary/LastTest.log). The reason is GoogleTest's skip message,
or else what the test printed about skipping, or its last line.

With --allowed, every skipped or disabled test must match a line of FILE
(a test name or a shell-style pattern, a colon, and why it may skip); any
other makes the exit status 1. A test that ctest could not run at all (a
missing program, a failed fixture) is ctest's failure already and is only
listed.
"""

import fnmatch
import os
import re
import sys

# In LastTest.log, "12/391 Testing: Name" opens a test's record, "Output:"
# and a rule open its output, "<end of output>" closes it.
OPENING = re.compile(r"^\d+/\d+ Testing: (?P<name>.+?)\s*$")
GTEST_SKIPPED = re.compile(r"^.*:\d+: Skipped$")
GTEST_MARK = re.compile(r"^\[  SKIPPED \]")
# "\t  7 - Name (Skipped)" in ctest's closing list.
DID_NOT_RUN = re.compile(r"^\s*\d+ - (?P<name>.+) \((?P<kind>Skipped|Disabled|Not Run)\)\s*$")


def records(log_path):
    """(name, output lines) for each test in the log."""
    with open(log_path, encoding="utf-8", errors="replace") as log:
        lines = log.read().splitlines()
    index = 0
    while index < len(lines):
        opening = OPENING.match(lines[index])
        index += 1
        if not opening:
            continue
        output = []
        while index < len(lines) and lines[index] != "Output:":
            index += 1
        index += 2  # "Output:" and its rule
        while index < len(lines) and lines[index] != "<end of output>":
            output.append(lines[index])
            index += 1
        yield opening.group("name"), output


def skip_reason(output):
    """GoogleTest's message after "file:line: Skipped", else the last words."""
    for start, line in enumerate(output):
        if GTEST_SKIPPED.match(line):
            message = []
            for after in output[start + 1:]:
                # The message ends at the skip's mark, or at the scoped
                # traces that gtest adds after it.
                if GTEST_MARK.match(after) or after.startswith("Google Test trace:"):
                    break
                if after.strip():
                    message.append(after.strip())
            return " ".join(message) or "(GTEST_SKIP gave no reason)"
    said = [line.strip() for line in output if line.strip()]
    marked = [line for line in said if "skip" in line.lower()]
    if marked:
        return marked[-1]
    return said[-1] if said else "(it printed nothing)"


def did_not_run(ctest_output):
    """The names and kinds of ctest's "The following tests did not run" list."""
    listed = {}
    with open(ctest_output, encoding="utf-8", errors="replace") as text:
        for line in text:
            found = DID_NOT_RUN.match(line)
            if found:
                listed[found.group("name")] = found.group("kind")
    return listed


def read_allowed(path):
    allowed = []
    with open(path, encoding="utf-8") as text:
        for line in text:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            pattern, _, reason = line.partition(":")
            allowed.append((pattern.strip(), reason.strip()))
    return allowed


def main(arguments):
    allowed = None
    if arguments[:1] == ["--allowed"]:
        allowed = read_allowed(arguments[1])
        arguments = arguments[2:]
    skipped = []  # (suite, name, kind, reason)
    for start in range(0, len(arguments) - 2, 3):
        suite, folder, ctest_output = arguments[start:start + 3]
        if not os.path.exists(ctest_output):
            continue
        listed = did_not_run(ctest_output)
        log_path = os.path.join(folder, "Testing", "Temporary", "LastTest.log")
        outputs = {}
        if listed and os.path.exists(log_path):
            outputs = {name: output for name, output in records(log_path)}
        for name, kind in sorted(listed.items()):
            skipped.append((suite, name, kind, skip_reason(outputs.get(name, []))))

    refused = []
    for suite, name, kind, reason in skipped:
        note = ""
        if allowed is not None and kind != "Not Run":
            if not any(fnmatch.fnmatchcase(name, pattern) for pattern, _ in allowed):
                refused.append(name)
                note = "  [not in the allowed list]"
        print(f"  {suite:<8}  {name} ({kind.lower()}): {reason}{note}")
    if not skipped:
        print("  none")
    if refused:
        print(f"{len(refused)} test(s) skipped that may not skip here:")
        for name in refused:
            print(f"  {name}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
