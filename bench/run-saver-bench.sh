#!/usr/bin/env bash
# bench/run-saver-bench.sh [BUILD_DIR]: the saver window's benchmarks, each printed as a ratio against
# a reference measured in the same run (these machines are shared; absolute times drift). Starts an
# Xvfb of its own at 1920 x 1080 and runs:
#   (a) one image tick in the real widget: program + X server CPU against a full-screen redraw, and
#       the program's part against three plain copies of R (bench/saver_image_tick_bench.cpp); then
#       at the real pace, whole programs side by side, each on an X server of its own: the saver with
#       its picture floating and the idle image saver (no effect) against a bare Qt window whose
#       50 ms precise timer does nothing (the floor) and the same window repainting the whole
#       screen on each tick (bench/bare_window.cpp), and the X server's floor: the barest X client
#       putting R's pixels once a tick, and one pixel once a tick (bench/saver_put_floor.cpp);
#   (b) video playback, 640 x 480 Motion JPEG at 25 fps stretched to an 800 x 600 panel, and 1920 x
#       1080 H.264 at 30 fps full screen: CPU seconds per second of video against ffmpeg's bare decode
#       of the same file (one thread) and against mpv with its X11 output, and the peak resident size;
#       and that 1080p H.264 in a 320 x 240 panel, floating and standing still, against the bare
#       decode in the same run (three rounds, medians);
#   (c) the loop point as the screen shows it over 20 loops: the time from the last frame of one
#       playback to the first of the next, and whether black shows in between
#       (bench/saver_screen_probe.cpp);
#   (d) the framework timer at 50 ms for 200 ticks: lateness from the start of the previous tick;
#   (e) the image saver standing still (no effect, 100 ms): CPU over 20 s;
#   (f) start-up of "/s" (a black design) to its first paint and its peak memory against the bare Qt
#       window, and the same without the hidden designer's forms, 15 rounds, medians
#       (bench/saver_startup_parts.cpp); what the designer's construction costs of it;
#   (g) the saver nobody sees: 1920 x 1080 H.264 full screen, program + X server CPU while seen,
#       while another program's window covers it (bench/bare_window.cpp) and once uncovered again,
#       three rounds, medians; with BRISOLET_BENCH_BEFORE=PROGRAM another build's program in turn.
# BRISOLET_BENCH_PARTS picks the parts to run (letters, default "abcdefg"), e.g. "bc". With
# BRISOLET_BENCH_BUSY=1 every core is kept busy (one `yes` per core, at the programs' priority)
# while the benchmarks run, to see the figures under load.
# Needs the project's Debian packages (tools/setup.sh), mpv included.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${BRISOLET_BENCH_BUILD:-$top/build-bench}}
parts=${BRISOLET_BENCH_PARTS:-abcdefg}
part() { [[ $parts == *"$1"* ]]; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISOLET_BENCH=ON >/dev/null
fi
cmake --build "$build" --target brisolet bare_window saver_image_tick_bench saver_timer_bench saver_screen_probe \
  saver_startup_parts saver_put_floor >/dev/null
brisolet=$build/app/brisolet
benchdir=$build/bench

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ "${BRISOLET_BENCH_BUSY:-0}" = 1 ]; then
  for _ in $(seq "$(nproc)"); do
    # Bounded in time, whatever becomes of this script.
    timeout 1800 yes >/dev/null &
    pids+=("$!")
  done
  echo "(all $(nproc) cores kept busy)"
fi
echo "(load average: $(cut -d' ' -f1-3 /proc/loadavg))"

# start_xvfb NAME: an X server of its own at 1920 x 1080; sets xvfb_pid and xvfb_display (":N").
start_xvfb() {
  local numfile="$work/$1.display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$numfile" >"$work/$1.log" 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
  [ -s "$numfile" ] || { echo "bench: Xvfb ($1) did not start" >&2; exit 1; }
  xvfb_display=":$(head -n 1 "$numfile")"
}
start_xvfb xvfb
xvfb=$xvfb_pid
export DISPLAY=$xvfb_display
unset XSCREENSAVER_WINDOW
export XDG_CONFIG_HOME="$work/config"
# As the program itself runs on X11 (app/main.cpp): no OpenGL.
export QT_XCB_GL_INTEGRATION=none
mkdir -p "$XDG_CONFIG_HOME/brisolet"

# Nanoseconds all threads of process $1 have run.
runtime_ns() {
  local total=0 ns
  for f in /proc/"$1"/task/*/schedstat; do
    read -r ns _ <"$f" 2>/dev/null || continue
    total=$((total + ns))
  done
  echo "$total"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
verdict() {  # VALUE OP LIMIT: "ok" or "MISSED"
  awk -v v="$1" -v l="$3" -v op="$2" 'BEGIN { ok = (op == "<=") ? (v <= l) : (v >= l); print ok ? "ok" : "MISSED" }'
}

# write_design KEY=VALUE...: the program's settings, the designer's defaults for the rest, into
# $XDG_CONFIG_HOME (set design_home=FOLDER to write another folder's).
write_design() {
  declare -A v=(
    [FileName]="" [Vsize]=240 [Hsize]=320 [Pos]=3 [Effect]=0 [EffectSpeed]=100 [HstepF]=1 [VstepF]=1
    [CircleCenterNo]=1 [DiaMeter]=50 [DiaMeter1]=50 [CircleCenterEnabled]=0 [ElipseEnabled]=0
    [VideoImage]=1 [ImageFile]="" [ImageWidth]=0 [ImageHeight]=0
  )
  local kv name
  for kv in "$@"; do v[${kv%%=*}]=${kv#*=}; done
  {
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\n"FileName"="%s"\n' "${v[FileName]}"
    for name in Vsize Hsize Pos Effect EffectSpeed HstepF VstepF CircleCenterNo DiaMeter DiaMeter1 \
      CircleCenterEnabled ElipseEnabled VideoImage; do
      printf '"%s"=dword:%08x\n' "$name" "${v[$name]}"
    done
    printf '"ImageFile"="%s"\n"ImageWidth"=dword:%08x\n"ImageHeight"=dword:%08x\n' \
      "${v[ImageFile]}" "${v[ImageWidth]}" "${v[ImageHeight]}"
  } >"${design_home:-$XDG_CONFIG_HOME}/brisolet/user.reg"
}

start_saver() {
  "$brisolet" /s >"$work/saver.out" 2>"$work/saver.err" &
  saver=$!
  pids+=("$saver")
}
stop_saver() {
  kill -TERM "$saver" 2>/dev/null || true
  wait "$saver" 2>/dev/null || true
}

# CPU seconds per second of process $1 and of the X server over $2 seconds: "program server".
cpu_over() {
  local p0 s0 p1 s1
  p0=$(runtime_ns "$1")
  s0=$(runtime_ns "$xvfb")
  sleep "$2"
  p1=$(runtime_ns "$1")
  s1=$(runtime_ns "$xvfb")
  awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v t="$2" 'BEGIN { printf "%.4f %.4f", p / 1e9 / t, s / 1e9 / t }'
}

get() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }

if part a; then
echo "== (a) image tick, 1920 x 1080, a 200 x 160 picture moving 5 px a tick"
"$benchdir/saver_image_tick_bench" "$xvfb" 6000 >"$work/tick.txt" 2>"$work/tick.err"
tp=$(get tick_program_us "$work/tick.txt")
ts=$(get tick_server_us "$work/tick.txt")
fp=$(get full_program_us "$work/tick.txt")
fs=$(get full_server_us "$work/tick.txt")
cp3=$(get three_copies_us "$work/tick.txt")
echo "tick:               program $tp us + X server $ts us (user $(get tick_program_user_us "$work/tick.txt"), kernel $(get tick_program_system_us "$work/tick.txt"))"
echo "one update round:   program $(get round_program_us "$work/tick.txt") us + X server $(get round_server_us "$work/tick.txt") us (a 1 x 1 rectangle)"
echo "full-screen redraw: program $fp us + X server $fs us"
echo "three copies of R:  $cp3 us"
echo "at the real pace (the form's timer, 50 ms): program $(get paced_program_us "$work/tick.txt") us + X server $(get paced_server_us "$work/tick.txt") us a tick (woken up, caches cold)"
r=$(get ratio_tick_to_full "$work/tick.txt")
echo "tick / full redraw         = $r  (target <= 0.10: $(verdict "$r" '<=' 0.10))"
r=$(get ratio_program_to_copies "$work/tick.txt")
echo "program / three copies of R = $r  (target <= 3: $(verdict "$r" '<=' 3))"

# At the real pace: six programs at once, each on an X server of its own, so that all six run
# under the same load; the CPU of each program and of its X server over the same seconds, per tick
# of 50 ms. Three rounds; each figure is the median of the three.
rounds=3
secs=${BRISOLET_BENCH_PACED_SECONDS:-10}
convert -size 100x80 gradient:red-blue -type TrueColor "BMP3:$work/tickpic.bmp"
image_design=(VideoImage=0 ImageFile="$work/tickpic.bmp" ImageWidth=200 ImageHeight=160 Pos=3 EffectSpeed=50
  HstepF=5 VstepF=3)
mkdir -p "$work/float/brisolet" "$work/idle/brisolet"
design_home=$work/float write_design "${image_design[@]}" Effect=1
design_home=$work/idle write_design "${image_design[@]}" Effect=0
names=(floor saver idle repaint put dot)
: >"$work/paced.txt"
for round in $(seq "$rounds"); do
  progs=() servers=()
  for name in "${names[@]}"; do
    start_xvfb "paced-$name-$round"
    servers+=("$xvfb_pid")
    case $name in
      floor) DISPLAY=$xvfb_display "$benchdir/bare_window" --timer 50 >/dev/null 2>&1 & ;;
      repaint) DISPLAY=$xvfb_display "$benchdir/bare_window" --repaint 50 >/dev/null 2>&1 & ;;
      saver) DISPLAY=$xvfb_display XDG_CONFIG_HOME=$work/float "$brisolet" /s >/dev/null 2>&1 & ;;
      idle) DISPLAY=$xvfb_display XDG_CONFIG_HOME=$work/idle "$brisolet" /s >/dev/null 2>&1 & ;;
      put) DISPLAY=$xvfb_display "$benchdir/saver_put_floor" >/dev/null 2>&1 & ;;
      dot) DISPLAY=$xvfb_display "$benchdir/saver_put_floor" 1 1 >/dev/null 2>&1 & ;;
    esac
    progs+=("$!")
    pids+=("$!")
  done
  sleep 3
  before=()
  for i in "${!names[@]}"; do before+=("$(runtime_ns "${progs[$i]}") $(runtime_ns "${servers[$i]}")"); done
  sleep "$secs"
  for i in "${!names[@]}"; do
    read -r p0 s0 <<<"${before[$i]}"
    awk -v n="${names[$i]}" -v p=$(($(runtime_ns "${progs[$i]}") - p0)) -v s=$(($(runtime_ns "${servers[$i]}") - s0)) \
      -v t="$secs" 'BEGIN { printf "%s %.1f %.1f\n", n, p / 1000 / (t * 20), s / 1000 / (t * 20) }' >>"$work/paced.txt"
  done
  kill "${progs[@]}" "${servers[@]}" 2>/dev/null || true
  wait "${progs[@]}" "${servers[@]}" 2>/dev/null || true
done
# median NAME COLUMN: the median over the rounds (column 2 the program, 3 the X server).
median() {
  awk -v n="$1" -v c="$2" '$1 == n { print $c }' "$work/paced.txt" | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
fp=$(median floor 2); sp=$(median saver 2); sx=$(median saver 3); ip=$(median idle 2); ix=$(median idle 3)
rp=$(median repaint 2); rx=$(median repaint 3); px=$(median put 3)
echo "-- at the real pace, 50 ms, six programs side by side, medians of $rounds rounds of $secs s (CPU per tick):"
echo "bare timer tick (floor):  program $fp us + X server $(median floor 3) us"
echo "the saver, floating:      program $sp us + X server $sx us"
echo "the idle image saver:     program $ip us + X server $ix us"
echo "whole-window repaint:     program $rp us + X server $rx us"
echo "one bare put of R:        program $(median put 2) us + X server $px us (the barest X client, shared memory, no completion)"
echo "one bare put of 1 x 1:    program $(median dot 2) us + X server $(median dot 3) us (what waking the server for one request costs)"
d=$(awk -v a="$sp" -v b="$fp" 'BEGIN { printf "%.1f", a - b }')
echo "saver program - floor = $d us, saver program / floor = $(ratio "$sp" "$fp")  (target <= 100 us: $(verdict "$d" '<=' 100))"
echo "saver X server = $sx us  (target <= 60 us: $(verdict "$sx" '<=' 60)); against one bare put of R: $(ratio "$sx" "$px"), of 1 x 1: $(ratio "$sx" "$(median dot 3)")"
r=$(ratio "$(awk -v a="$sp" -v b="$sx" 'BEGIN { print a + b }')" "$(awk -v a="$rp" -v b="$rx" 'BEGIN { print a + b }')")
echo "saver (program + X) / whole-window repaint (program + X) = $r  (target <= 0.10: $(verdict "$r" '<=' 0.10))"
d=$(awk -v a="$ip" -v b="$fp" 'BEGIN { printf "%.1f", a - b }')
echo "idle saver program - floor = $d us, idle / floor = $(ratio "$ip" "$fp")  (target <= 20 us: $(verdict "$d" '<=' 20))"

fi

if part d; then
echo "== (d) TScrTimer at 50 ms, 200 ticks"
"$benchdir/saver_timer_bench" 50 200 >"$work/timer.txt" 2>"$work/timer.err"
med=$(get timer_lateness_median_ms "$work/timer.txt")
worst=$(get timer_lateness_worst_ms "$work/timer.txt")
echo "lateness median $med ms (target <= 1: $(verdict "$med" '<=' 1)), worst $worst ms (target <= 3: $(verdict "$worst" '<=' 3)), earliest $(get timer_lateness_least_ms "$work/timer.txt") ms, CPU $(get timer_cpu_per_tick_us "$work/timer.txt") us a tick"

fi

if part e; then
echo "== (e) image saver standing still, 100 ms, 20 s"
convert -size 100x80 gradient:red-blue -type TrueColor "BMP3:$work/pic.bmp"
write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos=3 Effect=0 EffectSpeed=100
start_saver
sleep 3
read -r ip is <<<"$(cpu_over "$saver" 20)"
rss=$(awk '/VmHWM/ { print $2 }' /proc/"$saver"/status)
stop_saver
echo "program $ip CPU s/s ($(awk -v c="$ip" 'BEGIN { printf "%.0f", c * 1e6 / 10 }') us a tick), X server $is CPU s/s; peak RSS ${rss} kB"
if [ -n "${tp:-}" ]; then
  echo "per tick against one measured image tick above: $(ratio "$(awk -v c="$ip" 'BEGIN { print c * 1e6 / 10 }')" "$tp")"
fi

fi

if part b; then
# play_against_mpv FILE HSIZE VSIZE SECONDS: the saver playing (and looping) FILE in its HSIZE x VSIZE
# panel, and mpv with its X11 output at the same size, looping, each on an X server of its own, both
# measured over the same SECONDS once both have played for 3 s; sets vp vs (saver, its X server),
# mpvp mpvs, rss (the saver's peak resident size, kB). Played one after the other, the two came out
# under different loads of this shared machine, and their ratio moved between runs by a fifth; side
# by side they share the load.
play_against_mpv() {
  local file=$1 w=$2 h=$3 secs=$4
  write_design VideoImage=1 FileName="$file" Hsize="$w" Vsize="$h" Pos=3 Effect=0
  start_saver
  mpvp="n/a"
  mpvs="n/a"
  if command -v mpv >/dev/null; then
    start_xvfb "xvfb-mpv-$w"
    mpvx=$xvfb_pid
    DISPLAY=$xvfb_display mpv --no-config --really-quiet --vo=x11 --hwdec=no --no-audio --no-osc \
      --loop-file=inf --geometry="${w}x${h}+$(((1920 - w) / 2))+$(((1080 - h) / 2))" --autofit="${w}x${h}" \
      --no-border "$file" >"$work/mpv.log" 2>&1 &
    mpv=$!
    pids+=("$mpv")
    sleep 3
    v0=$(runtime_ns "$saver"); x0=$(runtime_ns "$xvfb"); m0=$(runtime_ns "$mpv"); y0=$(runtime_ns "$mpvx")
    sleep "$secs"
    v1=$(runtime_ns "$saver"); x1=$(runtime_ns "$xvfb"); m1=$(runtime_ns "$mpv"); y1=$(runtime_ns "$mpvx")
    persec() { awk -v d=$(($2 - $1)) -v t="$secs" 'BEGIN { printf "%.4f", d / 1e9 / t }'; }
    vp=$(persec "$v0" "$v1"); vs=$(persec "$x0" "$x1"); mpvp=$(persec "$m0" "$m1"); mpvs=$(persec "$y0" "$y1")
    kill "$mpv" "$mpvx" 2>/dev/null || true
    wait "$mpv" "$mpvx" 2>/dev/null || true
  else
    sleep 3
    read -r vp vs <<<"$(cpu_over "$saver" "$secs")"
  fi
  rss=$(awk '/VmHWM/ { print $2 }' /proc/"$saver"/status)
  stop_saver
}
# bare_decode FILE SECONDS: ffmpeg's own decode of FILE on one thread, nothing converted or shown, in
# CPU seconds per second of video.
bare_decode() {
  /usr/bin/time -f '%U %S' -o "$work/ffmpeg.time" ffmpeg -v error -threads 1 -i "$1" -f null - 2>/dev/null
  awk -v t="$2" '{ printf "%.4f", ($1 + $2) / t }' "$work/ffmpeg.time"
}
# report LIMIT_DECODE LIMIT_MPV: the ratios of the last play_against_mpv against the bare decode $ff
# and against mpv.
report() {
  echo "saver:  program $vp + X server $vs CPU s per s of video; peak RSS $rss kB"
  echo "ffmpeg: $ff (one thread, bare decode: -threads 1 -i f -f null -)"
  echo "mpv:    program $mpvp + X server $mpvs (--vo=x11)"
  r=$(ratio "$vp" "$ff")
  echo "saver program / bare decode = $r  (target <= $1: $(verdict "$r" '<=' "$1"))"
  if [ "$mpvp" != "n/a" ]; then
    r=$(ratio "$(awk -v a="$vp" -v b="$vs" 'BEGIN { print a + b }')" "$(awk -v a="$mpvp" -v b="$mpvs" 'BEGIN { print a + b }')")
    echo "saver + X / mpv + X         = $r  (target <= $2: $(verdict "$r" '<=' "$2"))"
  fi
}

echo "== (b) video, 640 x 480 Motion JPEG at 25 fps, 20 s, shown at 800 x 600"
ffmpeg -v error -y -f lavfi -i "testsrc=size=640x480:rate=25:duration=20" -c:v mjpeg -q:v 3 "$work/clip.avi"
ff=$(bare_decode "$work/clip.avi" 20)
play_against_mpv "$work/clip.avi" 800 600 20
report 1.5 0.25
echo "peak RSS $rss kB (target <= 46080: $(verdict "$rss" '<=' 46080))"

echo "== (b2) video, 1920 x 1080 H.264 at 30 fps, 20 s, shown full screen at its own size"
ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=20" -c:v libx264 -preset medium \
  -pix_fmt yuv420p -g 60 "$work/hd.mp4"
ff=$(bare_decode "$work/hd.mp4" 20)
play_against_mpv "$work/hd.mp4" 1920 1080 20
report 1.3 0.8

# The same 1080p H.264 shown small, in a 320 x 240 panel, floating (moved every 50 ms) and
# standing still: the shown pixels picked out of the decoder's planes, the deblocking filter left
# out, a move repainted from the picture put. Both savers side by side, each on an X server of its
# own, then the bare decode; three rounds, medians.
echo "== (b3) the 1080p H.264 shown at 320 x 240, floating and standing, 3 rounds"
small_secs=${BRISOLET_BENCH_SMALL_SECONDS:-12}
mkdir -p "$work/small-float/brisolet" "$work/small-stand/brisolet"
small_design=(VideoImage=1 FileName="$work/hd.mp4" Hsize=320 Vsize=240 Pos=3 EffectSpeed=50 HstepF=5 VstepF=3)
design_home=$work/small-float write_design "${small_design[@]}" Effect=1
design_home=$work/small-stand write_design "${small_design[@]}" Effect=0
: >"$work/small.txt"
for round in 1 2 3; do
  progs=() servers=()
  for mode in float stand; do
    start_xvfb "small-$mode-$round"
    servers+=("$xvfb_pid")
    DISPLAY=$xvfb_display XDG_CONFIG_HOME=$work/small-$mode "$brisolet" /s >/dev/null 2>&1 &
    progs+=("$!")
    pids+=("$!")
  done
  sleep 3
  p0=() s0=()
  for i in 0 1; do p0+=("$(runtime_ns "${progs[$i]}")"); s0+=("$(runtime_ns "${servers[$i]}")"); done
  sleep "$small_secs"
  for i in 0 1; do
    awk -v n="$([ "$i" = 0 ] && echo float || echo stand)" -v p=$(($(runtime_ns "${progs[$i]}") - p0[i])) \
      -v s=$(($(runtime_ns "${servers[$i]}") - s0[i])) -v t="$small_secs" \
      'BEGIN { printf "%s %.4f %.4f\n", n, p / 1e9 / t, s / 1e9 / t }' >>"$work/small.txt"
  done
  kill "${progs[@]}" "${servers[@]}" 2>/dev/null || true
  wait "${progs[@]}" "${servers[@]}" 2>/dev/null || true
  echo "bare $(bare_decode "$work/hd.mp4" 20) 0" >>"$work/small.txt"
done
small_median() {
  awk -v n="$1" -v c="$2" '$1 == n { print $c }' "$work/small.txt" | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
ff=$(small_median bare 2)
echo "ffmpeg: $ff (one thread, bare decode), medians of 3"
for mode in float stand; do
  r=$(ratio "$(small_median "$mode" 2)" "$ff")
  echo "saver $mode: program $(small_median "$mode" 2) + X server $(small_median "$mode" 3) CPU s/s; / bare decode = $r  (target <= 1.0: $(verdict "$r" '<=' 1.0))"
done

fi

if part c; then
echo "== (c) the loop point as the screen shows it"
# Two seconds at 25 fps: the first frame red, the last blue, the others green.
ffmpeg -v error -y -f lavfi -i "color=c=red:s=640x480:r=25:d=0.04" -f lavfi -i "color=c=green:s=640x480:r=25:d=1.92" \
  -f lavfi -i "color=c=blue:s=640x480:r=25:d=0.04" -filter_complex '[0:v][1:v][2:v]concat=n=3:v=1[v]' \
  -map '[v]' -c:v mjpeg -q:v 2 "$work/loop.avi"
write_design VideoImage=1 FileName="$work/loop.avi" Hsize=640 Vsize=480 Pos=3 Effect=0
start_saver
sleep 2
"$benchdir/saver_screen_probe" 960 540 41000 >"$work/probe.txt"
stop_saver
awk '
  function name(r, g, b) {
    if (r > 180 && g < 80 && b < 80) return "red"
    if (g > 100 && r < 80 && b < 80) return "green"
    if (b > 180 && r < 80 && g < 80) return "blue"
    if (r < 30 && g < 30 && b < 30) return "black"
    return "other"
  }
  {
    c = name($2, $3, $4)
    if (c == "blue") { blue = $1; black = 0; inloop = 1 }
    else if (c == "black" && inloop) black = 1
    else if (c == "red" && inloop) {
      gaps[n++] = $1 - blue; if (black) blacks++; inloop = 0
      if (lastRed > 0) periods[p++] = $1 - lastRed
      lastRed = $1
    }
    if (c == "green" && last == "red") firsts[m++] = $1 - lastRed
    last = c
  }
  END {
    if (n == 0) { print "no loop point seen"; exit }
    for (i = 0; i < n; i++) { s = s sprintf(" %.1f", gaps[i]); if (gaps[i] > worst) worst = gaps[i] }
    for (i = 0; i < m; i++) f = f sprintf(" %.1f", firsts[i])
    for (i = 0; i < p; i++) q = q sprintf(" %.1f", periods[i])
    printf "last frame (blue) to the next playback'"'"'s first (red), ms:%s; worst %.1f\n", s, worst
    printf "first frame (red) to the second (green), ms:%s\n", f
    printf "one whole playback, first frame to first frame, ms (2000 in the file):%s\n", q
    printf "black between them: %d of %d loops\n", blacks + 0, n
    least = gaps[0]
    for (i = 0; i < n; i++) if (gaps[i] < least) least = gaps[i]
    printf "last frame to first frame over %d loops: %.1f to %.1f ms (target one frame interval, 40 +- 2 ms: %s)\n", n, least, worst, (least >= 38 && worst <= 42 && n >= 20 && blacks + 0 == 0 ? "ok" : "MISSED")
  }' "$work/probe.txt"
fi

if part f; then
echo "== (f) start-up of /s to its first paint, and peak memory, against a bare Qt window (15 rounds, medians)"
mkdir -p "$work/black/brisolet"
design_home=$work/black write_design VideoImage=1 FileName="" Effect=0
XDG_CONFIG_HOME=$work/black BRISOLET_BENCH_FIRST_PAINT=1 \
  "$benchdir/saver_startup_parts" --compare 15 "$benchdir/bare_window" >"$work/startup.txt" 2>"$work/startup.err" ||
  { cat "$work/startup.err" >&2; exit 1; }
s() { get "$1" "$work/startup.txt"; }
echo "bare window:             first paint $(s bare_ms) ms, CPU $(s bare_cpu_ms) ms, peak $(s bare_MB) MB"
echo "the saver:               first paint $(s saver_ms) ms, CPU $(s saver_cpu_ms) ms, peak $(s saver_MB) MB"
echo "without the designer:    first paint $(s saver_without_designer_ms) ms, CPU $(s saver_without_designer_cpu_ms) ms, peak $(s saver_without_designer_MB) MB"
echo "the designer's construction (TConfigForm): $(s saver_step_ConfigForm_ms) ms (CPU $(s saver_step_ConfigForm_cpu_ms) ms), resident memory $(s saver_step_application_rss_kB) -> $(s saver_step_ConfigForm_rss_kB) kB"
r=$(ratio "$(s saver_ms)" "$(s bare_ms)")
echo "saver / bare: start-up $r (target <= 1.1: $(verdict "$r" '<=' 1.1)), CPU $(ratio "$(s saver_cpu_ms)" "$(s bare_cpu_ms)"), memory $(ratio "$(s saver_MB)" "$(s bare_MB)") (target <= 1.1: $(verdict "$(ratio "$(s saver_MB)" "$(s bare_MB)")" '<=' 1.1))"
echo "without the designer / bare: start-up $(ratio "$(s saver_without_designer_ms)" "$(s bare_ms)"), CPU $(ratio "$(s saver_without_designer_cpu_ms)" "$(s bare_cpu_ms)"), memory $(ratio "$(s saver_without_designer_MB)" "$(s bare_MB)")"
steps=""
for step in qt application ConfigForm SaverForm PreviewForm AllertForm; do
  steps+=" $step $(s "saver_step_${step}_ms")"
done
echo "the saver's steps (ms, medians):$steps"
fi

if part g; then
echo "== (g) the saver nobody sees: 1920 x 1080 H.264 at 30 fps full screen, seen and covered (3 rounds, medians)"
[ -f "$work/hd.mp4" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=20" -c:v libx264 \
  -preset medium -pix_fmt yuv420p -g 60 "$work/hd.mp4"
write_design VideoImage=1 FileName="$work/hd.mp4" Hsize=1920 Vsize=1080 Pos=3 Effect=0
# BRISOLET_BENCH_BEFORE names another build's program (an earlier version) measured the same way,
# round by round in turn with this one.
builds=(after)
[ -n "${BRISOLET_BENCH_BEFORE:-}" ] && builds=(before after)
: >"$work/covered.txt"
for round in 1 2 3; do
  for build_name in "${builds[@]}"; do
    program=$brisolet
    [ "$build_name" = before ] && program=$BRISOLET_BENCH_BEFORE
    "$program" /s >"$work/saver.out" 2>"$work/saver.err" &
    saver=$!
    pids+=("$saver")
    sleep 3
    read -r seenp seens <<<"$(cpu_over "$saver" 5)"
    # Another program's full-screen window, mapped over the saver.
    "$benchdir/bare_window" >/dev/null 2>&1 &
    cover=$!
    pids+=("$cover")
    sleep 1
    read -r covp covs <<<"$(cpu_over "$saver" 5)"
    kill "$cover" 2>/dev/null || true
    wait "$cover" 2>/dev/null || true
    sleep 0.5
    read -r againp agains <<<"$(cpu_over "$saver" 3)"
    stop_saver
    echo "$build_name $seenp $seens $covp $covs $againp $agains" >>"$work/covered.txt"
  done
done
col() {
  awk -v b="$1" -v c="$2" '$1 == b { print $c }' "$work/covered.txt" | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
for build_name in "${builds[@]}"; do
  [ "${#builds[@]}" -gt 1 ] && echo "-- $build_name ($([ "$build_name" = before ] && echo "$BRISOLET_BENCH_BEFORE" || echo "$brisolet"))"
  echo "seen:              program $(col "$build_name" 2) + X server $(col "$build_name" 3) CPU s/s"
  echo "covered:           program $(col "$build_name" 4) + X server $(col "$build_name" 5) CPU s/s"
  echo "uncovered again:   program $(col "$build_name" 6) + X server $(col "$build_name" 7) CPU s/s (it plays on)"
  c=$(awk -v a="$(col "$build_name" 4)" -v b="$(col "$build_name" 5)" 'BEGIN { printf "%.4f", a + b }')
  seen=$(awk -v a="$(col "$build_name" 2)" -v b="$(col "$build_name" 3)" 'BEGIN { print a + b }')
  echo "covered, program + X = $c s/s, $(ratio "$c" "$seen") of seen  (target <= 0.005: $(verdict "$c" '<=' 0.005))"
done
fi
