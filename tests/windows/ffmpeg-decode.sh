#!/usr/bin/env bash
# tests/windows/ffmpeg-decode.sh [PREFIX]: checks the Windows build of FFmpeg's libraries under Wine.
# Makes a short video in each container and codec the Windows build reads and this machine's ffmpeg
# can write, decodes them with tests/windows/ffmpeg_decode.c cross-built against PREFIX (by default
# the one tools/build-windows-ffmpeg.sh builds or finds in its cache), and compares, per video, the
# number of frames and the checksums of the decoded and of the BGRA pictures with what this machine's
# ffmpeg makes of the same file. A file that is no video must be refused with a message.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
prefix=${1:-$("$top/tools/build-windows-ffmpeg.sh" | tail -n 1)}
[ -f "$prefix/include/libavformat/avformat.h" ] || { echo "ffmpeg-decode: $prefix holds no FFmpeg" >&2; exit 1; }

packages=(gcc-mingw-w64-x86-64-posix wine wine64 ffmpeg)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "ffmpeg-decode: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/brisolet-ffmpeg-decode-XXXXXX")
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The cases: a file name (its extension picks the container) and the encoder's options. Each video is
# 25 frames of a moving test picture, odd-sized where the codec allows it so that the converter's
# edges are covered too.
cases=(
  "mjpeg.avi|-c:v mjpeg -s 64x48"
  "msvideo1.avi|-c:v msvideo1 -s 64x48"
  "rawvideo.avi|-c:v rawvideo -pix_fmt bgr24 -s 61x47"
  "cinepak.avi|-c:v cinepak -s 64x48"
  "divx.avi|-c:v mpeg4 -vtag DX50 -bf 2 -s 64x48"
  "xvid.avi|-c:v libxvid -s 64x48"
  "mpeg4.mov|-c:v mpeg4 -s 64x48"
  "mjpeg.mov|-c:v mjpeg -s 64x48"
  "h264.mp4|-c:v libx264 -pix_fmt yuv420p -bf 3 -s 62x46"
  "h264.mkv|-c:v libx264 -pix_fmt yuv444p -s 64x48"
  "hevc.mp4|-c:v libx265 -pix_fmt yuv420p -x265-params log-level=error -s 64x48"
  "vp8.webm|-c:v libvpx -s 64x48"
  "vp9.webm|-c:v libvpx-vp9 -s 64x48"
  "vp9.mkv|-c:v libvpx-vp9 -pix_fmt yuv420p10le -s 64x48"
  "wmv1.wmv|-c:v wmv1 -s 64x48"
  "wmv2.wmv|-c:v wmv2 -s 64x48"
  "wmv2.asf|-c:v wmv2 -s 64x48"
  "msmpeg4v2.avi|-c:v msmpeg4v2 -s 64x48"
  "divx3.avi|-c:v msmpeg4 -s 64x48"
  "theora.ogv|-c:v libtheora -s 64x48"
  "prores.mov|-c:v prores_ks -profile:v 2 -s 64x48"
)
frames=25
encoders=$(ffmpeg -hide_banner -encoders 2>/dev/null)
files=()
declare -A expect
passed=0 failed=0 skipped=0
for c in "${cases[@]}"; do
  name=${c%%|*}
  read -ra opts <<<"${c#*|}"
  encoder=${opts[1]}
  if ! grep -qE "^ V\S* $encoder " <<<"$encoders"; then
    echo "SKIP $name: this machine's ffmpeg has no $encoder encoder"
    skipped=$((skipped + 1))
    continue
  fi
  ffmpeg -v error -f lavfi -i testsrc=size=96x72:rate=25 -frames:v "$frames" "${opts[@]}" "$work/$name" </dev/null
  # What this machine's FFmpeg makes of the file: the pictures as decoded, and as BGRA through the
  # same scaler at the same size, with every frame passed as it is.
  decoded=$(ffmpeg -v error -i "$work/$name" -map 0:v:0 -fps_mode passthrough -f rawvideo - </dev/null | md5sum | cut -c1-32)
  bgra=$(ffmpeg -v error -i "$work/$name" -map 0:v:0 -fps_mode passthrough -sws_flags bilinear -pix_fmt bgra -f rawvideo - </dev/null | md5sum | cut -c1-32)
  expect[$name]="$name frames=$frames decoded=$decoded bgra=$bgra"
  files+=("$name")
done
echo "this is no video" > "$work/text.avi"
files+=(text.avi)

x86_64-w64-mingw32-gcc-posix -std=c11 -O2 -Wall -Wextra -Wpedantic -Werror -I"$prefix/include" \
  "$top/tests/windows/ffmpeg_decode.c" -o "$work/ffmpeg_decode.exe" \
  -L"$prefix/lib" -lavformat -lavcodec -lswscale -lavutil
cp "$prefix"/bin/*.dll "$work/"

mkdir -p "$WINEPREFIX"
"$wineserver" -p
timeout 120 setarch x86_64 -R "$wine" cmd /c exit >/dev/null 2>&1 || true
set +e
output=$(cd "$work" && timeout 300 setarch x86_64 -R "$wine" ffmpeg_decode.exe "${files[@]}" 2>&1 | tr -d '\r')
status=$?
set -e

for name in "${files[@]}"; do
  got=$(grep -E "^${name//./\\.} " <<<"$output" || true)
  if [ "$name" = text.avi ]; then
    ok=0; [[ $got == "text.avi error=open: "* ]] && ok=1
    want="text.avi error=open: ..."
  else
    ok=0; [ "$got" = "${expect[$name]}" ] && ok=1
    want=${expect[$name]}
  fi
  if [ "$ok" -eq 1 ]; then
    echo "ok   $got"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    echo "     want: $want"
    echo "     got:  ${got:-(nothing)}"
    failed=$((failed + 1))
  fi
done
# The run reports the text file as unreadable, so its status is 1 when all else went right.
if [ "$status" -ne 1 ]; then
  echo "FAIL the decoder program exited with $status"
  echo "$output" | head -n 20
  failed=$((failed + 1))
fi
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
