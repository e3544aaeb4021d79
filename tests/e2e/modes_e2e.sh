#!/usr/bin/env bash
# tests/e2e/modes_e2e.sh CASE BRISOLET XHOST: one end-to-end case of the program's modes. Each case
# runs the built program under an Xvfb of its own (-displayfd picks a free display), with a settings
# folder of its own, drives it with xdotool as a user would, and checks windows with xwininfo/xprop
# and the screen with ImageMagick. XHOST is tests/e2e/StandInHost.cpp, a stand-in host window.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}
xhost=${3:?xhost}

e2e_begin

# --- X server --------------------------------------------------------------------------------
screen_w=1024
screen_h=768

# --- settings ----------------------------------------------------------------------------------
use_config_home

# A video design with an empty video name: the saver shows a black screen and runs no timer.
write_video_design() {
  cat >"$settings" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Quorvel\Avi]
"FileName"=""
"Vsize"=dword:000000f0
"Hsize"=dword:00000140
"Pos"=dword:00000003
"Effect"=dword:00000000
"EffectSpeed"=dword:00000064
"HstepF"=dword:00000001
"VstepF"=dword:00000001
"CircleCenterNo"=dword:00000001
"DiaMeter"=dword:00000032
"DiaMeter1"=dword:00000032
"CircleCenterEnabled"=dword:00000000
"ElipseEnabled"=dword:00000000
"VideoImage"=dword:00000001
"ImageFile"=""
"ImageWidth"=dword:00000000
"ImageHeight"=dword:00000000
EOF
}

write_damaged_settings() {
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\nthis line is no value\n' >"$settings"
}

# --- the program -------------------------------------------------------------------------------

no_visible_window() {
  local ids
  ids=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true)
  [ -z "$ids" ] || fail "window '$1' is visible"
}

# Colour statistics of a screenshot of window $1 ("root" for the screen): "<unique colours> <max>".
colours_of() {
  local shot="$work/shot.png"
  import -window "$1" "$shot" 2>/dev/null || fail "no screenshot of $1"
  convert "$shot" -format '%k %[max]' info:
}

magenta_pixels_of() {
  local shot="$work/shot.png"
  import -window "$1" "$shot" 2>/dev/null || fail "no screenshot of $1"
  convert "$shot" -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

press() {  # focuses window $1, then types the keys that follow
  local w=$1
  shift
  timeout 3 xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w" 2>/dev/null || true
  xdotool key "$@"
}

# --- the host window ---------------------------------------------------------------------------
host_do() {  # sends one command to the host and waits for its answer
  local before
  before=$(wc -l <"$work/host.out")
  echo "$*" >&7
  for _ in $(seq 100); do [ "$(wc -l <"$work/host.out")" -gt "$before" ] && return; sleep 0.05; done
  fail "the host did not answer '$*'"
}
# Waits until our window inside the host covers it all (no magenta left).
wait_host_covered() {
  local m=""
  for _ in $(seq 100); do
    m=$(magenta_pixels_of "$host_id")
    [ "$m" = "0" ] && return
    kill -0 "$app_pid" 2>/dev/null || fail "brisolet ended before it covered the host window"
    sleep 0.1
  done
  fail "the host window still shows $m pixels of its own background"
}
children_of_host() {
  xwininfo -children -id "$host_id" | awk '/child(ren)?[:.]/{print $1; exit}'
}

# expect_status CODE [SECONDS [WHAT]]: as expect_exit_0, for the exit status CODE; WHAT names the run.
expect_status() {
  local want=$1 limit=${2:-10} what=${3:-}
  for _ in $(seq $((limit * 10))); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && fail "$what: brisolet still runs after ${limit}s (a hang)"
  local rc=0
  wait "$app_pid" || rc=$?
  [ "$rc" -lt 128 ] || fail "$what: brisolet was ended by signal $((rc - 128)) (a crash)"
  [ "$rc" -eq "$want" ] || fail "$what: brisolet exit status $rc, expected $want"
}

# free_display: a display number that no X server holds (no socket, no lock).
free_display() {
  local n
  for n in $(seq 200 299); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return; }
  done
  fail "no free display number"
}

# --- the cases ---------------------------------------------------------------------------------
start_saver() {
  write_video_design
  [ -n "${1:-}" ] && add_mouse_sensitivity "$1"
  start_x
  xdotool mousemove 500 400
  start_app /s
  saver=$(wait_window SaverForm)
  sleep 0.3  # let the window take the activation before the test moves anything
}

case "$case_name" in
  saver_covers_screen_black)
    start_saver
    read -r x y w h <<<"$(geometry_of "$saver")"
    [ "$x $y $w $h" = "0 0 $screen_w $screen_h" ] || fail "saver at $x,$y ${w}x$h"
    xwininfo -id "$saver" | grep -q 'Override Redirect State: yes' || fail "saver is managed"
    read -r count max <<<"$(colours_of root)"
    [ "$count" = "1" ] && [ "$max" = "0" ] || fail "screen not all black: $count colours, max $max"
    press "$saver" a
    expect_exit_0
    ;;
  saver_ends_on_key)
    start_saver
    xdotool key space
    expect_exit_0 5
    ;;
  saver_ends_on_mouse_button)
    start_saver
    xdotool click 1
    expect_exit_0 5
    ;;
  saver_mouse_threshold)  # Normal: more than 25 pixels
    start_saver
    xdotool mousemove_relative 1 0
    sleep 0.7
    expect_running "a 1-pixel move ended the saver"
    xdotool mousemove_relative 0 20
    sleep 0.7
    expect_running "a 20-pixel move ended the saver at Normal sensitivity"
    xdotool mousemove_relative 0 10
    expect_exit_0 5
    ;;
  saver_mouse_threshold_high)  # High: more than 5 pixels
    start_saver 0
    xdotool mousemove_relative 1 1
    sleep 0.7
    expect_running "a 1-pixel move ended the saver at High sensitivity"
    xdotool mousemove_relative 7 0
    expect_exit_0 5
    ;;
  saver_ends_when_another_window_takes_focus)
    start_saver
    start_host_window 100 100
    sleep 0.5
    expect_running "the saver ended before losing the activation"
    xdotool windowfocus "$host_id"
    expect_exit_0 5
    ;;
  designer_is_hidden_in_saver_mode)
    start_saver
    no_visible_window ConfigForm
    no_visible_window PreviewForm
    no_visible_window Allert
    xdotool key a
    expect_exit_0
    ;;
  designer_cancel_keeps_settings)
    write_video_design
    before=$(md5sum <"$settings")
    start_x
    start_app
    dialog=$(wait_window ConfigForm)
    read -r _ _ w h <<<"$(geometry_of "$dialog")"
    [ "$w $h" = "373 440" ] || fail "dialog client ${w}x$h"
    no_visible_window SaverForm
    press "$dialog" Escape
    expect_exit_0
    [ "$(md5sum <"$settings")" = "$before" ] || fail "Cancel changed the settings file"
    ;;
  designer_ok_writes_settings)
    start_x
    start_app -C
    dialog=$(wait_window ConfigForm)
    [ ! -e "$settings" ] || fail "the settings file exists before OK"
    press "$dialog" Return
    expect_exit_0
    grep -q '^\[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi\]' "$settings" || fail "no design key"
    grep -q '^"Hsize"=dword:00000140' "$settings" || fail "no default Hsize written"
    ;;
  designer_owned_by_window)
    start_x
    start_host_window 300 200
    start_app "/c:$host_id"
    dialog=$(wait_window ConfigForm)
    owner=$(xprop -id "$dialog" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' || true)
    [ -n "$owner" ] && [ $((owner)) -eq "$host_id" ] || fail "dialog owner '$owner', expected $host_id"
    press "$dialog" Escape
    expect_exit_0
    ;;
  designer_owned_by_active_window)
    start_x
    start_host_window 300 200
    host_do activate
    start_app /c
    dialog=$(wait_window ConfigForm)
    owner=$(xprop -id "$dialog" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' || true)
    [ -n "$owner" ] && [ $((owner)) -eq "$host_id" ] || fail "dialog owner '$owner', expected $host_id"
    press "$dialog" Escape
    expect_exit_0
    ;;
  preview_draws_into_host_window)
    write_video_design
    start_x
    start_host_window 200 150
    start_app /p "$host_id"
    wait_host_covered
    [ "$(children_of_host)" = "1" ] || fail "the host window has $(children_of_host) children"
    no_visible_window ConfigForm
    no_visible_window SaverForm
    host_do destroy
    expect_exit_0 5
    ;;
  preview_follows_host_size)
    start_x
    start_host_window 200 150
    start_app "/p:$(printf '0x%x' "$host_id")"
    wait_host_covered
    host_do resize 320 240
    wait_host_covered
    host_do destroy
    expect_exit_0 5
    ;;
  preview_ends_with_host_window)
    start_x
    start_host_window 152 114
    start_app -p "$host_id"
    wait_host_covered
    host_do destroy
    start=$(date +%s%N)
    expect_exit_0 5
    ms=$((($(date +%s%N) - start) / 1000000))
    echo "preview ended ${ms} ms after its host window"
    [ "$ms" -le 1500 ] || fail "the preview took ${ms} ms to end"
    ;;
  host_window_id_draws_and_ends_on_sigterm)
    write_video_design
    start_x
    start_host_window 400 300
    start_app -window-id "$(printf '0x%x' "$host_id")"
    wait_host_covered
    read -r count max <<<"$(colours_of "$host_id")"
    [ "$count" = "1" ] && [ "$max" = "0" ] || fail "host window not all black: $count colours"
    # The host handles the input: a key or a click over it does not end the saver.
    xdotool mousemove 100 100 click 1 key a
    sleep 0.5
    expect_running "input ended the saver inside the host's window"
    host_do resize 500 350
    wait_host_covered
    kill -TERM "$app_pid"
    expect_exit_0 2
    ;;
  host_env_window_draws)
    write_video_design
    start_x
    start_host_window 300 200
    XSCREENSAVER_WINDOW=$host_id start_app
    wait_host_covered
    no_visible_window ConfigForm
    kill -TERM "$app_pid"
    expect_exit_0 2
    ;;
  host_root_ends_on_sigterm)
    write_video_design
    start_x
    start_app -root
    saver=$(wait_window SaverForm)
    read -r x y w h <<<"$(geometry_of "$saver")"
    [ "$x $y $w $h" = "0 0 $screen_w $screen_h" ] || fail "saver at $x,$y ${w}x$h"
    xdotool key a
    sleep 0.5
    expect_running "a key ended the saver on the root window"
    kill -TERM "$app_pid"
    expect_exit_0 2
    ;;
  password_change_ends)
    start_x
    start_app /a 1234
    expect_exit_0 10
    ;;
  help_and_usage)  # each row: exit status, output (out or err), a line it must hold, the arguments
    start_x
    rows=(
      "0|out|^Usage: brisolet|/?"
      "0|out|^Usage: brisolet|--help"
      "0|out|^brisolet (Brisolet Screen Saver Designer) ${BRISOLET_VERSION:?}\$|--version"
      "2|err|^brisolet: the preview (/p) needs a window id|/p"
      "2|err|^Usage: brisolet|/p"
      "2|err|^brisolet: not a window id: abc|/p abc"
      "2|err|^brisolet: unknown option: --bogus|--bogus"
      "2|err|^brisolet: unknown option: /x|/x"
      "2|err|^brisolet: -window-id needs a window id|-window-id"
      "2|err|^brisolet: not a window id: zz|/c:zz"
      "2|err|^brisolet: unknown option: saver|saver"
    )
    for row in "${rows[@]}"; do
      IFS='|' read -r status stream line args <<<"$row"
      read -ra argv <<<"$args"
      start_app "${argv[@]}"
      expect_status "$status" 10 "$args"
      grep -q -- "$line" "$work/app.$stream" || fail "'$args': no line '$line' on std$stream"
    done
    ;;
  missing_window_status_1)  # a window that no longer exists; the dialog's owner is only a wish
    write_video_design
    start_x
    start_host_window 200 150
    gone=$host_id
    host_do destroy
    for args in "/p $gone" "-p:$(printf '0x%x' "$gone")" "-window-id $gone" "env"; do
      read -ra argv <<<"$args"
      if [ "$args" = env ]; then
        XSCREENSAVER_WINDOW=$gone start_app
      else
        start_app "${argv[@]}"
      fi
      expect_status 1 10 "$args"
      grep -q "^brisolet: there is no window $(printf '0x%x' "$gone")" "$work/app.err" ||
        fail "'$args': no reason on stderr"
    done
    start_app "/c:$gone"
    dialog=$(wait_window ConfigForm)
    press "$dialog" Escape
    expect_exit_0
    ;;
  no_display)  # no X server: each row: exit status, output, a line it must hold, DISPLAY, arguments
    unset DISPLAY QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XSCREENSAVER_WINDOW
    free=$(free_display)
    rows=(
      "1|err|^brisolet: no display: set DISPLAY or WAYLAND_DISPLAY\$|-|/s"
      "1|err|^brisolet: no display: set DISPLAY or WAYLAND_DISPLAY\$|-|"
      "1|err|^brisolet: no display: set DISPLAY or WAYLAND_DISPLAY\$||-root"
      "1|err|^brisolet: cannot open the display \":$free\"\$|:$free|/s"
      "1|err|^brisolet: cannot open the display \":$free\"\$|:$free|/p 1234"
      "1|err|^brisolet: cannot open the display \":$free\"\$|-|-display :$free /c"
      "1|err|^brisolet: cannot open the display \":$free\"\$|-|--display :$free /c"
      "0|out|^Usage: brisolet|-|--help"
      "0|out|^Usage: brisolet|:$free|/?"
      "0|out|^brisolet (Brisolet Screen Saver Designer) ${BRISOLET_VERSION:?}\$|-|--version"
      "2|err|^brisolet: unknown option: --bogus|-|--bogus"
      "2|err|^brisolet: the preview (/p) needs a window id|:$free|/p"
    )
    for row in "${rows[@]}"; do
      IFS='|' read -r status stream line display args <<<"$row"
      read -ra argv <<<"$args"
      case "$display" in
        -) env -u DISPLAY "$brisolet" "${argv[@]}" >"$work/app.out" 2>"$work/app.err" & ;;
        *) DISPLAY=$display "$brisolet" "${argv[@]}" >"$work/app.out" 2>"$work/app.err" & ;;
      esac
      app_pid=$!
      pids+=("$app_pid")
      expect_status "$status" 10 "DISPLAY=$display $args"
      grep -q -- "$line" "$work/app.$stream" || fail "'$args': no line '$line' on std$stream"
      ! grep -q 'Reinstalling' "$work/app.err" || fail "'$args': the toolkit's own abort"
    done
    # In a Wayland session the toolkit tries Wayland first; when neither it nor X11 starts, a line
    # of ours that names both variables, not the toolkit's abort.
    XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=brisolet-none start_app /s
    expect_status 1 10 "a Wayland session without a Wayland server"
    grep -q '^brisolet: no display: DISPLAY is not set, and the toolkit could not start on WAYLAND_DISPLAY "brisolet-none"$' \
      "$work/app.err" || fail "no line for the Wayland session"
    ! grep -q 'Reinstalling' "$work/app.err" || fail "the toolkit's own abort in the Wayland session"
    # A platform that needs no X display is left to the toolkit.
    QT_QPA_PLATFORM=offscreen start_app /a 1
    expect_exit_0
    ! grep -q 'display' "$work/app.err" || fail "the offscreen platform was asked for a display"
    ;;
  saver_stuck_ends_within_a_second_of_sigterm | host_stuck_ends_at_the_second_sigterm)
    # The X server stops answering (stopped with SIGSTOP, as a hung server or a lost remote display
    # would): the saver's clean way out closes its windows on that server and would wait for it for
    # ever. A picture floats, so the saver is drawing when the server stops.
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Effect=1 \
      EffectSpeed=50 HstepF=3 VstepF=2
    start_x
    xvfb_pid=${pids[-1]}
    # A stopped server takes no SIGTERM: the clean-up lets it go on first.
    e2e_before_stop() { kill -CONT "$xvfb_pid" 2>/dev/null || true; }
    case "$case_name" in
      saver_*) start_app /s ;;
      host_*) start_app -root ;;
    esac
    sleep 1.5
    expect_running "the saver ended before its X server stopped"
    kill -STOP "$xvfb_pid"
    sleep 0.5
    start=$(date +%s%N)
    kill -TERM "$app_pid"
    case "$case_name" in
      saver_*) limit=1500 ;;
      host_*) sleep 0.1; kill -TERM "$app_pid"; limit=500 ;;
    esac
    expect_exit_0 5
    ms=$((($(date +%s%N) - start) / 1000000))
    echo "the stuck saver ended ${ms} ms after the first SIGTERM"
    [ "$ms" -le "$limit" ] || fail "the stuck saver took ${ms} ms to end (bound ${limit} ms)"
    ;;
  damaged_settings_*)
    write_damaged_settings
    start_x
    case "$case_name" in
      damaged_settings_saver) start_app /s ;;
      damaged_settings_preview)
        start_host_window 200 150
        start_app /p "$host_id"
        ;;
      damaged_settings_config) start_app /c ;;
      damaged_settings_none) start_app ;;
    esac
    box=$(wait_window "Brisolet Screen Saver Designer")
    grep -q 'user.reg' "$work/app.err" || fail "the error does not name the settings file"
    grep -q '\.$' "$work/app.err" || fail "the error text does not end in '.'"
    read -r count _ <<<"$(colours_of "$box")"
    [ "$count" -gt 2 ] || fail "the error box shows nothing"
    no_visible_window SaverForm
    no_visible_window ConfigForm
    expect_running "the error box went away by itself"
    press "$box" Return
    expect_exit_0
    grep -q 'this line is no value' "$settings" || fail "the damaged file was written over"
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "ok $case_name"
