#!/usr/bin/env bash
# Runs every performance benchmark of the console side by side with its
# ncurses reference and prints the tables, then the aims met and missed.
#
#   bench/perf/run_all.sh BUILD_DIR [--idle-seconds N] [--startup-runs N] [--sessions N]
#                         [--lookup-blocks N] [--term NAME]...
#
# --term measures the bytes under that terminal's terminfo entry; it may be
# given more than once (xterm-256color when not given):
#   bench/perf/run_all.sh BUILD_DIR --term xterm-256color --term ansi --term linux
# Defaults: 30 s of idling per wait, 50 start-ups, 200 sessions, and the
# look-up benchmark's own size (about 1 GB of phone list); a quick run:
#   bench/perf/run_all.sh BUILD_DIR --idle-seconds 5 --lookup-blocks 64
#
# BUILD_DIR is a build of the project; its netmeridian binary is measured.
# The measuring tools (ncurses_reference, least_bytes, vterm_screens) are
# taken from BUILD_DIR/bench/perf when the project builds them, else built
# here into BUILD_DIR/perf_tools. Figures of a sanitizer or Debug build say
# little about the shipped program: use an optimised build.
set -euo pipefail

usage() {
  echo "usage: $0 BUILD_DIR [--idle-seconds N] [--startup-runs N] [--sessions N]" \
       "[--lookup-blocks N] [--term NAME]..." >&2
  exit 2
}

[ $# -ge 1 ] || usage
build_dir=$(cd "$1" && pwd)
shift
idle_seconds=30
startup_runs=50
sessions=200
lookup_blocks=()
terms=()
while [ $# -gt 0 ]; do
  case "$1" in
    --idle-seconds) idle_seconds=$2; shift 2 ;;
    --startup-runs) startup_runs=$2; shift 2 ;;
    --sessions) sessions=$2; shift 2 ;;
    --lookup-blocks) lookup_blocks=("$2"); shift 2 ;;
    --term) terms+=("$2"); shift 2 ;;
    *) usage ;;
  esac
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PYTHONDONTWRITEBYTECODE=1  # leave no __pycache__ in the source tree
source_dir=$(cd "$here/../.." && pwd)

program=""
for candidate in "$build_dir/netmeridian" "$build_dir/netmeridian/netmeridian"; do
  if [ -f "$candidate" ] && [ -x "$candidate" ]; then program=$candidate; break; fi
done
[ -n "$program" ] || { echo "no netmeridian binary in $build_dir" >&2; exit 1; }

tools=""
for candidate in "$build_dir/bench/perf" "$build_dir"; do
  if [ -x "$candidate/ncurses_reference" ] && [ -x "$candidate/least_bytes" ] &&
     [ -x "$candidate/vterm_screens" ]; then tools=$candidate; break; fi
done
if [ -z "$tools" ]; then
  tools="$build_dir/perf_tools"
  echo "building the measuring tools in $tools" >&2
  cmake -S "$here" -B "$tools" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$tools" --target ncurses_reference least_bytes vterm_screens >/dev/null
fi

cache="$build_dir/CMakeCache.txt"
[ -f "$cache" ] || cache="$build_dir/../CMakeCache.txt"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache" 2>/dev/null || true)
sanitize=$(sed -n 's/^NETMERIDIAN_SANITIZE:[A-Z]*=//p' "$cache" 2>/dev/null || true)
echo "program: $program (build type ${build_type:-unknown}, sanitizers ${sanitize:-OFF})"
echo "tools:   $tools"
case "${sanitize:-OFF}" in
  ON|on|TRUE|true|1) echo "warning: a sanitizer build: time and memory figures are not the shipped program's" ;;
esac
[ "${build_type:-}" = "Debug" ] && echo "warning: a Debug build: time figures are not the shipped program's"

report=$(mktemp)
trap 'rm -f "$report"' EXIT

[ ${#terms[@]} -gt 0 ] || terms=(xterm-256color)
for term in "${terms[@]}"; do
  python3 "$here/bytes_bench.py" "$tools" "$program" "$term" |
    sed "s/^  aim: /  aim: ($term) /" | tee -a "$report"
done
python3 "$here/door_bytes_bench.py" "$program" | tee -a "$report"
python3 "$here/startup_bench.py" "$tools" "$program" "$startup_runs" | tee -a "$report"
python3 "$here/idle_bench.py" "$tools" "$program" "$idle_seconds" | tee -a "$report"
python3 "$here/memory_bench.py" "$tools" "$program" "$sessions" | tee -a "$report"

echo
echo "== 5. Look-up throughput (bench/lookup_bench.sh, side by side with grep)"
if [ -f "$source_dir/bench/lookup_bench.sh" ]; then
  lookup_output=$(mktemp)
  if bash "$source_dir/bench/lookup_bench.sh" "${lookup_blocks[@]}" >"$lookup_output" 2>&1; then
    sed 's/^/  /' "$lookup_output"
    # Its results state their aims; the verdicts join the others below.
    awk '
      /^ *lookup: .* x grep; aim: at most/ {
        ratio = $0; sub(/.*\(/, "", ratio); sub(/ x grep.*/, "", ratio)
        limit = $0; sub(/.*at most /, "", limit); sub(/\).*/, "", limit)
        printf "  aim: look-up within %s times grep (%s): %s\n", limit, ratio, (ratio + 0 <= limit + 0) ? "MET" : "MISSED"
      }
      /^ *peak memory: / {
        split($0, parts, " ")
        big = parts[3]; small = $0; sub(/.*list, /, "", small); sub(/ KB.*/, "", small)
        limit = $0; sub(/.*under /, "", limit); sub(/ KB.*/, "", limit)
        printf "  aim: look-up peak memory under %s KB (%s KB big list, %s KB small): %s\n", limit, big, small, (big + 0 < limit + 0 && small + 0 < limit + 0) ? "MET" : "MISSED"
      }' "$lookup_output" | tee -a "$report"
  else
    sed 's/^/  /' "$lookup_output"
    echo "  aim: bench/lookup_bench.sh ran to its end: MISSED (it failed)" | tee -a "$report"
  fi
  rm -f "$lookup_output"
else
  echo "  bench/lookup_bench.sh is not there yet: not measured"
fi

echo
echo "== Aims"
grep '  aim: ' "$report" | sed 's/^  aim: /  /'
