#!/usr/bin/env bash
# tests/e2e/displays_e2e.sh CASE BRISOLET MONITORS XHOST SCREENS: one end-to-end case of several
# monitors and scaled screens. Each case runs the built program under an Xvfb of its own (-displayfd
# picks a free display) with a white root window, so that what nothing covers shows white, and
# without the server's reset when its last client leaves (a probe run before the program), which
# would close the program's connection if it came in the middle of the reset.
#
# Monitors: Xvfb lays the screens of "-screen 0 ... -screen 1 ... +xinerama" both at (0, 0), one
# over the other, and Qt 6 takes its screens from RandR alone (its monitors, else its outputs), which
# reports that one X screen as a single monitor: Qt sees one screen there (the xinerama case shows
# it). So these cases give Xvfb one wide screen and cut it into RandR monitors with MONITORS
# (tests/e2e/DisplaysMonitors.cpp), which is how a multi-monitor X server reports its monitors and
# how Qt then sees them: the primary "left" 1024 x 768 at (0, 0), and "right" 800 x 600 at
# (1024, 0). MONITORS keeps them while it runs and plugs them in and out on command.
# XHOST is the stand-in host window of the modes' cases; SCREENS prints the screens Qt sees.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}
monitors=${3:?monitors}
xhost=${4:?xhost}
screens=${5:?screens}

# The host windows' and the monitor helper's pipes close before their programs are ended.
e2e_before_stop() { exec 7>&- 8>&- 9>&- 2>/dev/null || true; }
e2e_begin --keep-copy

# --- X server and monitors -------------------------------------------------------------------------

# The layout helper, on fd 8, answering in monitors.out.
start_monitors() {
  mkfifo "$work/monitors.in"
  "$monitors" <"$work/monitors.in" >"$work/monitors.out" 2>"$work/monitors.err" &
  pids+=($!)
  exec 8>"$work/monitors.in"
  for _ in $(seq 100); do grep -q ready "$work/monitors.out" 2>/dev/null && return; sleep 0.05; done
  fail "the monitor helper did not start"
}
monitors_do() {  # one command; fails unless the X server did it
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
# One wide X screen: "left" the primary monitor, "right" beside it unless $1 is "left-only".
start_two_monitors() {
  start_x --white-root -screen 0 1824x768x24
  start_monitors
  monitors_do monitor left 1024 768 0 0 primary output
  [ "${1:-}" = left-only ] || monitors_do monitor right 800 600 1024 0
}

# --- settings --------------------------------------------------------------------------------------
use_config_home

# The bitmap stretched to 200 x 160 at the bottom-right anchor.
write_image_design() {  # [Pos]
  make_bitmap "$work/pic.bmp"
  write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos="${1:-5}"
}

# --- the program -----------------------------------------------------------------------------------

start_saver() {  # [pointer X Y]
  xdotool mousemove "${1:-500}" "${2:-400}"
  start_app /s
  saver=$(wait_window SaverForm)
  sleep 0.3  # let the window take the activation before the test moves anything
}

# --- the screen ------------------------------------------------------------------------------------
# The bounding box, as WxH+X+Y, of what is neither black nor white within the crop WxH+X+Y.
drawn_box() {
  convert "$shot" -crop "$1" +repage -fill black -opaque white -format '%@' info: 2>/dev/null
}
# How many pixels of the crop WxH+X+Y are not exactly the colour $2 (black or white).
pixels_not() {
  convert "$shot" -crop "$1" +repage -fill white +opaque "$2" -fill black -opaque "$2" \
    -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:
}
expect_all() {  # CROP COLOUR WHAT
  local n
  n=$(pixels_not "$1" "$2")
  [ "$n" = 0 ] || fail "$3: $n pixels of $1 are not $2"
}
# Waits until the crop is all of one colour.
wait_all() {  # CROP COLOUR WHAT
  for _ in $(seq 50); do
    take_shot
    [ "$(pixels_not "$1" "$2")" = 0 ] && return
    kill -0 "$app_pid" 2>/dev/null || fail "brisolet ended while waiting: $3"
    sleep 0.1
  done
  expect_all "$@"
}

# The image design at its anchor in a container at (X, Y) of size W x H: the 200 x 160 picture at
# (DX, DY) inside it, and nothing else drawn in the container.
expect_picture() {  # CONTAINER(WxH+X+Y) DX DY
  local container=$1 dx=$2 dy=$3 cx cy
  IFS=+ read -r _ cx cy <<<"$container"
  local box
  box=$(drawn_box "$container")
  [ "$box" = "200x160+$dx+$dy" ] || fail "the picture covers $box of $container, expected 200x160+$dx+$dy"
  local x=$((cx + dx)) y=$((cy + dy))
  expect_pixel "$x" "$y" 255 0 0
  expect_pixel $((x + 99)) $((y + 79)) 255 0 0
  expect_pixel $((x + 100)) "$y" 0 255 0
  expect_pixel "$x" $((y + 80)) 0 0 255
  expect_pixel $((x + 199)) $((y + 159)) 255 255 0
  # Only the picture and black: the 32000 pixels of the picture are the only ones not black.
  [ "$(pixels_not "$container" black)" = 32000 ] || fail "$(pixels_not "$container" black) pixels not black in $container"
}

end_with_key() {
  timeout 3 xdotool windowfocus --sync "$saver" 2>/dev/null || true
  xdotool key a
  expect_exit_0 5
}

# --- host windows ----------------------------------------------------------------------------------
# start_host N W H X Y: host window N (its id in host_id[N]), commands on fd 6+N.
declare -A host_id=()
start_host() {
  local n=$1
  mkfifo "$work/host$n.in"
  "$xhost" "$2" "$3" <"$work/host$n.in" >"$work/host$n.out" 2>"$work/host$n.err" &
  pids+=($!)
  eval "exec $((6 + n))>\"$work/host$n.in\""
  for _ in $(seq 100); do [ -s "$work/host$n.out" ] && break; sleep 0.1; done
  host_id[$n]=$(head -n 1 "$work/host$n.out")
  [ -n "${host_id[$n]}" ] || fail "host window $n did not come"
  xdotool windowmove --sync "${host_id[$n]}" "$4" "$5" 2>/dev/null || xdotool windowmove "${host_id[$n]}" "$4" "$5"
}

# --- the designer on a scaled screen --------------------------------------------------------------
# Page tabs in the dialog's logical pixels (the page control at (4, 4) of the client area).
pages=(General Video Effects Image Information File)

# Opens the designer under QT_SCALE_FACTOR $1, clicks each page's tab at its place scaled by the
# factor, takes a screenshot of each into $2-PAGE.png, and cancels.
designer_pages() {
  local factor=$1 prefix=$2 dialog w h
  QT_SCALE_FACTOR=$factor start_app /c
  dialog=$(wait_window ConfigForm)
  sleep 1
  read -r _ _ w h <<<"$(geometry_of "$dialog")"
  local want_w want_h
  want_w=$(awk "BEGIN{printf \"%d\", 373 * $factor + 0.5}")
  want_h=$(awk "BEGIN{printf \"%d\", 440 * $factor + 0.5}")
  [ "$w $h" = "$want_w $want_h" ] || fail "the dialog is ${w}x$h at factor $factor, expected ${want_w}x$want_h"
  local page
  for page in "${pages[@]}"; do
    xdotool mousemove --window "$dialog" "$(awk "BEGIN{printf \"%d\", ${tab_x[$page]} * $factor}")" \
      "$(awk "BEGIN{printf \"%d\", $tab_y * $factor}")" click 1
    sleep 0.5
    import -window "$dialog" "$prefix-$page.png" 2>/dev/null || fail "no screenshot of the $page page"
  done
  timeout 3 xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key Escape
  expect_exit_0 5
}

# The larger of the mean differences over 10 x 10 tiles between the screenshot $1, brought back to
# the dialog's logical size, and the factor-1 screenshot $2, both slightly blurred so that only
# what is drawn counts, not how its edges are smoothed. The running banner of the Information page
# is left out. A caption cut short or a control out of place makes a tile differ.
tile_difference() {
  local mask=()
  [[ "$1" == *-Information.png ]] && mask=(-fill gray -draw 'rectangle 94,72 277,241')
  convert "$1" -resize '373x440!' "${mask[@]}" -blur 0x1 "$work/a.png"
  convert "$2" "${mask[@]}" -blur 0x1 "$work/b.png"
  convert "$work/a.png" "$work/b.png" -compose difference -composite -colorspace gray \
    -filter box -resize '37x44!' -format '%[fx:maxima]' info:
}

# --- the cases -------------------------------------------------------------------------------------
case "$case_name" in
  qt_sees_each_monitor)
    start_two_monitors
    "$screens" >"$work/screens.out" 2>"$work/screens.err" || fail "no screens"
    [ "$(cat "$work/screens.out")" = "$(printf 'left 0 0 1024 768 1\nright 1024 0 800 600 1')" ] ||
      fail "Qt sees: $(tr '\n' ';' <"$work/screens.out")"
    monitors_do delete right
    "$screens" >"$work/screens.out" 2>"$work/screens.err" || fail "no screens"
    [ "$(cat "$work/screens.out")" = "left 0 0 1024 768 1" ] || fail "Qt sees: $(tr '\n' ';' <"$work/screens.out")"
    ;;

  xinerama_heads_show_one_screen)
    # Both heads lie at (0, 0): Qt sees one screen of the root's size, and the saver is what it is
    # on one monitor.
    start_x --white-root -screen 0 1024x768x24 -screen 1 800x600x24 +xinerama
    "$screens" >"$work/screens.out" 2>"$work/screens.err" || fail "no screens"
    [ "$(wc -l <"$work/screens.out")" = 1 ] && grep -q ' 0 0 1024 768 1$' "$work/screens.out" ||
      fail "Qt sees: $(tr '\n' ';' <"$work/screens.out")"
    write_image_design
    start_saver
    sleep 1
    take_shot
    expect_picture 1024x768+0+0 824 608
    [ -z "$(xdotool search --onlyvisible --name '^SaverCover$' 2>/dev/null || true)" ] || fail "a cover over one screen"
    end_with_key
    ;;

  design_on_primary_others_black)
    start_two_monitors
    write_image_design
    start_saver
    read -r x y w h <<<"$(geometry_of "$saver")"
    [ "$x $y $w $h" = "0 0 1024 768" ] || fail "saver at $x,$y ${w}x$h"
    wait_all 800x600+1024+0 black "the second monitor"
    sleep 0.5
    take_shot
    # As on one 1024 x 768 monitor: the bottom-right anchor at (824, 608).
    expect_picture 1024x768+0+0 824 608
    expect_all 800x600+1024+0 black "the second monitor"
    # Where no monitor is, nothing is covered.
    expect_all 800x168+1024+600 white "beside the monitors"
    cover=$(wait_window SaverCover)
    read -r x y w h <<<"$(geometry_of "$cover")"
    [ "$x $y $w $h" = "1024 0 800 600" ] || fail "cover at $x,$y ${w}x$h"
    xwininfo -id "$cover" | grep -q 'Override Redirect State: yes' || fail "the cover is managed"
    [ "$(xdotool search --onlyvisible --name '^SaverCover$' | wc -l)" = 1 ] || fail "more than one cover"
    end_with_key
    ;;

  design_on_primary_at_the_right)
    # The primary monitor at (800, 0): the design's container starts there.
    start_x --white-root -screen 0 1824x768x24
    start_monitors
    monitors_do monitor side 800 600 0 0
    monitors_do monitor main 1024 768 800 0 primary output
    write_image_design 1
    start_saver 1200 400
    read -r x y w h <<<"$(geometry_of "$saver")"
    [ "$x $y $w $h" = "800 0 1024 768" ] || fail "saver at $x,$y ${w}x$h"
    wait_all 800x600+0+0 black "the left monitor"
    take_shot
    # The top-left anchor is (1, 1) of the container.
    expect_picture 1024x768+800+0 1 1
    expect_all 800x168+0+600 white "below the left monitor"
    end_with_key
    ;;

  key_ends_with_two_monitors)
    start_two_monitors
    write_image_design
    start_saver
    wait_all 800x600+1024+0 black "the second monitor"
    xdotool key space
    expect_exit_0 5
    [ -z "$(xdotool search --onlyvisible --name '^Saver(Form|Cover)$' 2>/dev/null || true)" ] || fail "a window stayed"
    ;;

  click_over_second_monitor_ends)
    # Movement ignored: only the click over the second monitor can end the saver.
    start_two_monitors
    write_image_design
    add_mouse_sensitivity 3
    start_saver
    wait_all 800x600+1024+0 black "the second monitor"
    xdotool mousemove 1400 300
    sleep 0.7
    expect_running "moving onto the second monitor ended the saver with movement ignored"
    xdotool click 1
    expect_exit_0 5
    ;;

  move_over_second_monitor_ends)
    # Normal sensitivity: more than 25 pixels from where the pointer stood at the start, which is
    # over the second monitor.
    start_two_monitors
    write_image_design
    start_saver 1400 300
    wait_all 800x600+1024+0 black "the second monitor"
    xdotool mousemove_relative 0 20
    sleep 0.7
    expect_running "a 20-pixel move over the second monitor ended the saver"
    xdotool mousemove_relative 0 10
    expect_exit_0 5
    ;;

  activation_moving_to_a_cover_keeps_running)
    start_two_monitors
    write_image_design
    start_saver
    cover=$(wait_window SaverCover)
    timeout 3 xdotool windowfocus --sync "$cover" 2>/dev/null || xdotool windowfocus "$cover"
    sleep 1
    expect_running "the activation moving to the second monitor's cover ended the saver"
    [ "$(xdotool getwindowfocus)" = "$cover" ] || fail "the cover does not have the focus"
    # A key over the cover, where the focus now is, ends it.
    xdotool key a
    expect_exit_0 5
    ;;

  covers_follow_monitors_plugged_in_and_out)
    start_two_monitors left-only
    write_image_design
    start_saver
    sleep 1
    take_shot
    expect_picture 1024x768+0+0 824 608
    expect_all 800x768+1024+0 white "no second monitor yet"
    # Plugged in.
    monitors_do monitor right 800 600 1024 0
    wait_all 800x600+1024+0 black "the monitor plugged in"
    expect_all 800x168+1024+600 white "below the monitor plugged in"
    expect_picture 1024x768+0+0 824 608
    read -r x y w h <<<"$(geometry_of "$saver")"
    [ "$x $y $w $h" = "0 0 1024 768" ] || fail "saver moved to $x,$y ${w}x$h"
    # Unplugged.
    monitors_do delete right
    wait_all 800x768+1024+0 white "the monitor unplugged"
    # Plugged in again, smaller and lower.
    monitors_do monitor right 640 480 1024 288
    wait_all 640x480+1024+288 black "the monitor plugged in again"
    expect_all 800x288+1024+0 white "above the monitor plugged in again"
    expect_picture 1024x768+0+0 824 608
    expect_running "plugging monitors in and out ended the saver"
    end_with_key
    ;;

  two_host_windows_side_by_side)
    # The screen-saver host's way with two monitors: a window on each and one process for each.
    # Each draws the design at its own window's size: the 200 x 160 picture centred.
    start_x --white-root -screen 0 1280x720x24
    write_image_design 3
    start_host 1 600 400 20 20
    start_host 2 400 300 700 20
    "$brisolet" -window-id "${host_id[1]}" >"$work/app1.out" 2>"$work/app1.err" &
    app1=$!
    pids+=("$app1")
    "$brisolet" -window-id "$(printf '0x%x' "${host_id[2]}")" >"$work/app2.out" 2>"$work/app2.err" &
    app2=$!
    pids+=("$app2")
    app_pid=$app1
    for _ in $(seq 50); do
      take_shot
      [ "$(drawn_box 600x400+20+20)" = "200x160+200+120" ] && [ "$(drawn_box 400x300+700+20)" = "200x160+100+70" ] && break
      sleep 0.2
    done
    expect_picture 600x400+20+20 200 120
    expect_picture 400x300+700+20 100 70
    expect_all 1280x20+0+0 white "above the host windows"
    kill -0 "$app2" 2>/dev/null || fail "the second saver ended"
    kill -TERM "$app1" "$app2"
    expect_exit_0 3
    app_pid=$app2
    expect_exit_0 3
    ;;

  saver_in_device_pixels_at_scale_2 | saver_in_device_pixels_at_scale_1_5)
    # The design's pixels are the screen's: the same place and size as unscaled.
    factor=2
    [ "$case_name" = saver_in_device_pixels_at_scale_1_5 ] && factor=1.5
    start_x --white-root -screen 0 1024x768x24
    "$screens" >"$work/screens.out" 2>/dev/null
    QT_SCALE_FACTOR=$factor "$screens" >"$work/scaled.out" 2>/dev/null
    [ "$(cut -d' ' -f6 "$work/scaled.out")" = "$factor" ] || fail "the factor does not reach Qt: $(cat "$work/scaled.out")"
    write_image_design
    export QT_SCALE_FACTOR=$factor
    start_saver
    read -r x y w h <<<"$(geometry_of "$saver")"
    [ "$x $y $w $h" = "0 0 1024 768" ] || fail "saver at $x,$y ${w}x$h"
    sleep 1
    take_shot
    expect_picture 1024x768+0+0 824 608
    end_with_key
    ;;

  host_window_in_device_pixels_at_scale_2)
    start_x --white-root -screen 0 1024x768x24
    write_image_design 3
    start_host 1 600 400 20 20
    QT_SCALE_FACTOR=2 start_app -window-id "${host_id[1]}"
    for _ in $(seq 50); do
      take_shot
      [ "$(drawn_box 600x400+20+20)" = "200x160+200+120" ] && break
      sleep 0.2
    done
    expect_picture 600x400+20+20 200 120
    # Nothing beyond the host's window.
    expect_all 1024x20+0+0 white "above the host window"
    expect_all 20x768+0+0 white "left of the host window"
    expect_all 404x768+620+0 white "right of the host window"
    kill -TERM "$app_pid"
    expect_exit_0 3
    ;;

  preview_in_device_pixels_at_scale_2)
    # The banner fills the host's preview window, measured in device pixels, and nothing beyond.
    start_x --white-root -screen 0 1024x768x24
    start_host 1 200 150 20 20
    QT_SCALE_FACTOR=2 start_app /p "${host_id[1]}"
    for _ in $(seq 50); do
      take_shot
      [ "$(convert "$shot" -crop 200x150+20+20 +repage -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' \
        -format '%[fx:int(mean*w*h+0.5)]' info:)" = 0 ] && break
      sleep 0.2
    done
    [ "$(convert "$shot" -crop 200x150+20+20 +repage -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' \
      -format '%[fx:int(mean*w*h+0.5)]' info:)" = 0 ] || fail "the host's own background still shows"
    expect_all 1024x20+0+0 white "above the host window"
    expect_all 804x768+220+0 white "right of the host window"
    expect_all 1024x598+0+170 white "below the host window"
    # The first banner, 305 x 99 pixels of the screen, enters from the right edge, vertically
    # centred in the 150 pixels of the window: rows 26 to 124.
    box=""
    for _ in $(seq 50); do
      take_shot
      box=$(convert "$shot" -crop 200x150+20+20 +repage -fill '#008080' -opaque white -format '%@' info:)
      [[ "$box" == *x99+* ]] && break
      sleep 0.1
    done
    [[ "$box" =~ ^[0-9]+x99\+[0-9]+\+26$ ]] || fail "the banner stands at $box, expected 99 rows from row 26"
    echo destroy >&7
    expect_exit_0 5
    ;;

  designer_pages_at_scale_1_5 | designer_pages_at_scale_2)
    # The dialog grows as a whole: each page at the factor, brought back to its logical size, shows
    # what the page shows unscaled, tile by tile, and no other page.
    factor=2
    [ "$case_name" = designer_pages_at_scale_1_5 ] && factor=1.5
    start_x --white-root -screen 0 1600x1200x24
    designer_pages 1 "$work/x1"
    designer_pages "$factor" "$work/scaled"
    for page in "${pages[@]}"; do
      d=$(tile_difference "$work/scaled-$page.png" "$work/x1-$page.png")
      echo "$page at $factor: largest tile difference $d"
      awk "BEGIN{exit !($d < 0.12)}" || fail "the $page page at $factor differs from it unscaled (tile $d)"
      for other in "${pages[@]}"; do
        [ "$other" = "$page" ] && continue
        d=$(tile_difference "$work/scaled-$page.png" "$work/x1-$other.png")
        awk "BEGIN{exit !($d > 0.12)}" || fail "the $page page at $factor looks like the $other page"
      done
    done
    # BRISOLET_DOCS=DIR keeps the scaled Video page, the densest, there as hidpi-video-FACTORx.png.
    if [ -n "${BRISOLET_DOCS:-}" ]; then
      cp "$work/scaled-Video.png" "$BRISOLET_DOCS/hidpi-video-${factor/./_}x.png"
    fi
    ;;

  *)
    fail "no such case"
    ;;
esac
echo "ok $case_name"
