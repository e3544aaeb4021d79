#!/usr/bin/env bash
# tests/e2e/power_e2e.sh CASE BRISOLET XHOST POWERWINDOWS [MODULE [X_TESTS]]: one end-to-end case of the saver
# that nobody sees. Each case runs the built program under an Xvfb of its own with a video design
# (a 640 x 480 Motion JPEG of six solid colours, two seconds each, shown over the whole screen or
# host window), reads the program's CPU time from /proc while it is seen and while it is
# not, and reads the screen with ImageMagick afterwards. XHOST is the stand-in host window
# (tests/e2e/StandInHost.cpp), POWERWINDOWS another program's window and the X server's saver
# settings (tests/e2e/PowerWindows.cpp), MODULE the media module whose imports are read, X_TESTS the
# tests of the display state's X11 sources (tests/platform/DisplayStateOnX.cpp), run in case
# x_sources.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}
xhost=${3:?xhost}
powerwin=${4:?power windows}
module=${5:-}
x_tests=${6:-}

e2e_begin

screen_w=1024
screen_h=768
use_config_home

# The most a saver nobody sees may cost: 0.5 % of one core.
limit_percent=0.5
# How long the CPU is read for each figure.
span=4

# --- the video -----------------------------------------------------------------------------------
colours=("255 0 0" "0 0 255" "255 255 0" "255 255 255" "0 255 255" "128 128 128")
names=(red blue yellow white cyan grey)
make_colour_video() {
  local inputs=() filter="" i=0 rgb hex
  for rgb in "${colours[@]}"; do
    # shellcheck disable=SC2086
    hex=$(printf '0x%02x%02x%02x' $rgb)
    inputs+=(-f lavfi -i "color=c=$hex:s=640x480:r=25:d=2")
    filter+="[$i:v]"
    i=$((i + 1))
  done
  ffmpeg -v error -y "${inputs[@]}" -filter_complex "${filter}concat=n=$i:v=1[v]" -map '[v]' \
    -c:v mjpeg -q:v 3 "$1" >"$work/ffmpeg.out" 2>&1 || fail "no video"
}
video="$work/colours.avi"

# --- measures ------------------------------------------------------------------------------------
# cpu_ns PID: the nanoseconds all threads of the process have run so far (/proc/PID/task/*/schedstat:
# to the nanosecond, where /proc/PID/stat counts in clock ticks of 10 ms).
cpu_ns() {
  local total=0 ns
  for f in /proc/"$1"/task/*/schedstat; do
    read -r ns _ <"$f" 2>/dev/null || continue
    total=$((total + ns))
  done
  echo "$total"
}
# cpu_percent SECONDS: the program's CPU over the next SECONDS, in % of one core.
cpu_percent() {
  local a b
  a=$(cpu_ns "$app_pid")
  sleep "$1"
  b=$(cpu_ns "$app_pid")
  awk -v d=$((b - a)) -v s="$1" 'BEGIN{printf "%.3f", 100 * d / 1e9 / s}'
}
below() { awk -v a="$1" -v b="$2" 'BEGIN{exit !(a <= b)}'; }

# colour_at WINDOW X Y: the index in $colours of the colour at that place of the window, or -1.
colour_at() {
  local i r g b
  take_shot "$1"
  for i in "${!colours[@]}"; do
    read -r r g b <<<"${colours[$i]}"
    if is_colour "$shot" "$2" "$3" "$r" "$g" "$b"; then
      echo "$i"
      return
    fi
  done
  echo -1
}
# wait_colour WINDOW X Y: waits up to 5 s until a colour of the video stands there; prints its index.
wait_colour() {
  local c=-1
  for _ in $(seq 50); do
    c=$(colour_at "$@")
    [ "$c" -ge 0 ] && break
    sleep 0.1
  done
  [ "$c" -ge 0 ] || fail "no colour of the video at ($2, $3) of $1: $(pixel_of "$shot" "$2" "$3")"
  echo "$c"
}
# expect_colour_in WHAT WINDOW X Y INDEX...: fails, saying WHAT, unless the colour there is one of
# the given ones (at once: the picture must be there without waiting).
expect_colour_in() {
  local what=$1 c want
  shift
  c=$(colour_at "$1" "$2" "$3")
  shift 3
  for want in "$@"; do [ "$c" = "$want" ] && return 0; done
  fail "$what: colour $c (${names[$c]:-none}: $(pixel_of "$shot" 100 100)) at the centre, expected one of $*"
}
# expect_soon_colour_in WHAT WINDOW X Y INDEX...: the same once a colour of the video stands there,
# within two seconds (a window uncovered is repainted by its program; under a loaded machine or the
# sanitizers that takes a moment); black or anything else until then.
expect_soon_colour_in() {
  local what=$1 c=-1 want
  shift
  for _ in $(seq 20); do
    c=$(colour_at "$1" "$2" "$3")
    [ "$c" -ge 0 ] && break
    sleep 0.1
  done
  [ "$c" -ge 0 ] || fail "$what: no colour of the video within 2 s: $(pixel_of "$shot" "$2" "$3")"
  for want in "${@:4}"; do [ "$c" = "$want" ] && return 0; done
  fail "$what: colour $c (${names[$c]}) at ($2, $3), expected one of ${*:4}"
}
next_of() { echo $((($1 + 1) % ${#colours[@]})); }

# start_cover: another program's window over the whole screen, unmapped; commands go to fd 8.
start_cover() {
  mkfifo "$work/cover.in"
  "$powerwin" cover 0 0 "$screen_w" "$screen_h" <"$work/cover.in" >"$work/cover.out" 2>"$work/cover.err" &
  pids+=($!)
  exec 8>"$work/cover.in"
  for _ in $(seq 100); do [ -s "$work/cover.out" ] && break; sleep 0.1; done
  [ -s "$work/cover.out" ] || fail "the covering window did not come"
}
cover_do() {
  local n
  n=$(wc -l <"$work/cover.out")
  echo "$1" >&8
  for _ in $(seq 50); do [ "$(wc -l <"$work/cover.out")" -gt "$n" ] && return 0; sleep 0.1; done
  fail "the covering window did not answer '$1'"
}

# start_hosted: the saver in the stand-in host's window of 640 x 480, the video filling it.
start_hosted() {
  start_host_window 640 480
  start_app -window-id "$(printf '0x%x' "$host_id")" --fit fill
  wait_colour "$host_id" 320 240 >/dev/null
}

forbidden_imports='^(DPMSDisable|DPMSSetTimeouts|DPMSForceLevel|XSetScreenSaver|XResetScreenSaver|XForceScreenSaver|XActivateScreenSaver|XScreenSaverSuspend|xcb_set_screen_saver|xcb_force_screen_saver|xcb_screensaver_suspend|xcb_dpms_disable|xcb_dpms_set_timeouts|xcb_dpms_force_level|SetThreadExecutionState|PowerCreateRequest|PowerSetRequest)$'

case "$case_name" in
  covered_saver_sleeps)
    make_colour_video "$video"
    write_design FileName="$video"
    start_x
    start_cover
    start_app /s --fit fill
    saver=$(wait_window SaverForm)
    wait_colour root 512 384 >/dev/null
    seen=$(cpu_percent "$span")
    before=$(colour_at root 512 384)
    cover_do map
    sleep 0.5
    covered=$(cpu_percent "$span")
    expect_running "another program's window over it ended the saver"
    echo "CPU seen $seen %, covered $covered % of a core"
    below "$covered" "$limit_percent" || fail "covered, the saver costs $covered % of a core (seen: $seen %)"
    below "$covered" "$seen" || fail "covered ($covered %) costs no less than seen ($seen %)"
    cover_do unmap
    # The picture that stood when it was covered (the video's time stood still), or the one after
    # it where its time was just over; not one from further on.
    expect_soon_colour_in "uncovered" root 512 384 "$before" "$(next_of "$before")"
    now=$(colour_at root 512 384)
    # And it plays on.
    sleep 2.5
    expect_colour_in "playing on" root 512 384 "$(next_of "$now")" "$(next_of "$(next_of "$now")")"
    [ "$(visible SaverForm)" = "$saver" ] || fail "the saver's window is gone"
    xdotool key a
    expect_exit_0 5
    ;;
  covered_image_saver_sleeps)
    # The image saver, its picture floating on ticks of 10 ms: covered, it ticks nothing.
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=600 ImageHeight=480 Effect=1 EffectSpeed=10 \
      HstepF=5 VstepF=3
    start_x
    start_cover
    start_app /s
    wait_window SaverForm >/dev/null
    sleep 1
    seen=$(cpu_percent "$span")
    cover_do map
    sleep 0.5
    covered=$(cpu_percent "$span")
    expect_running "another program's window over it ended the saver"
    echo "CPU seen $seen %, covered $covered % of a core"
    below "$covered" "$limit_percent" || fail "covered, the image saver costs $covered % of a core (seen: $seen %)"
    # Seen, it costs little itself: covered it must cost next to nothing of that.
    below "$covered" "$(awk -v s="$seen" 'BEGIN { print s / 10 }')" ||
      fail "covered ($covered %) costs more than a tenth of seen ($seen %)"
    cover_do unmap
    # The picture comes back and moves on.
    drawn_pixels() {
      take_shot root
      convert "$shot" -fill white +opaque black -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:
    }
    n=0
    for _ in $(seq 20); do
      n=$(drawn_pixels)
      [ "$n" -gt 0 ] && break
      sleep 0.1
    done
    [ "$n" -ge $((600 * 480)) ] || fail "uncovered, $n pixels of the picture show"
    first=$(md5sum <"$shot")
    sleep 0.5
    drawn_pixels >/dev/null
    [ "$(md5sum <"$shot")" != "$first" ] || fail "uncovered, the picture stands still"
    xdotool key a
    expect_exit_0 5
    ;;
  host_window_unmapped_sleeps)
    make_colour_video "$video"
    write_design FileName="$video"
    start_x
    start_hosted
    seen=$(cpu_percent "$span")
    before=$(colour_at "$host_id" 320 240)
    xdotool windowunmap --sync "$host_id"
    sleep 0.5
    hidden=$(cpu_percent "$span")
    expect_running "the host's window unmapped ended the saver"
    echo "CPU seen $seen %, host window unmapped $hidden % of a core"
    below "$hidden" "$limit_percent" || fail "the host's window unmapped, the saver costs $hidden % of a core"
    below "$hidden" "$seen" || fail "unmapped ($hidden %) costs no less than seen ($seen %)"
    xdotool windowmap --sync "$host_id"
    expect_soon_colour_in "mapped again" "$host_id" 320 240 "$before" "$(next_of "$before")"
    now=$(colour_at "$host_id" 320 240)
    sleep 2.5
    expect_colour_in "playing on" "$host_id" 320 240 "$(next_of "$now")" "$(next_of "$(next_of "$now")")"
    magenta=$(convert "$shot" -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' \
      -format '%[fx:int(mean*w*h+0.5)]' info:)
    [ "$magenta" = 0 ] || fail "the host's window shows $magenta pixels of its own background"
    kill -TERM "$app_pid"
    expect_exit_0 2
    ;;
  stopped_and_continued_plays_on)
    # The host stops the saver (SIGSTOP) for five seconds, two and a half of the video's colours,
    # and lets it go on (SIGCONT): the video goes on from where it stood, neither skipping nor
    # racing through what it missed.
    make_colour_video "$video"
    write_design FileName="$video"
    start_x
    start_hosted
    seen=$(cpu_percent 2)
    before=$(colour_at "$host_id" 320 240)
    kill -STOP "$app_pid"
    sleep 5
    kill -CONT "$app_pid"
    after=$(cpu_percent 1)
    expect_soon_colour_in "continued" "$host_id" 320 240 "$before" "$(next_of "$before")"
    echo "CPU seen $seen %, in the second after SIGCONT $after %"
    kill -TERM "$app_pid"
    expect_exit_0 2
    ;;
  own_window_unmapped_ends)
    # The saver's own window unmapped by another program ends it, as it always has.
    make_colour_video "$video"
    write_design FileName="$video"
    start_x
    start_app /s
    saver=$(wait_window SaverForm)
    sleep 0.5
    xdotool windowunmap "$saver"
    expect_exit_0 5
    ;;
  no_request_keeps_the_display_awake)
    # Neither the program nor its media module imports a call that keeps a display on or turns the
    # X server's own saver or DPMS off (ELF imports: nm -D); and the X server's saver settings are
    # the same after the saver ran, in each of its modes, as before.
    for f in "$brisolet" $module; do
      [ -f "$f" ] || fail "no file $f"
      found=$(nm -D --undefined-only "$f" | awk '{print $NF}' | sed 's/@.*//' | grep -E "$forbidden_imports" || true)
      [ -z "$found" ] || fail "$(basename "$f") imports $found"
    done
    # A Windows build of the program, where one is named: its PE imports, and its DLLs'.
    if [ -n "${BRISOLET_WINDOWS_PROGRAM_DIR:-}" ]; then
      while IFS= read -r f; do
        found=$(x86_64-w64-mingw32-objdump -p "$f" | awk '$1 ~ /^[0-9a-f]+$/ && NF == 3 {print $3}' |
          grep -E "$forbidden_imports" || true)
        [ -z "$found" ] || fail "$(basename "$f") imports $found"
      done < <(find "$BRISOLET_WINDOWS_PROGRAM_DIR" -iname '*.exe' -o -iname '*.dll' -o -iname '*.scr')
      echo "Windows build in $BRISOLET_WINDOWS_PROGRAM_DIR: no such import"
    fi
    make_colour_video "$video"
    write_design FileName="$video"
    start_x
    xdotool mousemove 10 10
    before=$("$powerwin" saver-settings) || fail "no screen-saver settings"
    start_app /s
    wait_window SaverForm >/dev/null
    sleep 3
    xdotool mousemove 300 300
    expect_exit_0 5
    start_hosted
    sleep 2
    kill -TERM "$app_pid"
    expect_exit_0 2
    after=$("$powerwin" saver-settings)
    [ "$after" = "$before" ] || fail "the X server's saver settings were '$before', are '$after'"
    echo "X server's saver settings before and after: $before"
    ;;
  x_sources)
    [ -x "$x_tests" ] || fail "no tests of the X11 sources given"
    start_x
    QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none "$x_tests" >"$work/tests.out" 2>"$work/tests.err" ||
      fail "the X11 sources' tests failed: $(grep -E 'Failure|FAILED|expected|Expected|Which' "$work/tests.out" | head -n 20)"
    grep -q "PASSED" "$work/tests.out" || fail "the X11 sources' tests did not run"
    ! grep -q "SKIPPED" "$work/tests.out" || fail "tests were skipped: $(grep SKIPPED "$work/tests.out")"
    ;;
  wayland_output_asleep)
    # On Wayland: weston (headless, no configuration of its own) puts its output to sleep after
    # three seconds without input, and sends no more frame callbacks: the saver goes still. (Waking
    # it needs input, which weston's headless back end takes from nobody.)
    command -v weston >/dev/null || { echo "SKIP: no weston" >&2; exit 77; }
    make_colour_video "$video"
    write_design FileName="$video"
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    weston --backend=headless-backend.so --use-pixman --width=800 --height=600 --socket=power-test \
      --idle-time=3 --no-config >"$work/weston.out" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/power-test" ] && break; sleep 0.1; done
    [ -S "$XDG_RUNTIME_DIR/power-test" ] || fail "weston did not start"
    export WAYLAND_DISPLAY=power-test
    unset DISPLAY
    start_app /s --fit fill
    sleep 0.5
    seen=$(cpu_percent 2)
    # Asleep from three seconds after weston's start on.
    sleep 3
    asleep=$(cpu_percent "$span")
    expect_running "the output's sleep ended the saver"
    echo "CPU seen $seen %, the output asleep $asleep % of a core"
    below "$asleep" "$limit_percent" || fail "the output asleep, the saver costs $asleep % of a core (seen: $seen %)"
    below "$asleep" "$seen" || fail "asleep ($asleep %) costs no less than seen ($seen %)"
    kill -TERM "$app_pid"
    expect_exit_0 2
    ;;
  display_powered_down)
    # Needs an X server whose display can be powered down: Xvfb has no DPMS extension, and neither
    # has Debian 12's Xorg with its dummy driver (the server offers DPMS only for a driver that can
    # power a display down, and the dummy driver cannot: its clients read 'extension "DPMS"
    # missing'). The rule is checked through the display-state seam instead
    # (tests/saver/SaverSuspendTest.cpp, tests/platform/MediaSuspendTest.cpp).
    echo "SKIP: no X server here offers DPMS (Xvfb has none, nor has Xorg's dummy driver)" >&2
    exit 77
    ;;
  *)
    fail "unknown case"
    ;;
esac
