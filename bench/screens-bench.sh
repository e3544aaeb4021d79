#!/usr/bin/env bash
# bench/screens-bench.sh [BUILD_DIR] [ROUNDS]: the video saver with Screens 1 on two monitors against
# one monitor, in the same run, interleaved. One Xvfb of its own, 3200 x 1080, cut into RandR
# monitors by the tests' monitor helper: "left" 1920 x 1080 (the primary) alone, or with "right"
# 1280 x 1024 beside it. Each round runs bench/saver_screens_bench.cpp on one monitor and then on
# two (ROUNDS rounds, default 5): a 640 x 480 Motion JPEG video at 25 fps in an 800 x 600 panel at
# the centre of every monitor, measured over 10 s after a warm-up of 2 s. It prints each round's
# figures, then the medians: the frames the player showed over 10 s on two monitors (the file's
# 250, not twice it: the one decoder feeds both outputs; the first converts each frame and the second
# takes its picture, as both show it at the same size and part) and the CPU, program and X server,
# of two monitors against one (aim: at most 1.3).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${BRISOLET_BENCH_BUILD:-$top/build-bench}}
rounds=${2:-5}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISOLET_BENCH=ON >/dev/null
fi
cmake --build "$build" --target saver_screens_bench brisolet_e2e_monitors >/dev/null
bench=$build/bench/saver_screens_bench
monitors=$build/tests/e2e/brisolet_e2e_monitors

work=$(mktemp -d)
pids=()
cleanup() {
  exec 8>&- 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
echo "(load average: $(cut -d' ' -f1-3 /proc/loadavg))"

Xvfb -displayfd 3 -screen 0 3200x1080x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
export QT_XCB_GL_INTEGRATION=none
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"

mkfifo "$work/monitors.in"
"$monitors" <"$work/monitors.in" >"$work/monitors.out" 2>"$work/monitors.err" &
pids+=($!)
exec 8>"$work/monitors.in"
for _ in $(seq 100); do grep -q ready "$work/monitors.out" 2>/dev/null && break; sleep 0.05; done
monitors_do() {
  local before
  before=$(wc -l <"$work/monitors.out")
  echo "$*" >&8
  for _ in $(seq 100); do
    [ "$(wc -l <"$work/monitors.out")" -gt "$before" ] && break
    sleep 0.05
  done
  [ "$(tail -n 1 "$work/monitors.out")" = ok ] || { echo "bench: monitors: '$*' failed" >&2; exit 1; }
}
monitors_do monitor left 1920 1080 0 0 primary output

ffmpeg -v error -y -f lavfi -i "testsrc=size=640x480:rate=25:duration=20" -c:v mjpeg -q:v 3 "$work/clip.avi"

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -n "s/.*$1=\\([0-9.]*\\).*/\\1/p" <<<"$2"; }

: >"$work/ratios"
: >"$work/program"
: >"$work/frames1"
: >"$work/frames2"
for round in $(seq "$rounds"); do
  one=$("$bench" "$xvfb" "$work/clip.avi" 10)
  monitors_do monitor right 1280 1024 1920 0
  two=$("$bench" "$xvfb" "$work/clip.avi" 10)
  monitors_do delete right
  echo "round $round: $one"
  echo "round $round: $two"
  [ "$(field monitors "$one")" = 1 ] && [ "$(field monitors "$two")" = 2 ] ||
    { echo "bench: the saver did not see the monitors it was given" >&2; exit 1; }
  field frames "$one" >>"$work/frames1"
  field frames "$two" >>"$work/frames2"
  awk -v a="$(field program_cpu_s "$two")" -v b="$(field xserver_cpu_s "$two")" \
    -v c="$(field program_cpu_s "$one")" -v d="$(field xserver_cpu_s "$one")" \
    'BEGIN { printf "%.3f\n", (a + b) / (c + d) }' >>"$work/ratios"
  awk -v a="$(field program_cpu_s "$two")" -v c="$(field program_cpu_s "$one")" \
    'BEGIN { printf "%.3f\n", a / c }' >>"$work/program"
done
echo "frames shown over 10 s, median: one monitor $(median <"$work/frames1"), two monitors $(median <"$work/frames2") (the file has 250)"
r=$(median <"$work/ratios")
echo "program CPU alone, two monitors / one: median $(median <"$work/program")"
echo "CPU (program + X server), two monitors / one: $(tr '\n' ' ' <"$work/ratios")-> median $r (target <= 1.3: $(awk -v r="$r" 'BEGIN { print (r <= 1.3) ? "met" : "NOT met" }'))"
