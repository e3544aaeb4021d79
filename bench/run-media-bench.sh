#!/usr/bin/env bash
# bench/run-media-bench.sh [BUILD_DIR]: the saver playing videos at their own size, against the floor
# (ffmpeg's bare decode of the same file on one thread: `ffmpeg -threads 1 -i F -f null -`) and
# against mpv, all measured in the same rounds. Cases:
#   mjpeg   640 x 480 Motion JPEG 4:4:4 at 25 fps in an 800 x 600 panel, on a 1920 x 1080 screen
#   h264    1920 x 1080 H.264 at 30 fps, full screen
#   vp9     1920 x 1080 VP9 at 30 fps, full screen
#   hevc4k  3840 x 2160 HEVC at 30 fps, full screen on a 3840 x 2160 screen
# In each round of a case every player runs at once, each on an X server of its own (so that all
# share the load of this machine): the saver (`brisolet /s`), mpv with its X11 output (`--vo=x11`)
# and mpv with its GPU output on Mesa's software renderer (`--vo=gpu`, EGL on X11; left out when it
# does not start), and the bare decode beside them. After a warm-up of 3 s each is measured over the
# same seconds: CPU seconds per second of video of the program and of its X server (utime + stime of
# /proc/PID/stat), peak resident size (VmHWM), peak PSS (/proc/PID/smaps_rollup, sampled twice a
# second), the X server's share: the peak of its PSS above what it was before the program
# connected, and how often the program's main thread was woken a frame (its voluntary context
# switches; for the saver that is the GUI thread). Each figure printed is the median of the rounds. Beside the bare decode, the same decode
# at the video's own pace (`ffmpeg -re`, "ffmpeg-re"): woken for each frame, as a player is, it
# costs more than the decode of the whole file in one go.
#
# Environment:
#   BRISOLET_BENCH_CASES    the cases, default "mjpeg h264 vp9 hevc4k"
#   BRISOLET_BENCH_ROUNDS   rounds per case, default 3
#   BRISOLET_BENCH_SECONDS  seconds measured per round, default 10
#   BRISOLET_BENCH_BEFORE   another build's brisolet, measured in the same rounds beside this one
#                           (its own X server) and reported as "before"
#   BRISOLET_BENCH_RAW      a file to copy every round's figures into
#   BRISOLET_BENCH_CLIPS    where the clips are made once and kept, default ~/.cache/brisolet/bench-clips
# Needs the project's Debian packages (tools/setup.sh): Xvfb, ffmpeg (libx264, libvpx, libx265), mpv.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${BRISOLET_BENCH_BUILD:-$top/build-bench}}
cases=${BRISOLET_BENCH_CASES:-mjpeg h264 vp9 hevc4k}
rounds=${BRISOLET_BENCH_ROUNDS:-3}
secs=${BRISOLET_BENCH_SECONDS:-10}
before=${BRISOLET_BENCH_BEFORE:-}
clips=${BRISOLET_BENCH_CLIPS:-${XDG_CACHE_HOME:-$HOME/.cache}/brisolet/bench-clips}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISOLET_BENCH=ON >/dev/null
fi
cmake --build "$build" --target brisolet >/dev/null
brisolet=$build/app/brisolet
tick=$(getconf CLK_TCK)

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
unset XSCREENSAVER_WINDOW
export XDG_CONFIG_HOME="$work/config"
export QT_XCB_GL_INTEGRATION=none
mkdir -p "$XDG_CONFIG_HOME/brisolet" "$clips"
echo "(load average: $(cut -d' ' -f1-3 /proc/loadavg))"

# make_clip CASE: the case's clip, made once (10 s) and kept in $clips; prints its path.
make_clip() {
  local f
  case $1 in
    mjpeg)
      f=$clips/mjpeg-640x480-25.avi
      [ -s "$f" ] || ffmpeg -v error -y -f lavfi -i "testsrc=size=640x480:rate=25:duration=10" -c:v mjpeg \
        -q:v 3 "$f.tmp.avi"
      ;;
    h264)
      f=$clips/h264-1920x1080-30.mp4
      [ -s "$f" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=10" \
        -c:v libx264 -preset medium -pix_fmt yuv420p -g 60 "$f.tmp.mp4"
      ;;
    vp9)
      f=$clips/vp9-1920x1080-30.webm
      [ -s "$f" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=10" \
        -c:v libvpx-vp9 -b:v 4M -deadline realtime -cpu-used 8 -row-mt 1 -g 60 -pix_fmt yuv420p "$f.tmp.webm"
      ;;
    hevc4k)
      f=$clips/hevc-3840x2160-30.mp4
      [ -s "$f" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=size=3840x2160:rate=30:duration=10" \
        -c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv420p -g 60 -tag:v hvc1 \
        "$f.tmp.mp4"
      ;;
    *)
      echo "bench: no case $1" >&2
      exit 2
      ;;
  esac
  [ -s "$f" ] || mv "$f".tmp.* "$f"
  echo "$f"
}

# start_xvfb NAME WxH: an X server of its own; sets xvfb_pid and xvfb_display (":N").
start_xvfb() {
  local numfile="$work/$1.display"
  Xvfb -displayfd 3 -screen 0 "$2x24" -nolisten tcp -noreset 3>"$numfile" >"$work/$1.log" 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
  [ -s "$numfile" ] || { echo "bench: Xvfb ($1) did not start" >&2; exit 1; }
  xvfb_display=":$(head -n 1 "$numfile")"
}

# Clock ticks process $1 has run (user + system, all threads).
ticks() { sed 's/^.*) //' /proc/"$1"/stat 2>/dev/null | awk '{ print $12 + $13 }' || echo 0; }
# Times the main (GUI) thread of process $1 has gone to sleep and been woken since it started.
wakes() { awk '/^voluntary_ctxt_switches:/ { print $2 }' /proc/"$1"/task/"$1"/status 2>/dev/null || echo 0; }
pss_kb() { awk '/^Pss:/ { print $2 }' /proc/"$1"/smaps_rollup 2>/dev/null || echo 0; }
hwm_kb() { awk '/^VmHWM:/ { print $2 }' /proc/"$1"/status 2>/dev/null || echo 0; }

# write_design HOME W H: the saver's design in HOME: the video at the screen's centre, in a W x H panel.
write_design() {
  mkdir -p "$1/brisolet"
  {
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\n"FileName"="%s"\n' "$clip"
    printf '"Vsize"=dword:%08x\n"Hsize"=dword:%08x\n' "$3" "$2"
    printf '"%s"=dword:%08x\n' Pos 3 Effect 0 EffectSpeed 100 HstepF 1 VstepF 1 CircleCenterNo 1 DiaMeter 50 \
      DiaMeter1 50 CircleCenterEnabled 0 ElipseEnabled 0 VideoImage 1
    printf '"ImageFile"=""\n"ImageWidth"=dword:00000000\n"ImageHeight"=dword:00000000\n'
  } >"$1/brisolet/user.reg"
}

# One round of case $case: every player at once; appends "case who cpu xcpu rss pss xshare" lines
# (CPU in s/s, memory in kB) to $work/results.txt.
run_round() {
  local screen=$1 w=$2 h=$3 who names=() progs=() servers=() bases=()
  local sx=$((${screen%x*} / 2 - w / 2)) sy=$((${screen#*x} / 2 - h / 2))
  local mpvargs=(--no-config --really-quiet --hwdec=no --no-audio --no-osc --loop-file=inf --no-border
    --geometry="${w}x${h}+$sx+$sy" --autofit="${w}x${h}")
  write_design "$work/design" "$w" "$h"
  for who in saver ${before:+before} mpv-x11 ${mpvgpu:+mpv-gpu}; do
    start_xvfb "$case-$who" "$screen"
    servers+=("$xvfb_pid")
    sleep 0.3
    bases+=("$(pss_kb "$xvfb_pid")")
    case $who in
      saver) DISPLAY=$xvfb_display XDG_CONFIG_HOME=$work/design "$brisolet" /s >"$work/$who.log" 2>&1 & ;;
      before) DISPLAY=$xvfb_display XDG_CONFIG_HOME=$work/design "$before" /s >"$work/$who.log" 2>&1 & ;;
      mpv-x11) DISPLAY=$xvfb_display mpv "${mpvargs[@]}" --vo=x11 "$clip" >"$work/$who.log" 2>&1 & ;;
      mpv-gpu) DISPLAY=$xvfb_display mpv "${mpvargs[@]}" --vo=gpu --gpu-context=x11egl "$clip" >"$work/$who.log" 2>&1 & ;;
    esac
    progs+=("$!")
    pids+=("$!")
    names+=("$who")
  done
  local n=${#names[@]} i
  local -a peak_pss peak_x t0 x0 w0
  for i in $(seq 0 $((n - 1))); do peak_pss[i]=0 peak_x[i]=0; done
  sample() {
    local v
    for i in $(seq 0 $((n - 1))); do
      v=$(pss_kb "${progs[i]}"); [ "${v:-0}" -gt "${peak_pss[i]}" ] && peak_pss[i]=$v
      v=$(pss_kb "${servers[i]}"); [ "${v:-0}" -gt "${peak_x[i]}" ] && peak_x[i]=$v
    done
    return 0
  }
  for _ in 1 2 3 4 5 6; do sleep 0.5; sample; done
  for i in $(seq 0 $((n - 1))); do t0[i]=$(ticks "${progs[i]}") x0[i]=$(ticks "${servers[i]}") w0[i]=$(wakes "${progs[i]}"); done
  # The bare decode beside them, from the start of the measured seconds.
  /usr/bin/time -f '%U %S' -o "$work/ffmpeg.time" ffmpeg -v error -threads 1 -i "$clip" -f null - 2>/dev/null &
  local ff=$!
  # And the same decode at the video's own pace (-re), woken for every frame as a player is.
  /usr/bin/time -f '%U %S' -o "$work/ffmpeg-re.time" ffmpeg -v error -re -threads 1 -i "$clip" -f null - 2>/dev/null &
  local ffre=$!
  for _ in $(seq $((secs * 2))); do sleep 0.5; sample; done
  for i in $(seq 0 $((n - 1))); do
    local p x
    p=$(($(ticks "${progs[i]}") - t0[i]))
    x=$(($(ticks "${servers[i]}") - x0[i]))
    awk -v c="$case" -v who="${names[i]}" -v p="$p" -v x="$x" -v hz="$tick" -v t="$secs" -v rss="$(hwm_kb "${progs[i]}")" \
      -v pss="${peak_pss[i]}" -v xs=$((peak_x[i] - bases[i])) -v w=$(($(wakes "${progs[i]}") - w0[i])) -v fps="$fps" \
      'BEGIN { printf "%s %s %.4f %.4f %d %d %d %.2f\n", c, who, p / hz / t, x / hz / t, rss, pss, xs, w / (t * fps) }' \
      >>"$work/results.txt"
  done
  wait "$ff" "$ffre"
  awk -v c="$case" -v t="$clipsecs" '{ printf "%s ffmpeg %.4f 0 0 0 0 0\n", c, ($1 + $2) / t }' "$work/ffmpeg.time" \
    >>"$work/results.txt"
  awk -v c="$case" -v t="$clipsecs" '{ printf "%s ffmpeg-re %.4f 0 0 0 0 0\n", c, ($1 + $2) / t }' "$work/ffmpeg-re.time" \
    >>"$work/results.txt"
  kill "${progs[@]}" 2>/dev/null || true
  wait "${progs[@]}" 2>/dev/null || true
  kill "${servers[@]}" 2>/dev/null || true
  wait "${servers[@]}" 2>/dev/null || true
}

# median CASE WHO COLUMN (3 CPU, 4 its X server's CPU, 5 peak RSS, 6 peak PSS, 7 the X server's share,
# 8 the main thread's wake-ups a frame)
median() {
  awk -v c="$1" -v w="$2" -v k="$3" '$1 == c && $2 == w { print $k }' "$work/results.txt" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "n/a" }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "n/a" || b == "n/a" || b == 0) print "n/a"; else printf "%.2f", a / b }'; }
sum() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "n/a" || b == "n/a") print "n/a"; else printf "%.4f", a + b }'; }
mb() { awk -v a="$1" 'BEGIN { if (a == "n/a") print "n/a"; else printf "%.1f", a / 1024 }'; }
verdict() { awk -v v="$1" -v l="$2" 'BEGIN { if (v == "n/a") print "n/a"; else print (v <= l) ? "ok" : "MISSED" }'; }

# Does mpv's GPU output run here (Mesa's software renderer)?
mpvgpu=""
start_xvfb probe 640x480
if DISPLAY=$xvfb_display timeout 20 mpv --no-config --really-quiet --vo=gpu --gpu-context=x11egl --no-audio \
  --frames=2 "$(make_clip mjpeg)" >/dev/null 2>&1; then mpvgpu=1; fi
kill "$xvfb_pid" 2>/dev/null || true
[ -n "$mpvgpu" ] || echo "(mpv's GPU output does not start here: left out)"

for case in $cases; do
  clip=$(make_clip "$case")
  clipsecs=10
  case $case in
    mjpeg) screen=1920x1080 w=800 h=600 limit=1.4 rsslimit="" fps=25 ;;
    h264 | vp9) screen=1920x1080 w=1920 h=1080 limit=1.1 rsslimit=$((85 * 1024)) fps=30 ;;
    hevc4k) screen=3840x2160 w=3840 h=2160 limit=1.1 rsslimit=$((250 * 1024)) fps=30 ;;
  esac
  for round in $(seq "$rounds"); do run_round "$screen" "$w" "$h"; done
  ff=$(median "$case" ffmpeg 3)
  echo "== $case: $(basename "$clip") on $screen in $w x $h, medians of $rounds rounds of $secs s"
  printf '%-9s %9s %9s %9s %9s %9s %9s %9s %9s\n' who "CPU s/s" "X s/s" "sum" "RSS MB" "PSS MB" "X share" "/decode" \
    "wakes/f"
  for who in saver ${before:+before} mpv-x11 ${mpvgpu:+mpv-gpu} ffmpeg ffmpeg-re; do
    p=$(median "$case" "$who" 3)
    x=$(median "$case" "$who" 4)
    printf '%-9s %9s %9s %9s %9s %9s %9s %9s %9s\n' "$who" "$p" "$x" "$(sum "$p" "$x")" "$(mb "$(median "$case" "$who" 5)")" \
      "$(mb "$(median "$case" "$who" 6)")" "$(mb "$(median "$case" "$who" 7)")" "$(ratio "$p" "$ff")" \
      "$(median "$case" "$who" 8)"
  done
  sp=$(median "$case" saver 3)
  st=$(sum "$sp" "$(median "$case" saver 4)")
  r=$(ratio "$sp" "$ff")
  echo "saver / bare decode = $r  (goal <= $limit: $(verdict "$r" "$limit")); at the video's pace (-re): $(ratio "$sp" "$(median "$case" ffmpeg-re 3)")"
  echo "saver + X / mpv x11 + X = $(ratio "$st" "$(sum "$(median "$case" mpv-x11 3)" "$(median "$case" mpv-x11 4)")")"
  [ -z "$mpvgpu" ] ||
    echo "saver + X / mpv gpu + X = $(ratio "$st" "$(sum "$(median "$case" mpv-gpu 3)" "$(median "$case" mpv-gpu 4)")")"
  if [ -n "$before" ]; then
    echo "saver / before: CPU $(ratio "$sp" "$(median "$case" before 3)"), with X $(ratio "$st" "$(sum "$(median "$case" before 3)" "$(median "$case" before 4)")"), peak RSS $(ratio "$(median "$case" saver 5)" "$(median "$case" before 5)")"
  fi
  if [ -n "$rsslimit" ]; then
    rss=$(median "$case" saver 5)
    echo "saver peak RSS $(mb "$rss") MB  (goal <= $((rsslimit / 1024)) MB: $(verdict "$rss" "$rsslimit")), X server's share $(mb "$(median "$case" saver 7)") MB"
  fi
done
[ -z "${BRISOLET_BENCH_RAW:-}" ] || cp "$work/results.txt" "$BRISOLET_BENCH_RAW"
