#!/usr/bin/env bash
# tools/check-run-setup.sh [DIR]: checks that the run half of the set-up (tools/setup.sh --run) is
# enough to build and run the program on a Debian 12 that has nothing else, and times tools/run.sh
# there. Needs root and the network to Debian's archive (about 400 MB); takes a few minutes.
#   1. A minimal Debian 12 (debootstrap --variant=minbase, from the first Debian archive of apt's
#      sources) in DIR/root (DIR a temporary folder unless given, removed at the end unless given).
#   2. A fresh clone of this repository's committed HEAD in it, and tools/run.sh run there as root
#      on an Xvfb of this machine's (the chroot shares its network, so its display): the time from
#      the start to the designer's window, twice (the first run installs the run half and builds;
#      the second finds both done).
#   3. None of the packages of the test half (tools/setup.sh --list test) is installed there, but for
#      those the run half's packages depend on.
#   4. "brisolet /s" there shows a design's video (made here with ffmpeg, red) full screen: the
#      media module and FFmpeg's libraries are in place.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "check-run-setup: needs root (debootstrap, chroot)" >&2; exit 1; }
"$top/tools/setup.sh" debootstrap xvfb xdotool imagemagick ffmpeg git

keep=""
if [ $# -gt 0 ]; then
  dir=$1 keep=1
  mkdir -p "$dir"
else
  dir=$(mktemp -d)
fi
root=$dir/root
xvfb_pid="" app_pid=""
mounted=()
cleanup() {
  [ -z "$app_pid" ] || kill -- "-$app_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  [ -n "$keep" ] || rm -rf --one-file-system "$dir"
}
trap cleanup EXIT
fail() {
  echo "check-run-setup: FAIL: $*" >&2
  exit 1
}

# 1. The system: Debian 12 from the archive apt here uses.
mirror=$(sed -n 's/^URIs: *\(http[^ ]*\/debian\)\/\{0,1\}$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(http[^ ]*\/debian\)\/\{0,1\} bookworm .*/\1/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
if [ ! -x "$root/usr/bin/apt-get" ]; then
  echo "check-run-setup: debootstrap bookworm from $mirror into $root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$dir/debootstrap.log" 2>&1 ||
    fail "debootstrap failed: $(tail -n 5 "$dir/debootstrap.log")"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
for m in proc sys dev dev/pts tmp/.X11-unix; do
  mkdir -p "$root/$m" "/$m"
  mount --bind "/$m" "$root/$m"
  mounted+=("$root/$m")
done

# 2. The clone, and tools/run.sh twice, each until the designer's window shows.
rm -rf "$root/src/brisolet"
git clone -q --no-local "$top" "$root/src/brisolet"
numfile=$dir/display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
[ -s "$numfile" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$numfile")"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

# time_to_designer LOG: runs tools/run.sh in the chroot and prints the seconds until the designer's
# window shows, then ends it.
time_to_designer() {
  local start end
  start=$(date +%s.%N)
  setsid chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DISPLAY="$DISPLAY" /src/brisolet/tools/run.sh >"$1" 2>&1 &
  app_pid=$!
  timeout 1800 xdotool search --sync --onlyvisible --name '^ConfigForm$' >/dev/null 2>&1 ||
    fail "no designer window: $(tail -n 20 "$1")"
  end=$(date +%s.%N)
  kill -- "-$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  echo "$start $end" | awk '{printf "%.1f", $2 - $1}'
}
first=$(time_to_designer "$dir/run1.log")
echo "check-run-setup: first run (installs the run half, builds): $first s to the designer"
second=$(time_to_designer "$dir/run2.log")
echo "check-run-setup: second run: $second s to the designer"

# 3. Nothing of the test half came along, but for what the run half's packages depend on (apt marks
# those as installed automatically): build-essential brings dpkg-dev, cmake brings procps.
auto=$(in_root apt-mark showauto)
named=() pulled=()
while IFS= read -r p; do
  in_root dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || continue
  if grep -qx "$p" <<<"$auto"; then pulled+=("$p"); else named+=("$p"); fi
done < <("$top/tools/setup.sh" --list test)
[ ${#named[@]} -eq 0 ] || fail "packages of the test half were installed by name: ${named[*]}"
echo "check-run-setup: of the $("$top/tools/setup.sh" --list test | wc -l) packages of the test half, only" \
  "${#pulled[@]} are installed, as dependencies of the run half: ${pulled[*]:-none}"

# 4. The saver with a video: two seconds of red, filling the screen.
ffmpeg -v error -y -f lavfi -i "color=c=red:s=320x240:r=10:d=2" -c:v mjpeg -q:v 2 "$root/video.avi" ||
  fail "ffmpeg made no video"
printf '%s\n' "Quorvel Brisolet ScreenSaver File" /video.avi 2000 2000 3 0 10 5 5 1 50 50 false false \
  true "" 0 0 >"$root/video.bri"
setsid chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" \
  /src/brisolet/build-run/app/brisolet /s --design /video.bri >"$dir/saver.log" 2>&1 &
app_pid=$!
red=""
for _ in $(seq 50); do
  sleep 0.2
  import -window root "$dir/screen.png" 2>/dev/null || continue
  [ "$(convert "$dir/screen.png" -crop 1x1+640+512 -format '%[fx:r>0.8&&g<0.2&&b<0.2]' info:)" = 1 ] &&
    { red=1; break; }
done
kill -- "-$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""
[ -n "$red" ] || fail "the saver shows no red video at the centre: $(tail -n 5 "$dir/saver.log")"
echo "check-run-setup: the saver plays the design's video there"
echo "check-run-setup: PASS"
