#!/usr/bin/env bash
# The skip report of scripts/test (scripts/skipped_tests.py) on a real ctest
# run of tests that skip as the project's do: a GoogleTest case's skip (as
# gtest_discover_tests marks it), a test that ends with its skip code, one
# that is disabled, one whose program is missing, and one that passes.
set -euo pipefail
script="$1/scripts/skipped_tests.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(skips NONE)
enable_testing()
add_test(NAME Suite.GtestSkips COMMAND sh -c "printf '%s\n' '[ RUN      ] Suite.GtestSkips' \
  'suite_test.cpp:12: Skipped' 'needs root,' 'in a namespace of its own' 'Google Test trace:' \
  'suite_test.cpp:10: a trace' '' '[  SKIPPED ] Suite.GtestSkips (0 ms)'")
set_tests_properties(Suite.GtestSkips PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME script_skips COMMAND sh -c "echo 'SKIPPED: node is missing'; exit 77")
set_tests_properties(script_skips PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME Suite.Passes COMMAND sh -c "echo fine")
add_test(NAME Suite.Disabled COMMAND true)
set_tests_properties(Suite.Disabled PROPERTIES DISABLED TRUE)
add_test(NAME missing_program COMMAND /nonexistent/program)
CMAKE
cmake -S "$work/project" -B "$work/build" >/dev/null
(cd "$work/build" && ctest >"$work/ctest.txt" 2>&1) || true

fail() {
  echo "FAIL: $*"
  echo "--- report:"
  cat "$work/report.txt"
  exit 1
}
expect_line() {
  grep -qxF -- "$1" "$work/report.txt" || fail "no line: $1"
}

python3 "$script" demo "$work/build" "$work/ctest.txt" >"$work/report.txt" ||
  fail "exit status $? without an allowed list"
expect_line "  demo      Suite.GtestSkips (skipped): needs root, in a namespace of its own"
expect_line "  demo      script_skips (skipped): SKIPPED: node is missing"
expect_line "  demo      Suite.Disabled (disabled): (it printed nothing)"
expect_line "  demo      missing_program (not run): (it printed nothing)"
if grep -q "Suite.Passes" "$work/report.txt"; then fail "a test that passed is listed"; fi

# Under CI: every skip listed passes; one left out fails, and is named.
printf '%s\n' '# comment' 'Suite.Gtest*: needs root' 'script_skips: no node here' \
  'Suite.Disabled: switched off' >"$work/allowed.txt"
python3 "$script" --allowed "$work/allowed.txt" demo "$work/build" "$work/ctest.txt" \
  >"$work/report.txt" || fail "exit status $? with every skip allowed"
grep -v '^Suite.Gtest' "$work/allowed.txt" >"$work/fewer.txt"
status=0
python3 "$script" --allowed "$work/fewer.txt" demo "$work/build" "$work/ctest.txt" \
  >"$work/report.txt" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status with a skip not allowed"
expect_line "  demo      Suite.GtestSkips (skipped): needs root, in a namespace of its own  [not in the allowed list]"
expect_line "  Suite.GtestSkips"
echo "the skip report names each skip with its reason and fails on one not allowed"
