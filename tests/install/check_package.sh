#!/usr/bin/env bash
# Checks the installation and the Debian package of a build: cmake --install
# into a scratch DESTDIR, then cpack's .deb, installed with dpkg into a
# scratch root. Both must hold the program, the sample phone list, the
# manual page and the browser page with its websocketd command and unit,
# the unit as doc/browsers.md shows it; the program must not be linked with
# cairo, which the package depends on instead. Runs as any user and leaves
# nothing behind.
#
# Usage: check_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build="$1"
source="$2"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/netmeridian-package.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
# dpkg looks for ldconfig and start-stop-daemon, which live in sbin.
export PATH="$PATH:/usr/sbin:/sbin"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
# A build without PDF output needs neither cairo nor its font.
pdf="$(sed -n 's/^NETMERIDIAN_PDF:BOOL=//p' "$build/CMakeCache.txt")"

# The unit as the guide shows it, for an install under /usr.
unit="$(sh "$source/tests/support/guide_recipe.sh" "$source/doc/browsers.md" \
  '[Unit]\nDescription=Netmeridian console in a web browser')" ||
  fail "doc/browsers.md shows no websocketd unit"

# The installed files under a root folder.
check_tree() {
  local where="$1" root="$2"
  local binary="$root/usr/bin/netmeridian"
  local phoneList="$root/usr/share/netmeridian/fonelist.txt"
  local manual="$root/usr/share/man/man1/netmeridian.1.gz"
  if [ -x "$binary" ]; then
    local said
    said="$("$binary" --version 2>&1)" || fail "$where: netmeridian --version failed: $said"
    [ "$said" = "netmeridian $version" ] || fail "$where: --version said '$said'"
  else
    fail "$where: no executable $binary"
  fi
  cmp -s "$phoneList" "$source/fonelist.txt" || fail "$where: $phoneList differs from fonelist.txt"
  if [ -f "$manual" ]; then
    gzip -dc "$manual" | cmp -s - "$source/doc/netmeridian.1" ||
      fail "$where: $manual is not doc/netmeridian.1"
  else
    fail "$where: no manual page $manual"
  fi
  # The browser page, its npm files and what serves it.
  local web="$root/usr/share/netmeridian/web"
  for file in page/index.html page/netmeridian.js page/netmeridian.css package.json package-lock.json; do
    cmp -s "$web/$file" "$source/web/$file" || fail "$where: $web/$file differs from web/$file"
  done
  [ "$(readlink "$web/page/xterm")" = ../node_modules/@xterm/xterm ] ||
    fail "$where: $web/page/xterm is not the link to npm's xterm.js"
  local command="$root/usr/lib/netmeridian/netmeridian-websocket"
  { [ -x "$command" ] && cmp -s "$command" "$source/web/netmeridian-websocket"; } ||
    fail "$where: no executable $command as in web/"
  local installedUnit="$root/usr/lib/systemd/system/netmeridian-websocketd.service"
  [ "$(cat "$installedUnit" 2>/dev/null)" = "$unit" ] ||
    fail "$where: $installedUnit is not the unit of doc/browsers.md"
}

# 1. cmake --install
DESTDIR="$scratch/destdir" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
check_tree "cmake --install" "$scratch/destdir"

# The program is not linked with cairo or what cairo pulls in: it loads
# cairo only when a PDF is printed, and the package names it in Depends.
needed="$(readelf -d "$scratch/destdir/usr/bin/netmeridian" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
[ -n "$needed" ] || fail "readelf lists no libraries that the program needs"
for library in $needed; do
  case "$library" in
    libcairo* | libpixman* | libfontconfig* | libfreetype* | libpng* | libX* | libxcb*)
      fail "the program is linked with $library" ;;
  esac
done

# 2. The manual page renders without a troff warning.
warnings="$(gzip -dc "$scratch/destdir/usr/share/man/man1/netmeridian.1.gz" |
  groff -man -Tutf8 -ww -z 2>&1)" || fail "groff could not format the manual page"
[ -z "$warnings" ] || fail "the manual page has troff warnings: $warnings"

# 3. The Debian package.
cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
shopt -s nullglob
packages=("$scratch"/package/netmeridian_*.deb)
if [ ${#packages[@]} -ne 1 ]; then
  fail "cpack made ${#packages[@]} packages named netmeridian_*.deb"
  exit 1
fi
deb="${packages[0]}"
[ "$(dpkg-deb --field "$deb" Package)" = netmeridian ] || fail "the package is not netmeridian"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package version is not $version"
depends="$(dpkg-deb --field "$deb" Depends)"
wanted=(libc6)
[ "$pdf" = OFF ] || wanted+=(libcairo2 fonts-dejavu-core)
for needed in "${wanted[@]}"; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
# Every file belongs to root, as dpkg -i as root will leave it.
owners="$(dpkg-deb --contents "$deb" | awk '{print $2}' | sort -u)"
[ "$owners" = "root/root" ] || fail "files are owned by $owners"

# dpkg installs it into a scratch root whose package database is this
# machine's, so its Depends are checked against packages that Debian
# really has, without touching this machine's own files.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
if dpkg --root="$root" --force-not-root --log=/dev/null -i "$deb" >"$scratch/dpkg.log" 2>&1; then
  [ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' netmeridian)" = \
    "install ok installed" ] || fail "dpkg does not list netmeridian as installed"
  check_tree "dpkg -i" "$root"
  dpkg --root="$root" --force-not-root --log=/dev/null -r netmeridian >>"$scratch/dpkg.log" 2>&1 ||
    fail "dpkg -r failed"
  left="$(find "$root" -path "$root/var" -prune -o \( -type f -o -type l \) -print)"
  [ -z "$left" ] || fail "dpkg -r left files behind: $left"
else
  cat "$scratch/dpkg.log" >&2
  fail "dpkg -i refused the package"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installation and Debian package: all checks passed"
