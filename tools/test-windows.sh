#!/usr/bin/env bash
# tools/test-windows.sh: cross-builds the plain C++ core (platform/registry, design, motion and their
# tests) for 64-bit Windows with mingw-w64, and runs the tests under Wine, where the store is the
# registry. It installs the cross compiler and Wine when they are missing (here rather than in
# setup.sh, so that the main build's set-up stays as it is), runs Wine in a fresh prefix of its own
# without a display, and leaves nothing running. The build folder is build-windows, or
# $BRISOLET_WINDOWS_BUILD.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BRISOLET_WINDOWS_BUILD:-$top/build-windows}

# The same way setup.sh installs: only what is missing, as root or through sudo.
packages=(g++-mingw-w64-x86-64-posix wine wine64 googletest cmake ninja-build)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "test-windows: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "test-windows: run as root or install sudo" >&2; exit 1; }
    sudo=sudo
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian's "wine" wrapper looks for the 32-bit loader first; the programs are 64-bit.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
# Started without address-space randomisation, as the tests are (see cmake/mingw-w64-x86_64.cmake):
# the loader's heap can otherwise land where Wine must map its shared user data.
norandom=(setarch x86_64 -R)

# A prefix of our own, so that the tests never see (or leave anything in) a user's Wine; no
# display, and no offer to install Mono or Gecko.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/brisolet-wine-XXXXXX")
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

# One server for the whole run, started and warmed before anything runs under Wine (the build lists
# each test program's cases through Wine too): a first program that has to make the prefix and
# start the server itself can hang.
"$wineserver" -p
timeout 120 "${norandom[@]}" "$wine" cmd /c exit >/dev/null 2>&1

cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DBRISOLET_GUI=OFF -DBRISOLET_BENCH=OFF -DBRISOLET_WERROR=ON >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
