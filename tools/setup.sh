#!/usr/bin/env bash
# tools/setup.sh [PACKAGE...]: installs the Debian packages the build, the tests and the benchmarks
# need, if any is missing.
# Runs as root, or through sudo when it is available.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  libxcb1-dev libxcb-shm0-dev libx11-xcb-dev libgl-dev
  xvfb xauth x11-utils xdotool imagemagick ffmpeg openbox
  fonts-dejavu-core fonts-liberation procps
  mpv
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  weston qt6-wayland
  dpkg-dev lintian desktop-file-utils appstream librsvg2-bin groff-base man-db
  xscreensaver xscreensaver-data dbus at-spi2-core python3-gi gir1.2-atspi-2.0
)

# Given package names, it installs those instead (the Windows build's tools, which the main build
# does not need).
[ $# -eq 0 ] || packages=("$@")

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
