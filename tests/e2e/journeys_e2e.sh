#!/usr/bin/env bash
# tests/e2e/journeys_e2e.sh CASE BRISOLET: what a user does from the first start to the running
# saver, end to end. The built program runs under an Xvfb of its own with an empty settings folder;
# xdotool clicks the dialog's controls at their places and types into the real file dialogs; the
# settings file, the design file and screenshots (read pixel by pixel) tell what happened.
#   first_run_image_floats      the designer opens on Information with the banner running in its
#                               monitor; a bitmap chosen on the Image page, "Image" selected,
#                               "Flooting Logo" picked, OK; the saver shows that picture moving on
#                               black; a key ends it.
#   first_run_video_loops       the same with a video: it plays, looping, in the Video page's
#                               preview, and then full screen, moving; a key ends it.
#   design_file_round_trip      a design saved to a ".bri" file, everything changed, the file loaded
#                               back, OK: the saver shows the loaded design.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}

e2e_begin --keep-env

# --- X server ------------------------------------------------------------------------------------
screen_w=1024
screen_h=768

# --- settings and fixtures -----------------------------------------------------------------------
use_config_home --runtime --no-folder
tab_pause=0.2  # click_tab lets the page settle a moment longer

expect_text() {
  grep -qxF "\"$1\"=\"$2\"" "$settings" || fail "the settings hold $(grep "^\"$1\"=" "$settings" || echo nothing), expected \"$2\""
}

# --- the program ---------------------------------------------------------------------------------

# No error box came, and the program said nothing on stderr that the error box says.
expect_no_error() {
  [ -z "$(visible "Brisolet Screen Saver Designer")" ] || fail "an error box is showing: $(grep '^brisolet:' "$work/app.err")"
  ! grep -q '^brisolet:' "$work/app.err" || fail "the program reported: $(grep '^brisolet:' "$work/app.err")"
}

# --- the dialog's places: the form description's positions; a page's client area starts at (6, 24)
# Each control by its place in the form description, clicked a little inside its top-left corner
# (a radio button on its circle).
press_choose_video() { click_on_page $((56 + 76)) $((320 + 12)); }                 # BtnChooseVid
press_choose_image() { click_on_page $((56 + 76)) $((320 + 12)); }                 # BtnChooseImage
press_size_160() { click_on_page $((16 + 24 + 24)) $((176 + 16 + 12)); }           # Btn160
press_top_left() { click_on_page $((16 + 8 + 24)) $((256 + 16 + 8)); }            # BtnTopLeft
select_video() { click_on_page $((16 + 24 + 6)) $((232 + 16 + 8)); }              # RbtVideo
select_image() { click_on_page $((16 + 24 + 6)) $((232 + 40 + 8)); }              # RbtImage
pick_flooting() { click_on_page $((16 + 8 + 6)) $((184 + 40 + 8)); }              # BtnFlootingLogo
pick_circle() { click_on_page $((16 + 8 + 6)) $((184 + 72 + 8)); }                # BtnCircleLogo
press_load() { click_on_page $((8 + 37)) $((328 + 12)); }                         # BtnLoad
press_save() { click_on_page $((96 + 37)) $((328 + 12)); }                        # BtnSave
press_ok() { click_at $((210 + 37)) $((396 + 11)); }                               # BtnOk

# Types a full path into the file dialog titled $1, which has the keyboard focus, and accepts it.
type_into_file_dialog() {
  local chooser
  chooser=$(wait_window "$1")
  sleep 0.5
  timeout 3 xdotool windowfocus --sync "$chooser" 2>/dev/null || true
  xdotool type --delay 15 "$2"
  xdotool key Return
  wait_gone "$1"
  sleep 0.3
}

# --- pictures ------------------------------------------------------------------------------------
shot() {  # a screenshot of window $1 ("root": the screen) into $2
  import -window "$1" "$2" 2>/dev/null || fail "no screenshot of $1"
}
colour_name() {  # PICTURE X Y: red, green, blue, yellow, black or other (lossy video allowed for)
  local r g b
  read -r r g b <<<"$(pixel_of "$1" "$2" "$3")"
  if [ "$r" -gt 190 ] && [ "$g" -lt 70 ] && [ "$b" -lt 70 ]; then echo red
  elif [ "$g" -gt 190 ] && [ "$r" -lt 70 ] && [ "$b" -lt 70 ]; then echo green
  elif [ "$b" -gt 190 ] && [ "$r" -lt 70 ] && [ "$g" -lt 70 ]; then echo blue
  elif [ "$r" -gt 190 ] && [ "$g" -gt 190 ] && [ "$b" -lt 70 ]; then echo yellow
  elif [ "$r" -lt 20 ] && [ "$g" -lt 20 ] && [ "$b" -lt 20 ]; then echo black
  else echo "other($r,$g,$b)"
  fi
}
drawn_box() { convert "$1" -format '%@' info: 2>/dev/null; }  # what is not black, as WxH+X+Y
drawn_pixels() {
  convert "$1" -fill white +opaque black -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:
}
# Pixels that differ between two pictures within WxH+X+Y.
changed_pixels() {
  convert "$1" -crop "$3" +repage "$work/crop1.png" && convert "$2" -crop "$3" +repage "$work/crop2.png" ||
    fail "no crop $3"
  { compare -metric AE "$work/crop1.png" "$work/crop2.png" null: 2>&1 || true; } | awk '{print int($1)}'
}

# Expects the saver's screen to show the 100 x 80 picture of quadrants $1 $2 / $3 $4 on black, and
# prints its place as "X Y".
picture_on_black() {
  local picture=$1 box w h x y
  box=$(drawn_box "$picture")
  IFS='x+' read -r w h x y <<<"$box"
  [ "$w $h" = "100 80" ] || fail "the screen shows something of $box, not the 100 x 80 picture"
  [ "$(drawn_pixels "$picture")" = 8000 ] || fail "$(drawn_pixels "$picture") pixels drawn, not only the picture"
  local got
  got="$(colour_name "$picture" $((x + 25)) $((y + 20))) $(colour_name "$picture" $((x + 75)) $((y + 20)))"
  got="$got $(colour_name "$picture" $((x + 25)) $((y + 60))) $(colour_name "$picture" $((x + 75)) $((y + 60)))"
  [ "$got" = "$2 $3 $4 $5" ] || fail "the picture at $x,$y shows $got, expected $2 $3 $4 $5"
  echo "$x $y"
}

# Runs the saver and expects the picture of colours $1..$4 moving diagonally on black; a key ends it.
saver_shows_picture_moving() {
  start_app /s
  local saver
  saver=$(wait_window SaverForm)
  sleep 1
  shot root "$work/saver1.png"
  local at1 at2
  at1=$(picture_on_black "$work/saver1.png" "$@")
  sleep 1.5
  shot root "$work/saver2.png"
  at2=$(picture_on_black "$work/saver2.png" "$@")
  local x1 y1 x2 y2
  read -r x1 y1 <<<"$at1"
  read -r x2 y2 <<<"$at2"
  echo "the picture moved from ($x1, $y1) to ($x2, $y2)"
  local dx=$((x2 - x1)) dy=$((y2 - y1))
  # One pixel a tick each way, ten ticks a second: a diagonal step of about 15 pixels.
  [ "${dx#-}" -ge 5 ] && [ "${dx#-}" = "${dy#-}" ] || fail "the picture moved by ($dx, $dy)"
  expect_no_error
  timeout 3 xdotool windowfocus --sync "$saver" 2>/dev/null || true
  xdotool key a
  expect_exit_0
}

# The colour in the middle of the video panel on the screen (or in the dialog) over time: waits for
# red, blue and red again, the video played to its end and again from its start.
expect_loop() {  # WINDOW X Y LIMIT_SECONDS (X, Y empty: the middle of whatever is drawn)
  local seen="" start c x y box w h bx by
  start=$(date +%s)
  while :; do
    shot "$1" "$work/loop.png"
    x=$2 y=$3
    if [ -z "$x" ]; then
      box=$(drawn_box "$work/loop.png")
      IFS='x+' read -r w h bx by <<<"$box"
      x=$((bx + w / 2)) y=$((by + h / 2))
    fi
    c=$(colour_name "$work/loop.png" "$x" "$y")
    case "$c" in red | blue) [ "${seen##* }" = "$c" ] || seen="$seen $c" ;; esac
    [[ "$seen" == *"red blue red"* ]] && { echo "the video showed:$seen"; return 0; }
    [ $(($(date +%s) - start)) -lt "$4" ] || fail "after $4 s the video showed:$seen"
    sleep 0.1
  done
}

open_designer() {
  start_app /c
  dialog=$(wait_window ConfigForm)
  sleep 1
}

# --- the cases -----------------------------------------------------------------------------------
case "$case_name" in
  first_run_image_floats)
    make_bitmap "$work/four.bmp" '#ff0000' '#00ff00' '#0000ff' '#ffff00'
    start_x --retry
    open_designer
    [ ! -e "$settings" ] || fail "a settings file exists before the first OK"
    # It opens on Information, whose monitor shows the banner moving.
    monitor=184x170+$((page_x + 16 + 72))+$((page_y + 16 + 32))
    shot "$dialog" "$work/info1.png"
    sleep 1
    shot "$dialog" "$work/info2.png"
    moved=$(changed_pixels "$work/info1.png" "$work/info2.png" "$monitor")
    echo "the monitor picture changed in $moved pixels within a second"
    [ "$moved" -gt 200 ] || fail "the banner in the monitor does not move ($moved pixels changed)"
    click_tab Information
    shot "$dialog" "$work/info3.png"
    panel=273x89+$((page_x + 16 + 24))+$((page_y + 16 + 216))
    [ "$(changed_pixels "$work/info1.png" "$work/info3.png" "$panel")" = 0 ] ||
      fail "the dialog did not open on the Information page"

    click_tab Image
    press_choose_image
    type_into_file_dialog Open "$work/four.bmp"
    select_image
    click_tab Effects
    pick_flooting
    sleep 0.5
    expect_no_error
    press_ok
    expect_exit_0
    expect_text ImageFile "$work/four.bmp"
    expect_dword VideoImage 0
    expect_dword Effect 1
    expect_dword ImageWidth 100
    expect_dword ImageHeight 80
    saver_shows_picture_moving red green blue yellow
    ;;

  first_run_video_loops)
    make_video "$work/clip.avi"
    start_x --retry
    open_designer
    click_tab Video
    press_choose_video
    type_into_file_dialog Open "$work/clip.avi"
    # The 320 x 240 video in the 214 x 160 preview panel at (72, 8): its middle is the panel's.
    expect_loop "$dialog" $((page_x + 72 + 107)) $((page_y + 8 + 80)) 15
    click_tab Effects
    pick_flooting
    sleep 0.5
    expect_no_error
    press_ok
    expect_exit_0
    expect_text FileName "$work/clip.avi"
    expect_dword VideoImage 1
    expect_dword Effect 1
    expect_dword Hsize 320
    expect_dword Vsize 240

    start_app /s
    saver=$(wait_window SaverForm)
    sleep 1
    # Full screen: a 320 x 240 panel, moving, playing the video again and again.
    expect_loop root "" "" 15
    shot root "$work/video1.png"
    box1=$(drawn_box "$work/video1.png")
    sleep 1
    shot root "$work/video2.png"
    box2=$(drawn_box "$work/video2.png")
    echo "the video panel: $box1, then $box2"
    [ "${box1%%+*}" = 320x240 ] && [ "${box2%%+*}" = 320x240 ] || fail "the video covers $box1, then $box2"
    [ "$box1" != "$box2" ] || fail "the video panel does not move"
    expect_no_error
    timeout 3 xdotool windowfocus --sync "$saver" 2>/dev/null || true
    xdotool key a
    expect_exit_0
    ;;

  design_file_round_trip)
    make_bitmap "$work/mine.bmp" '#ff0000' '#00ff00' '#0000ff' '#ffff00'
    make_bitmap "$work/other.bmp" '#00ff00' '#00ff00' '#00ff00' '#00ff00'
    make_video "$work/clip.avi"
    start_x --retry
    open_designer
    # The design: the bitmap, floating.
    click_tab Image
    press_choose_image
    type_into_file_dialog Open "$work/mine.bmp"
    select_image
    click_tab Effects
    pick_flooting
    click_tab File
    press_save
    type_into_file_dialog "Save As" "$work/mine.bri"
    for _ in $(seq 50); do [ -s "$work/mine.bri" ] && break; sleep 0.1; done
    printf 'Quorvel Brisolet ScreenSaver File\r\n\r\n240\r\n320\r\n3\r\n1\r\n100\r\n1\r\n1\r\n1\r\n50\r\n50\r\nfalse\r\nfalse\r\nfalse\r\n%s\r\n100\r\n80\r\n' \
      "$work/mine.bmp" >"$work/expected.bri"
    cmp -s "$work/expected.bri" "$work/mine.bri" || fail "the design file holds: $(od -c "$work/mine.bri" | head -20)"

    # Everything changed: a video at 160 x 120 in the top-left corner, circling, another picture.
    click_tab Video
    press_choose_video
    type_into_file_dialog Open "$work/clip.avi"
    press_size_160
    press_top_left
    click_tab Image
    press_choose_image
    type_into_file_dialog Open "$work/other.bmp"
    select_video
    click_tab Effects
    pick_circle
    expect_no_error

    # Loaded back, and stored with OK.
    click_tab File
    press_load
    type_into_file_dialog Open "$work/mine.bri"
    sleep 0.5
    [ -z "$(visible Allert)" ] || fail "the design file was refused"
    expect_no_error
    press_ok
    expect_exit_0
    expect_text FileName ""
    expect_text ImageFile "$work/mine.bmp"
    expect_dword VideoImage 0
    expect_dword Effect 1
    expect_dword Hsize 320
    expect_dword Vsize 240
    expect_dword Pos 3
    expect_dword ImageWidth 100
    expect_dword ImageHeight 80
    saver_shows_picture_moving red green blue yellow
    ;;

  *) fail "no such case" ;;
esac
echo "PASS ($case_name)"
