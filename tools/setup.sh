#!/usr/bin/env bash
# tools/setup.sh [--run] [PACKAGE...]: installs the Debian packages that are missing, as root or
# through sudo.
#   (nothing)         everything: building and running the program, and the tests and benchmarks
#                     (tools/test.sh)
#   --run             only what building and running the program need (tools/run.sh): no test
#                     framework, no test tools
#   --run PACKAGE...  that, and the packages named
#   PACKAGE...        only the packages named (the Windows build's tools, which the main build does
#                     not need)
#   --list run|test   prints the names of one half, one a line, and installs nothing
set -euo pipefail

# Building the program and running it: the compiler and build tools, Qt's base module (the xcb and
# the Wayland platforms), the X libraries the saver puts frames through, FFmpeg's libraries for the
# media module, and the font the forms are laid out in.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland
  libxcb1-dev libxcb-shm0-dev libx11-xcb-dev libxext-dev libgl-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  fonts-liberation
)
# Testing it, on top of those: the test and benchmark frameworks, clang for the fuzz targets and the
# sanitizers, the X server and the tools the end-to-end cases drive and look with, the players and
# hosts the program is measured against or runs under, and the package's checkers.
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-utils xdotool imagemagick ffmpeg openbox
  fonts-dejavu-core procps
  mpv
  weston
  dpkg-dev lintian desktop-file-utils appstream librsvg2-bin groff-base man-db
  xscreensaver xscreensaver-data dbus at-spi2-core python3-gi gir1.2-atspi-2.0
)

packages=()
if [ "${1:-}" = --list ]; then
  case "${2:-}" in
    run) printf '%s\n' "${run_packages[@]}" ;;
    test) printf '%s\n' "${test_packages[@]}" ;;
    *) echo "usage: tools/setup.sh --list run|test" >&2; exit 2 ;;
  esac
  exit 0
elif [ $# -eq 0 ]; then
  packages=("${run_packages[@]}" "${test_packages[@]}")
elif [ "$1" = --run ]; then
  shift
  packages=("${run_packages[@]}" "$@")
else
  packages=("$@")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
  sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
