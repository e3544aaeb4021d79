#!/usr/bin/env bash
# tests/e2e/screens_e2e.sh CASE BRISOLET MONITORS: one end-to-end case of the design's Screens and
# Fit in the saver. Each case runs the built program as "/s" under an Xvfb of its own with a white
# root window (what nothing covers shows white). The two-monitor cases cut one wide X screen into
# two RandR monitors of different sizes with MONITORS (tests/e2e/DisplaysMonitors.cpp): the primary
# "left" 1920 x 1080 at (0, 0) and "right" 1280 x 1024 at (1920, 0), so that 1280 x 56 below the
# right one lies on no monitor. The fit cases run on one screen of the case's shape. Every check
# reads a screenshot pixel by pixel; the designer's case refreshes the README's picture of its Fit page
# on the two monitors in DOCS.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}
monitors=${3:?monitors}
# Where the Fit page's picture on two monitors goes (the README's pictures); none: not kept.
docs=${4:-}

e2e_before_stop() { exec 8>&- 2>/dev/null || true; }
e2e_begin --keep-copy

# --- X server and monitors -------------------------------------------------------------------------
start_monitors() {
  mkfifo "$work/monitors.in"
  "$monitors" <"$work/monitors.in" >"$work/monitors.out" 2>"$work/monitors.err" &
  pids+=($!)
  exec 8>"$work/monitors.in"
  for _ in $(seq 100); do grep -q ready "$work/monitors.out" 2>/dev/null && return; sleep 0.05; done
  fail "the monitor helper did not start"
}
monitors_do() {
  local before
  before=$(wc -l <"$work/monitors.out")
  echo "$*" >&8
  for _ in $(seq 100); do
    if [ "$(wc -l <"$work/monitors.out")" -gt "$before" ]; then
      [ "$(tail -n 1 "$work/monitors.out")" = ok ] || fail "monitors: '$*' gave $(tail -n 1 "$work/monitors.out")"
      return
    fi
    sleep 0.05
  done
  fail "the monitor helper did not answer '$*'"
}
start_two_monitors() {
  start_x --white-root -screen 0 3200x1080x24
  start_monitors
  monitors_do monitor left 1920 1080 0 0 primary output
  monitors_do monitor right 1280 1024 1920 0
}

# --- settings and fixtures -------------------------------------------------------------------------
use_config_home

# The new values, after the seventeen in the settings file: Screens=N Fit=N.
add_values() {
  local kv
  for kv in "$@"; do printf '"%s"=%s\n' "${kv%%=*}" "$(dword "${kv#*=}")" >>"$settings"; done
}
# A W x H bitmap in four quadrants (red, green / blue, yellow), split at half its width and height.
make_quadrants() {  # FILE W H
  convert -size "$2x$3" xc:black \
    -fill '#ff0000' -draw "rectangle 0,0 $(($2 / 2 - 1)),$(($3 / 2 - 1))" \
    -fill '#00ff00' -draw "rectangle $(($2 / 2)),0 $(($2 - 1)),$(($3 / 2 - 1))" \
    -fill '#0000ff' -draw "rectangle 0,$(($3 / 2)) $(($2 / 2 - 1)),$(($3 - 1))" \
    -fill '#ffff00' -draw "rectangle $(($2 / 2)),$(($3 / 2)) $(($2 - 1)),$(($3 - 1))" \
    -type TrueColor "BMP3:$1" || fail "no bitmap"
}
# A W x H video of the same quadrants, ten frames a second for two seconds (MJPEG, quality 2).
make_quadrant_video() {  # FILE W H
  local hw=$(($2 / 2)) hh=$(($3 / 2))
  ffmpeg -v error -y -f lavfi -i "color=c=red:s=$2x$3:r=10:d=2" \
    -vf "drawbox=x=$hw:y=0:w=$hw:h=$hh:color=lime:t=fill,drawbox=x=0:y=$hh:w=$hw:h=$hh:color=blue:t=fill,drawbox=x=$hw:y=$hh:w=$hw:h=$hh:color=yellow:t=fill" \
    -c:v mjpeg -q:v 2 "$1" >"$work/ffmpeg.out" 2>&1 || fail "no video"
}

start_saver() {
  xdotool mousemove 5 5
  start_app /s
  saver=$(wait_window SaverForm)
  sleep 0.3
}
end_with_key() {
  timeout 3 xdotool windowfocus --sync "$saver" 2>/dev/null || true
  xdotool key a
  expect_exit_0 5
}

# --- the screen ------------------------------------------------------------------------------------
# The bounding box, as WxH+X+Y, of what is neither black nor white within the crop WxH+X+Y.
drawn_box() {
  convert "$shot" -crop "$1" +repage -fill black -opaque white -format '%@' info: 2>/dev/null
}
# How many pixels of the crop are not exactly the colour $2.
pixels_not() {
  convert "$shot" -crop "$1" +repage -fill white +opaque "$2" -fill black -opaque "$2" \
    -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info: | awk '{printf "%d", $1}'
}
expect_all() {  # CROP COLOUR WHAT
  local n
  n=$(pixels_not "$1" "$2")
  [ "$n" = 0 ] || fail "$3: $n pixels of $1 are not $2"
}
# Waits until the crop WxH+X+Y has its drawn box as $2 (a video's first frame takes a moment).
wait_box() {  # CROP BOX
  for _ in $(seq 60); do
    take_shot
    [ "$(drawn_box "$1")" = "$2" ] && return
    kill -0 "$app_pid" 2>/dev/null || fail "brisolet ended while waiting for $2 in $1"
    sleep 0.1
  done
  fail "what is drawn in $1 covers $(drawn_box "$1"), expected $2"
}
# Waits until every pixel of the crop is the colour $2 (a window that shrank takes a moment).
wait_all() {  # CROP COLOUR WHAT
  for _ in $(seq 60); do
    take_shot
    [ "$(pixels_not "$1" "$2")" = 0 ] && return
    kill -0 "$app_pid" 2>/dev/null || fail "brisolet ended while waiting for $3"
    sleep 0.1
  done
  fail "$3: $(pixels_not "$1" "$2") pixels of $1 are not $2"
}
# The quadrant picture stretched into W x H at (X, Y): its four quadrants' colours at their
# corners and beside the splits, exactly for a bitmap ("exact") or near them for a video.
expect_quadrants() {  # X Y W H exact|near [TOP_SPLIT_Y]
  local x=$1 y=$2 w=$3 h=$4 how=$5
  local sx=$((x + w / 2)) sy=$((y + ${6:-$((h / 2))}))
  local inset=1
  [ "$how" = near ] && inset=8
  check_colour $((x + inset)) $((y + inset)) 255 0 0 "$how"
  check_colour $((sx - inset)) $((sy - inset)) 255 0 0 "$how"
  check_colour $((sx + inset - 1)) $((y + inset)) 0 255 0 "$how"
  check_colour $((x + w - inset)) $((sy - inset)) 0 255 0 "$how"
  check_colour $((x + inset)) $((sy + inset - 1)) 0 0 255 "$how"
  check_colour $((sx - inset)) $((y + h - inset)) 0 0 255 "$how"
  check_colour $((sx + inset - 1)) $((sy + inset - 1)) 255 255 0 "$how"
  check_colour $((x + w - inset)) $((y + h - inset)) 255 255 0 "$how"
}
check_colour() {  # X Y R G B exact|near
  if [ "$6" = exact ]; then
    expect_pixel "$1" "$2" "$3" "$4" "$5"
  else
    is_colour "$shot" "$1" "$2" "$3" "$4" "$5" || fail "pixel at ($1, $2) is ($(pixel_of "$shot" "$1" "$2")), expected near ($3 $4 $5)"
  fi
}
# Only the picture of W x H at (X, Y) and black in the crop: every other pixel is black.
expect_only() {  # CROP X Y W H
  local n
  n=$(convert "$shot" -crop "$1" +repage -fill black -opaque white -fill white +opaque black \
    -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info: | awk '{printf "%d", $1}')
  [ "$n" = $(($4 * $5)) ] || fail "$n pixels not black in $1, expected the $4 x $5 picture alone"
  IFS=+x read -r _ _ cx cy <<<"$1"
  [ "$(drawn_box "$1")" = "$4x$5+$(($2 - cx))+$(($3 - cy))" ] || fail "the picture covers $(drawn_box "$1") of $1"
}

# fit_shows FIT SCREEN BOX exact|near [BAR...]: the design in fit_design (write_design's words) with
# Fit=FIT shows the picture's quadrants in BOX (WxH+X+Y) of the screen SCREEN (a crop); a bitmap
# (exact) that does not fill the screen with nothing else but black on it, and each BAR (a crop)
# all black. Then a key ends the saver.
fit_design=()
fit_shows() {
  local fit=$1 screen=$2 box=$3 how=$4 w h x y bar
  shift 4
  IFS=x+ read -r w h x y <<<"$box"
  write_design "${fit_design[@]}"
  add_values Fit="$fit"
  start_saver
  wait_box "$screen" "$box"
  if [ "$how" = exact ] && [ "$box" != "$screen" ]; then expect_only "$screen" "$x" "$y" "$w" "$h"; fi
  for bar in "$@"; do expect_all "$bar" black "the bar at $bar"; done
  expect_quadrants "$x" "$y" "$w" "$h" "$how"
  end_with_key
}

# --- the cases -------------------------------------------------------------------------------------
case "$case_name" in
  screens0_design_on_primary)
    # As on one 1920 x 1080 monitor; the other black.
    start_two_monitors
    make_quadrants "$work/pic.bmp" 100 80
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos=5
    start_saver
    wait_box 1920x1080+0+0 200x160+1720+920
    expect_only 1920x1080+0+0 1720 920 200 160
    expect_quadrants 1720 920 200 160 exact
    expect_all 1280x1024+1920+0 black "the second monitor"
    expect_all 1280x56+1920+1024 white "below the second monitor"
    end_with_key
    ;;

  screens1_bitmap_on_each)
    # The bottom-right anchor of each monitor: (1720, 920) on the left, (1080, 864) of the right.
    start_two_monitors
    make_quadrants "$work/pic.bmp" 100 80
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos=5
    add_values Screens=1
    start_saver
    wait_box 1280x1024+1920+0 200x160+1080+864
    expect_only 1920x1080+0+0 1720 920 200 160
    expect_quadrants 1720 920 200 160 exact
    expect_only 1280x1024+1920+0 3000 864 200 160
    expect_quadrants 3000 864 200 160 exact
    expect_all 1280x56+1920+1024 black "what lies on no monitor (the saver's window spans it)"
    end_with_key
    ;;

  screens1_follows_monitors)
    # Monitors unplugged, plugged in and changed while the saver runs: each design at the
    # bottom-right anchor of its monitor as it is now, and nothing of the saver where none is.
    start_two_monitors
    make_quadrants "$work/pic.bmp" 100 80
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos=5
    add_values Screens=1
    start_saver
    wait_box 1280x1024+1920+0 200x160+1080+864
    monitors_do delete right
    wait_all 1280x1080+1920+0 white "where the right monitor was (the saver's window spans it no more)"
    wait_box 1920x1080+0+0 200x160+1720+920
    expect_only 1920x1080+0+0 1720 920 200 160
    expect_quadrants 1720 920 200 160 exact
    monitors_do monitor right 1280 1024 1920 0
    wait_box 1280x1024+1920+0 200x160+1080+864
    expect_quadrants 3000 864 200 160 exact
    expect_only 1920x1080+0+0 1720 920 200 160
    expect_all 1280x56+1920+1024 black "what lies on no monitor (the saver's window spans it again)"
    # A smaller monitor in its place, 1024 x 768: its design at (824, 608) of it, past it the root.
    monitors_do delete right
    wait_all 1280x1080+1920+0 white "where the right monitor was"
    monitors_do monitor right 1024 768 1920 0
    wait_box 1024x1080+1920+0 200x160+824+608
    expect_quadrants 2744 608 200 160 exact
    expect_only 1920x1080+0+0 1720 920 200 160
    expect_all 256x1080+2944+0 white "beyond the monitors"
    end_with_key
    ;;

  screens1_video_follows_monitors)
    # A video on every monitor: a monitor plugged in gets its panel fed by the one player.
    start_two_monitors
    monitors_do delete right
    make_quadrant_video "$work/clip.avi" 320 240
    write_design VideoImage=1 FileName="$work/clip.avi" Hsize=320 Vsize=240 Pos=3
    add_values Screens=1
    start_saver
    wait_box 1920x1080+0+0 320x240+800+420
    monitors_do monitor right 1280 1024 1920 0
    wait_box 1280x1024+1920+0 320x240+480+392
    expect_quadrants 2400 392 320 240 near
    expect_quadrants 800 420 320 240 near
    end_with_key
    ;;

  fit_page_two_monitors)
    # The designer's Fit page on the two monitors: a 100 x 50 green picture chosen on the Image
    # page, Image selected, "Every monitor" and "Fit, keeping its shape". The page's picture (321 x
    # 89 at (16, 8) of the page, above the folder's controls) draws the 3200 x 1080 they span at
    # 0.0713 of their size: the left monitor 137 x 77 at (46, 6) of it, the right 91 x 73 at (183,
    # 6). The 2:1 picture fits each with black bars above and below: 1920 x 960 from the left one's
    # top 60 (rows 10 to 78 of the picture), 1280 x 640 from the right one's top 192 (rows 20 to
    # 64). The shot is the README's picture of the page (docs/designer-fit-two.png).
    start_two_monitors
    convert -size 100x50 xc:'#00ff00' "BMP3:$work/green.bmp" || fail "convert"
    tab_x[Fit]=338
    start_app /c
    dialog=$(wait_window ConfigForm)
    sleep 1
    click_tab Image
    click_on_page $((56 + 76)) $((320 + 12))  # BtnChooseImage
    choose_file "$work/green.bmp"
    click_on_page $((16 + 24 + 7)) $((232 + 40 + 8))  # RbtImage
    click_tab Fit
    click_on_page $((16 + 176 + 7)) $((100 + 16 + 8))  # RbtEvery
    click_on_page $((16 + 176 + 7)) $((164 + 16 + 8))  # RbtFitWhole
    page_shot() { import -window "$dialog" "$1" 2>/dev/null || fail "no screenshot of the dialog"; }
    for _ in $(seq 50); do
      page_shot "$work/fit.png"
      is_colour "$work/fit.png" $((page_x + 16 + 228)) $((page_y + 8 + 42)) 0 255 0 && break
      sleep 0.2
    done
    [ "$(identify -format '%w x %h' "$work/fit.png")" = "373 x 440" ] || fail "the Fit screenshot is not the dialog's size"
    # Green inside each monitor's fitted picture, near its edges and at its centre; black in the bars.
    while read -r what x y r g b; do
      is_colour "$work/fit.png" $((page_x + 16 + x)) $((page_y + 8 + y)) "$r" "$g" "$b" ||
        fail "$what at picture pixel ($x, $y) is ($(pixel_of "$work/fit.png" $((page_x + 16 + x)) $((page_y + 8 + y)))), expected ($r $g $b)"
    done <<'ROWS'
left_centre 114 44 0 255 0
left_near_left_edge 49 44 0 255 0
left_near_right_edge 179 44 0 255 0
left_bar_above 114 8 0 0 0
left_bar_below 114 80 0 0 0
right_centre 228 42 0 255 0
right_near_left_edge 186 42 0 255 0
right_near_right_edge 270 42 0 255 0
right_bar_above 228 12 0 0 0
right_bar_below 228 72 0 0 0
ROWS
    if [ -n "$docs" ]; then
      mkdir -p "$docs"
      if [ -e "$docs/designer-fit-two.png" ]; then
        d=$(compare -metric AE "$work/fit.png" "$docs/designer-fit-two.png" null: 2>&1 || true)
        [ "${d%% *}" = "0" ] || cp "$work/fit.png" "$docs/designer-fit-two.png"
      else
        cp "$work/fit.png" "$docs/designer-fit-two.png"
      fi
    fi
    click_at $((294 + 37)) $((396 + 11))  # BtnCancel
    expect_exit_0
    ;;

  screens1_video_on_each)
    # One player: the 320 x 240 video at the centre of each monitor.
    start_two_monitors
    make_quadrant_video "$work/clip.avi" 320 240
    write_design VideoImage=1 FileName="$work/clip.avi" Hsize=320 Vsize=240 Pos=3
    add_values Screens=1
    start_saver
    wait_box 1280x1024+1920+0 320x240+480+392
    wait_box 1920x1080+0+0 320x240+800+420
    expect_quadrants 800 420 320 240 near
    expect_quadrants 2400 392 320 240 near
    end_with_key
    ;;

  screens1_bitmap_under_root)
    # As a hack on the host's root window, which spans both monitors: the same pictures as "/s".
    start_two_monitors
    make_quadrants "$work/pic.bmp" 100 80
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos=5
    add_values Screens=1
    start_app -root
    saver=$(wait_window SaverForm)
    read -r x y w h <<<"$(geometry_of "$saver")"
    [ "$x $y $w $h" = "0 0 3200 1080" ] || fail "saver at $x,$y ${w}x$h"
    wait_box 1280x1024+1920+0 200x160+1080+864
    expect_only 1920x1080+0+0 1720 920 200 160
    expect_quadrants 1720 920 200 160 exact
    expect_only 1280x1024+1920+0 3000 864 200 160
    expect_quadrants 3000 864 200 160 exact
    kill -TERM "$app_pid"
    expect_exit_0 2
    ;;

  screens2_one_design_across)
    # The bounding rectangle is 3200 x 1080: the 800 x 160 picture at its centre, (1200, 460),
    # reaches over the split between the monitors at x = 1920.
    start_two_monitors
    make_quadrants "$work/pic.bmp" 100 80
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=800 ImageHeight=160 Pos=3
    add_values Screens=2
    start_saver
    wait_box 3200x1080+0+0 800x160+1200+460
    expect_only 3200x1080+0+0 1200 460 800 160
    expect_quadrants 1200 460 800 160 exact
    end_with_key
    ;;

  screens2_follows_monitors)
    # One design across: the right monitor unplugged, the 800 x 160 picture stands at the centre of
    # the left one alone, (560, 460); plugged in again, at the centre of the 3200 x 1080 once more.
    start_two_monitors
    make_quadrants "$work/pic.bmp" 100 80
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=800 ImageHeight=160 Pos=3
    add_values Screens=2
    start_saver
    wait_box 3200x1080+0+0 800x160+1200+460
    monitors_do delete right
    wait_all 1280x1080+1920+0 white "where the right monitor was"
    wait_box 1920x1080+0+0 800x160+560+460
    expect_only 1920x1080+0+0 560 460 800 160
    expect_quadrants 560 460 800 160 exact
    monitors_do monitor right 1280 1024 1920 0
    wait_box 3200x1080+0+0 800x160+1200+460
    expect_only 3200x1080+0+0 1200 460 800 160
    expect_quadrants 1200 460 800 160 exact
    end_with_key
    ;;

  fit_bitmap_on_16_9)
    # A 4:3 bitmap (160 x 120) on 1920 x 1080, stored at 200 x 160.
    start_x --white-root -screen 0 1920x1080x24
    make_quadrants "$work/pic.bmp" 160 120
    fit_design=(VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos=3)
    # Fit 1: 1440 x 1080 (4:3 exactly), pillarboxed at the centre.
    fit_shows 1 1920x1080+0+0 1440x1080+240+0 exact
    # Fit 2: the whole screen shows the centred 160 x 90 (rows 15 to 104) at twelve times; the
    # picture's split at row 60 comes at (60 - 15) * 12 = 540, the screen's middle.
    fit_shows 2 1920x1080+0+0 1920x1080+0+0 exact
    # Fit 3: its own 160 x 120 at the centre.
    fit_shows 3 1920x1080+0+0 160x120+880+480 exact
    ;;

  fit_video_on_5_4)
    # A 16:9 video (320 x 180) on 1280 x 1024, stored at 320 x 240.
    start_x --white-root -screen 0 1280x1024x24
    make_quadrant_video "$work/clip.avi" 320 180
    fit_design=(VideoImage=1 FileName="$work/clip.avi" Hsize=320 Vsize=240 Pos=3)
    # Fit 1: 1280 x 720 (16:9 exactly), letterboxed at the centre: black bars above and below.
    fit_shows 1 1280x1024+0+0 1280x720+0+152 near 1280x152+0+0 1280x152+0+872
    # Fit 2: the centred 225 x 180 fills the screen, so the video's splits fall on its middle.
    fit_shows 2 1280x1024+0+0 1280x1024+0+0 near
    # Fit 3: its own 320 x 180 at the centre.
    fit_shows 3 1280x1024+0+0 320x180+480+422 near
    ;;

  fit_bitmap_on_portrait)
    # A 4:3 bitmap (256 x 192) on a portrait 1080 x 1920, stored at 200 x 160.
    start_x --white-root -screen 0 1080x1920x24
    make_quadrants "$work/pic.bmp" 256 192
    fit_design=(VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos=3)
    # Fit 1: 1080 x 810 (4:3 exactly), letterboxed at the centre.
    fit_shows 1 1080x1920+0+0 1080x810+0+555 exact
    # Fit 2: the centred 108 x 192 (columns 74 to 181) at ten times; the split at column 128 comes
    # at (128 - 74) * 10 = 540, the screen's middle.
    fit_shows 2 1080x1920+0+0 1080x1920+0+0 exact
    ;;

  fit_video_on_21_9)
    # A 16:9 video (320 x 180) on 2560 x 1080, stored at 320 x 240.
    start_x --white-root -screen 0 2560x1080x24
    make_quadrant_video "$work/clip.avi" 320 180
    fit_design=(VideoImage=1 FileName="$work/clip.avi" Hsize=320 Vsize=240 Pos=3)
    # Fit 1: 1920 x 1080, pillarboxed at the centre: black bars left and right.
    fit_shows 1 2560x1080+0+0 1920x1080+320+0 near 320x1080+0+0 320x1080+2240+0
    # Fit 2: the centred 320 x 135 fills the screen at eight times; the split falls within one
    # source row (8 pixels) of the middle, which the checks 8 pixels either side allow.
    fit_shows 2 2560x1080+0+0 2560x1080+0+0 near
    # Fit 3: its own 320 x 180 at the centre.
    fit_shows 3 2560x1080+0+0 320x180+1120+450 near
    ;;

  *)
    fail "unknown case"
    ;;
esac
echo "PASS ($case_name)"
