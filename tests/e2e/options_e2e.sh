#!/usr/bin/env bash
# tests/e2e/options_e2e.sh CASE BRISOLET: the saver's own options under an Xvfb of the case's own:
# --design FILE.bri shows a saved design instead of the stored one and stores nothing, --fps shows
# the frames drawn a second in the bottom-left corner.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}

e2e_begin
use_config_home
screen_w=800
screen_h=600

# design_file FILE KEY=VALUE...: a design file of the designer's defaults with those values changed.
design_file() {
  local file=$1
  shift
  declare -A v=(
    [FileName]="" [Vsize]=240 [Hsize]=320 [Pos]=3 [Effect]=0 [EffectSpeed]=100 [HstepF]=1 [VstepF]=1
    [CircleCenterNo]=1 [DiaMeter]=50 [DiaMeter1]=50 [CircleCenterEnabled]=false [ElipseEnabled]=false
    [VideoImage]=true [ImageFile]="" [ImageWidth]=0 [ImageHeight]=0
  )
  local kv name
  for kv in "$@"; do v[${kv%%=*}]=${kv#*=}; done
  {
    printf 'Quorvel Brisolet ScreenSaver File\r\n'
    for name in FileName Vsize Hsize Pos Effect EffectSpeed HstepF VstepF CircleCenterNo DiaMeter \
      DiaMeter1 CircleCenterEnabled ElipseEnabled VideoImage ImageFile ImageWidth ImageHeight; do
      printf '%s\r\n' "${v[$name]}"
    done
  } >"$file"
}

# The pixels of $shot within GEOMETRY that are not black.
drawn_in() {
  convert "$shot" -crop "$1" +repage -fill white +opaque black -colorspace gray \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

case "$case_name" in
  design_file_on_root)
    # Stored: the picture at the top-left corner; saved in the file: at the bottom-right one.
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Pos=1
    cp "$settings" "$work/stored.reg"
    design_file "$work/saved.bri" VideoImage=false ImageFile="$work/pic.bmp" ImageWidth=100 \
      ImageHeight=80 Pos=5
    start_x
    start_app --root --design "$work/saved.bri"
    sleep 2
    expect_running "the saver ended: $(tail -n 2 "$work/app.err")"
    take_shot
    expect_pixel 710 530 255 0 0
    expect_pixel 790 590 255 255 0
    [ "$(drawn_in 100x80+0+0)" = 0 ] || fail "the stored design's picture is shown"
    [ "$(drawn_in 800x600+0+0)" = 8000 ] || fail "more than the saved design's picture is drawn"
    kill -TERM "$app_pid"
    expect_exit_0 5
    cmp -s "$settings" "$work/stored.reg" || fail "the stored design changed"
    ;;
  design_file_unusable)
    # A file that cannot be shown ends the program with its reason, status 1; nothing is drawn.
    start_x
    printf 'not a design\r\n' >"$work/foreign.bri"
    while IFS='|' read -r label file message; do
      rc=0
      timeout 10 "$brisolet" --root --design "$file" >"$work/x.out" 2>"$work/x.err" || rc=$?
      [ "$rc" = 1 ] || fail "$label: status $rc, expected 1"
      grep -qF "$message" "$work/x.err" || fail "$label: not '$message': $(cat "$work/x.err")"
    done <<ROWS
missing|$work/gone.bri|brisolet: Cannot open file $work/gone.bri
foreign|$work/foreign.bri|brisolet: $work/foreign.bri is not a design file
ROWS
    ;;
  fps)
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Pos=3 \
      Effect=1 EffectSpeed=50 HstepF=3 VstepF=2
    start_x
    xdotool mousemove 400 300
    start_app /s --fps
    saver=$(wait_window SaverForm)
    sleep 2.5
    take_shot
    # White text on black in the bottom-left corner; the figure itself is about 20 (a tick each
    # 50 ms), read back from the program's own window of it.
    [ "$(drawn_in 120x40+0+560)" -gt 20 ] || fail "no figure in the bottom-left corner"
    [ "$(drawn_in 200x100+600+0)" = 0 ] || fail "something drawn in the top-right corner"
    timeout 3 xdotool windowfocus --sync "$saver" 2>/dev/null || true
    xdotool key a
    expect_exit_0 5
    ;;
  *)
    fail "no such case"
    ;;
esac
