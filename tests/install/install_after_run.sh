#!/usr/bin/env bash
# Follows the operators' guide from a fresh clone: scripts/run, then the
# lines of its "Installing" section, as they are written there. The program
# needs a terminal, so scripts/run is given --version, which it passes on:
# the program prints its version and ends, after everything has been built. The
# install lines run without sudo and into a scratch DESTDIR, and the
# package is inspected rather than installed. A line this script does not
# know fails the test, so the guide and the test cannot drift apart.
#
# Usage: install_after_run.sh SOURCE_DIR
set -euo pipefail

source="$1"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/netmeridian-install.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export PATH="$PATH:/usr/sbin:/sbin"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

git clone --quiet "$source" "$scratch/clone"
cd "$scratch/clone"
version="$(sed -n 's/^project(netmeridian VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"

said="$(scripts/run --version </dev/null 2>"$scratch/run.log")" ||
  { cat "$scratch/run.log" >&2; fail "scripts/run --version failed"; }
[ "$said" = "netmeridian $version" ] || fail "scripts/run --version said '$said'"

# The install lines of the guide, as its reader copies them.
guide=doc/operators.md
lines="$(sh tests/support/guide_recipe.sh "$guide" 'sudo cmake --install ')" ||
  fail "no install lines in $guide"

root="$scratch/root"
while IFS= read -r line; do
  command="${line%%#*}"                               # the comment goes
  command="$(echo "$command" | sed 's/[[:space:]]*$//')"
  [ -n "$command" ] || continue
  echo "$guide: $command" >&2
  case "$command" in
    "sudo cmake --install "*)
      DESTDIR="$root" ${command#sudo } >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log" >&2; fail "$command"; }
      for file in bin/netmeridian share/netmeridian/fonelist.txt share/man/man1/netmeridian.1.gz \
                  share/netmeridian/web/page/index.html lib/netmeridian/netmeridian-websocket \
                  lib/systemd/system/netmeridian-websocketd.service; do
        [ -f "$root/usr/local/$file" ] || fail "$command: no /usr/local/$file"
      done
      # The unit names the program and its command where this install put them.
      grep -q '^ExecStart=.* /usr/local/lib/netmeridian/netmeridian-websocket /usr/local/bin/netmeridian$' \
        "$root/usr/local/lib/systemd/system/netmeridian-websocketd.service" ||
        fail "$command: the unit does not start the program under /usr/local"
      ;;
    "(cd build/release && cpack)")
      bash -c "$command" >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; fail "$command"; }
      ;;
    "sudo apt install ./"*.deb)
      package="${command#sudo apt install ./}"
      if [ -f "$package" ]; then
        contents="$(dpkg-deb -c "$package")"
        for file in usr/bin/netmeridian usr/share/netmeridian/fonelist.txt \
                    usr/share/man/man1/netmeridian.1.gz; do
          grep -q " \./$file\$" <<<"$contents" || fail "$package holds no /$file"
        done
      else
        fail "$command: no $package"
      fi
      ;;
    *)
      fail "the install line '$command' of $guide is not one this test knows how to run"
      ;;
  esac
done <<<"$lines"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "scripts/run and the install lines of $guide work from a fresh clone"
