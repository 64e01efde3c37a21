#!/usr/bin/env bash
# Time and bytes to send the signup's printout by ZMODEM over a pty, for
# each program given (this build's by default, and the baseline's when
# given as well), side by side. Builds the driver in the release build.
#
#   bench/zmodem_bench.sh [ROUNDS] [PROGRAM...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds="${1:-10}"
shift || true
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release --target zmodem_transfer >/dev/null
if [ "$#" -eq 0 ]; then set -- build/release/netmeridian; fi
build/release/bench/zmodem_transfer "$rounds" "$@"
