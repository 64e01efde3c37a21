#!/usr/bin/env bash
# Makes sure the Debian packages that building and testing need are there.
# As root it installs what is missing; otherwise it prints the exact command
# and fails, so nothing half-works on a fresh machine.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libgtest-dev libvterm-dev python3 clang libclang-rt-14-dev libcairo2-dev fonts-dejavu-core poppler-utils dpkg-dev groff-base libncurses-dev ncurses-bin inetutils-telnetd inetutils-telnet lrzsz xterm xvfb git ncurses-term locales websocketd shellinabox chromium socat openssh-server openssh-client cups cups-client)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

# The browser test's npm dependencies: Node.js and npm count as there when
# their commands are, so that a Node.js of another origin (whose npm comes
# with it and conflicts with Debian's) is not replaced.
for command_package in node:nodejs npm:npm; do
  if ! command -v "${command_package%%:*}" >/dev/null; then
    missing+=("${command_package#*:}")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >&2
else
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
