#!/usr/bin/env bash
# Times an area-code lookup on a phone list of about 1 GB, side by side with
# grep -c '^813' on the same file, and reports the lookup's peak memory for
# that file and for a 1 KB one. The lookup is timed inside the driver, from
# the Enter that ends the code to the end-of-file pause. The generated files
# live in a temporary folder that is removed at the end, whatever happens.
#
# Usage: bench/lookup_bench.sh [blocks]   (one block is about 1 MiB; 1024 default)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
blocks="${1:-1024}"
build="$root/build/bench"
mkdir -p "$root/build"
runs=3

echo "== building the driver (optimised)"
# The release preset's flags, in a build folder of the benchmark's own.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNETMERIDIAN_TESTS=OFF \
  >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
cmake --build "$build" --target lookup_driver >>"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
driver="$build/bench/lookup_driver"

work="$(mktemp -d "${TMPDIR:-/tmp}/lookup_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "== generating a phone list of $blocks blocks in $work"
# About 1 MiB of lines of the other fifteen codes, in groups with blank
# lines; some carry "813" inside the line, which must not match.
awk 'BEGIN {
  split("202 206 213 214 301 305 312 404 408 414 617 703 708 713 817", codes, " ")
  size = 0; n = 0
  while (size < 1048576) {
    code = codes[n % 15 + 1]
    if (n % 16 == 15) {
      line = sprintf("%s  Gateway via 813 relay %05d   (%s) 555-01%02d  1200/2400", code, n, code, n % 100)
    } else {
      line = sprintf("%s  Exchange %05d of the %s group   (%s) 555-01%02d  2400/9600", code, n, code, code, n % 100)
    }
    printf "%s\r\n", line
    size += length(line) + 2
    if (n % 50 == 49) { printf "\r\n"; size += 2 }
    n++
  }
}' > "$work/block.txt"
{
  for ((block = 1; block <= blocks; block++)); do
    cat "$work/block.txt"
    if ((block % 25 == 0)); then
      printf '813  Tampa bench entry %04d   (813) 555-01%02d  2400\r\n' "$block" $((block % 100))
    fi
  done
  printf 'END\r\n'
} > "$work/fonelist.txt"
{
  head -n 14 "$work/block.txt"
  printf '813  Tampa   (813) 555-0101  2400\r\n813  Clearwater   (813) 555-0102  2400\r\nEND\r\n'
} > "$work/small.txt"
echo "   big:   $(stat -c %s "$work/fonelist.txt") bytes"
echo "   small: $(stat -c %s "$work/small.txt") bytes"

# Both programs read the file from the page cache, not the disk.
cat "$work/fonelist.txt" > /dev/null

now() { date +%s.%N; }
# Arithmetic on decimals without bc, which a minimal system may lack.
calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }
less() { awk "BEGIN { exit !($1 < $2) }"; }
best_grep=""
best_lookup=""
for ((run = 1; run <= runs; run++)); do
  start="$(now)"
  # grep exits 1 when nothing matches, which is a count, not a failure.
  count="$(grep -c '^813' "$work/fonelist.txt" || true)"
  grep_seconds="$(calc "$(now) - $start")"
  result="$(cd "$work" && "$driver" fonelist.txt 813)"
  lookup_seconds="$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$result")"
  echo "   run $run: grep -c '^813' = $count in ${grep_seconds}s; lookup: $result"
  if [[ -z "$best_grep" ]] || less "$grep_seconds" "$best_grep"; then best_grep="$grep_seconds"; fi
  if [[ -z "$best_lookup" ]] || less "$lookup_seconds" "$best_lookup"; then best_lookup="$lookup_seconds"; fi
  big_rss="$(sed -n 's/.*peak_rss_kb=\([0-9]*\).*/\1/p' <<<"$result")"
done
small_result="$(cd "$work" && "$driver" small.txt 813)"
small_rss="$(sed -n 's/.*peak_rss_kb=\([0-9]*\).*/\1/p' <<<"$small_result")"

ratio="$(calc "$best_lookup / $best_grep")"
echo "== results (best of $runs)"
echo "   grep -c '^813':  ${best_grep}s"
echo "   lookup:          ${best_lookup}s  (${ratio} x grep; aim: at most 1.5)"
echo "   peak memory:     ${big_rss} KB for the big list, ${small_rss} KB for the 1 KB list (aim: under 8192 KB)"
