#!/usr/bin/env bash
# tests/e2e/wayland_e2e.sh CASE BRISOLET: the saver on a Wayland desktop. A weston of the case's own
# (its headless back end for one output, or its X11 back end on an Xvfb of the case's own for two),
# with its desktop shell, whose panel stands on top of ordinary windows; "brisolet /s" runs on Qt's
# wayland platform, and weston's screenshooter (allowed by --debug) shows every output's pixels.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}

e2e_begin
use_config_home

# start_weston OUTPUTS WIDTH HEIGHT: a compositor with that many outputs of that size, side by side.
start_weston() {
  local outputs=$1 w=$2 h=$3 backend=(--backend=headless-backend.so)
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  if [ "$outputs" -gt 1 ]; then
    start_x
    backend=(--backend=x11-backend.so "--output-count=$outputs")
  fi
  weston "${backend[@]}" --use-pixman "--width=$w" "--height=$h" --socket=brisolet-test \
    --idle-time=0 --debug --no-config >"$work/weston.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/brisolet-test" ] && break; sleep 0.1; done
  [ -S "$XDG_RUNTIME_DIR/brisolet-test" ] || fail "weston did not start"
  export WAYLAND_DISPLAY=brisolet-test
  unset DISPLAY
  # The desktop shell draws its panel once its client has started.
  sleep 1
}

# wayland_shot: every output's pixels, side by side, into $shot.
wayland_shot() {
  rm -f "$work"/wayland-screenshot-*.png
  (cd "$work" && timeout 10 weston-screenshooter) || fail "no screenshot"
  mv "$work"/wayland-screenshot-*.png "$shot" 2>/dev/null || fail "the screenshooter wrote nothing"
}

# The pixels of $shot that are not black.
drawn() { convert "$shot" -fill white +opaque black -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:; }

# expect_picture_at X Y: the 100 x 80 bitmap stands at (X, Y) of $shot, and nothing else is drawn.
expect_picture_at() {
  convert "$shot" -crop "100x80+$1+$2" +repage "$work/seen.png" || fail "no crop"
  local differ
  differ=$({ compare -metric AE "$work/seen.png" "$work/pic.bmp" null: 2>&1 || true; } | awk '{print int($1)}')
  [ "$differ" = "0" ] || fail "$differ pixels of the picture at ($1, $2) differ from the bitmap"
  [ "$(drawn)" = "8000" ] || fail "$(drawn) pixels drawn on the outputs, expected the picture's 8000 alone"
}

start_saver() {
  QT_QPA_PLATFORM=wayland start_app /s
  sleep 2
  expect_running "the saver ended at start-up: $(tail -n 3 "$work/app.err")"
}

end_with_sigterm() {
  kill -TERM "$app_pid"
  expect_exit_0 5
}

case "$case_name" in
  saver_covers_the_output)
    # Full screen over the panel, the picture where the anchor puts it: the centre of 1024 x 768.
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Pos=3
    start_weston 1 1024 768
    start_saver
    wayland_shot
    expect_picture_at 462 344
    end_with_sigterm
    ;;
  saver_at_a_corner)
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Pos=5
    start_weston 1 800 600
    start_saver
    wayland_shot
    expect_picture_at 700 520
    end_with_sigterm
    ;;
  saver_covers_two_outputs)
    # The design on the first output, the second black, neither panel left.
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Pos=3
    start_weston 2 640 480
    start_saver
    wayland_shot
    [ "$(identify -format '%w x %h' "$shot")" = "1280 x 480" ] || fail "not two outputs side by side"
    expect_picture_at 270 200
    end_with_sigterm
    ;;
  saver_on_each_output)
    # Screens 1: the design on both outputs, at the centre of each, the second in a window of the
    # saver's own (and no cover over it).
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Pos=3
    printf '"Screens"=%s\n' "$(dword 1)" >>"$settings"
    start_weston 2 640 480
    start_saver
    wayland_shot
    [ "$(identify -format '%w x %h' "$shot")" = "1280 x 480" ] || fail "not two outputs side by side"
    expect_picture_on() {  # X Y: the bitmap at (X, Y) of $shot
      convert "$shot" -crop "100x80+$1+$2" +repage "$work/seen.png" || fail "no crop"
      local differ
      differ=$({ compare -metric AE "$work/seen.png" "$work/pic.bmp" null: 2>&1 || true; } | awk '{print int($1)}')
      [ "$differ" = "0" ] || fail "$differ pixels of the picture at ($1, $2) differ from the bitmap"
    }
    expect_picture_on 270 200
    expect_picture_on 910 200
    [ "$(drawn)" = "16000" ] || fail "$(drawn) pixels drawn on the outputs, expected the two pictures' 16000 alone"
    end_with_sigterm
    ;;
  saver_video_on_each_output)
    # Screens 1 with a video: the one player feeds a 160 x 120 panel at the centre of each output.
    ffmpeg -v error -y -f lavfi -i "color=c=red:s=160x120:r=10:d=3" -c:v mjpeg -q:v 2 "$work/red.avi" ||
      fail "no video"
    write_design VideoImage=1 FileName="$work/red.avi" Hsize=160 Vsize=120 Pos=3
    printf '"Screens"=%s\n' "$(dword 1)" >>"$settings"
    start_weston 2 640 480
    start_saver
    wayland_shot
    for at in "240 180" "399 299" "320 240" "880 180" "1039 299" "960 240"; do
      is_colour "$shot" ${at% *} ${at#* } 255 0 0 || fail "no video at (${at% *}, ${at#* }): $(pixel_of "$shot" ${at% *} ${at#* })"
    done
    [ "$(drawn)" = "38400" ] || fail "$(drawn) pixels drawn on the outputs, expected the two panels' 38400 alone"
    end_with_sigterm
    ;;
  saver_folder_on_each_output)
    # Screens 1 with a folder of one picture: the folder's picture on both outputs, at the centre
    # of each, the second in a window of the saver's own. The folder's first item comes a moment
    # after the show, from the folder show's own thread.
    mkdir "$work/shown"
    make_bitmap "$work/shown/pic.bmp"
    cp "$work/shown/pic.bmp" "$work/pic.bmp"
    write_design VideoImage=0 ImageWidth=100 ImageHeight=80 Pos=3
    printf '"Folder"="%s"\n"Screens"=%s\n' "$work/shown" "$(dword 1)" >>"$settings"
    start_weston 2 640 480
    start_saver
    for _ in $(seq 25); do
      wayland_shot
      [ "$(drawn)" = "16000" ] && break
      sleep 0.2
    done
    [ "$(identify -format '%w x %h' "$shot")" = "1280 x 480" ] || fail "not two outputs side by side"
    for at in "270 200" "910 200"; do
      convert "$shot" -crop "100x80+${at% *}+${at#* }" +repage "$work/seen.png" || fail "no crop"
      differ=$({ compare -metric AE "$work/seen.png" "$work/pic.bmp" null: 2>&1 || true; } | awk '{print int($1)}')
      [ "$differ" = "0" ] || fail "$differ pixels of the picture at (${at% *}, ${at#* }) differ from the bitmap"
    done
    [ "$(drawn)" = "16000" ] || fail "$(drawn) pixels drawn on the outputs, expected the two pictures' 16000 alone"
    end_with_sigterm
    ;;
  saver_folder_video_across_outputs)
    # Screens 2 with a folder of one video: one 160 x 120 panel at the centre of the 1280 x 480
    # that bounds both outputs, its left half on the first output and its right half in the
    # second's own window, fed by the one player.
    mkdir "$work/shown"
    ffmpeg -v error -y -f lavfi -i "color=c=red:s=160x120:r=10:d=3" -c:v mjpeg -q:v 2 "$work/shown/red.avi" ||
      fail "no video"
    write_design VideoImage=1 Hsize=160 Vsize=120 Pos=3
    printf '"Folder"="%s"\n"Screens"=%s\n' "$work/shown" "$(dword 2)" >>"$settings"
    start_weston 2 640 480
    start_saver
    for _ in $(seq 25); do
      wayland_shot
      [ "$(drawn)" = "19200" ] && break
      sleep 0.2
    done
    for at in "560 180" "639 299" "600 240" "640 180" "719 299" "680 240"; do
      is_colour "$shot" ${at% *} ${at#* } 255 0 0 || fail "no video at (${at% *}, ${at#* }): $(pixel_of "$shot" ${at% *} ${at#* })"
    done
    [ "$(drawn)" = "19200" ] || fail "$(drawn) pixels drawn on the outputs, expected the one panel's 19200 alone"
    end_with_sigterm
    ;;
  saver_across_outputs)
    # Screens 2: one design on the 1280 x 480 that bounds both outputs, its centre on their seam:
    # the left half of the picture on the first output, the right half on the second.
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Pos=3
    printf '"Screens"=%s\n' "$(dword 2)" >>"$settings"
    start_weston 2 640 480
    start_saver
    wayland_shot
    [ "$(identify -format '%w x %h' "$shot")" = "1280 x 480" ] || fail "not two outputs side by side"
    expect_picture_at 590 200
    end_with_sigterm
    ;;
  x_only_modes)
    # What needs another program's X window says so in one line and ends with status 1.
    start_weston 1 800 600
    while IFS='|' read -r label args window_env; do
      rc=0
      if [ -n "$window_env" ]; then
        XSCREENSAVER_WINDOW=$window_env QT_QPA_PLATFORM=wayland timeout 10 "$brisolet" $args \
          >"$work/x.out" 2>"$work/x.err" || rc=$?
      else
        QT_QPA_PLATFORM=wayland timeout 10 "$brisolet" $args >"$work/x.out" 2>"$work/x.err" || rc=$?
      fi
      [ "$rc" = 1 ] || fail "$label: status $rc, expected 1 ($(tail -n 2 "$work/x.err"))"
      grep -q "^brisolet: .* needs an X display; this is a Wayland session$" "$work/x.err" ||
        fail "$label: not the X display message: $(cat "$work/x.err")"
    done <<'ROWS'
preview|/p 4711|
host window|-window-id 0x1234|
root window|-root|
the host's variable||4711
ROWS
    ;;
  saver_found_by_its_socket)
    # A compositor started from a console with XWayland off: WAYLAND_DISPLAY and no DISPLAY, and
    # no QT_QPA_PLATFORM; whatever the session variables say, the saver finds Wayland by its socket.
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Pos=5
    start_weston 1 800 600
    unset QT_QPA_PLATFORM XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP
    while IFS='|' read -r label vars; do
      env $vars "$brisolet" /s >"$work/app.out" 2>"$work/app.err" &
      app_pid=$!
      pids+=("$app_pid")
      sleep 2
      expect_running "$label: the saver ended at start-up: $(tail -n 3 "$work/app.err")"
      wayland_shot
      expect_picture_at 700 520
      end_with_sigterm
    done <<ROWS
no session type|
a console session|XDG_SESSION_TYPE=tty
sway, no session type|XDG_CURRENT_DESKTOP=sway
the socket by its path|WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/brisolet-test
ROWS
    # A compositor gone, its socket left behind: nothing answers there, and the line says so,
    # naming both variables.
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$XDG_RUNTIME_DIR/stale"
    rc=0
    WAYLAND_DISPLAY=stale timeout 10 "$brisolet" /s >"$work/app.out" 2>"$work/app.err" || rc=$?
    [ "$rc" = 1 ] || fail "a stale socket: status $rc, expected 1"
    grep -q '^brisolet: no display: DISPLAY is not set, and no compositor answers on WAYLAND_DISPLAY "stale"$' \
      "$work/app.err" || fail "a stale socket: not the line: $(cat "$work/app.err")"
    # An explicit platform still wins.
    rc=0
    QT_QPA_PLATFORM=xcb timeout 10 "$brisolet" /s >"$work/app.out" 2>"$work/app.err" || rc=$?
    [ "$rc" = 1 ] || fail "QT_QPA_PLATFORM=xcb: status $rc, expected 1"
    grep -q '^brisolet: no display: set DISPLAY (X11 is the only platform asked for)$' "$work/app.err" ||
      fail "QT_QPA_PLATFORM=xcb: not the line: $(cat "$work/app.err")"
    ;;
  designer_with_an_owner)
    # "/c:ID" names an X window as the dialog's owner: the dialog opens without one.
    start_weston 1 800 600
    # The dialog's frame is drawn through EGL, whose driver Mesa unloads at exit; under
    # LeakSanitizer what the driver keeps then has no library left to be suppressed by, so the
    # sanitizer run shows the dialog without its frame.
    if [ -n "${ASAN_OPTIONS:-}" ]; then export QT_WAYLAND_DISABLE_WINDOWDECORATION=1; fi
    QT_QPA_PLATFORM=wayland start_app /c:4711
    sleep 2
    expect_running "the designer did not stay open"
    grep -q "^brisolet: an owner window (/c:ID) needs an X display; the designer opens without one$" \
      "$work/app.err" || fail "not the owner message: $(cat "$work/app.err")"
    wayland_shot
    [ "$(drawn)" -gt 100000 ] || fail "no dialog on the screen ($(drawn) pixels drawn)"
    end_with_sigterm
    ;;
  *)
    fail "no such case"
    ;;
esac
