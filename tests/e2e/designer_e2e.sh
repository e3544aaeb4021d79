#!/usr/bin/env bash
# tests/e2e/designer_e2e.sh CASE BRISOLET DOCS: one end-to-end case of the designer dialog. The built
# program runs under an Xvfb of its own with a settings folder of its own; xdotool clicks at the
# controls' places in the dialog and types into the real file dialog; the settings file and
# screenshots (ImageMagick, read pixel by pixel) tell what happened.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}
docs=${3:?docs folder}

e2e_begin --keep-copy

use_config_home

# --- the dialog's places -------------------------------------------------------------------------
# Positions on a page are those of the form description (click_on_page, e2e_lib.sh).

shot() {  # a screenshot of the dialog into $1
  import -window "$dialog" "$1" 2>/dev/null || fail "no screenshot of the dialog"
}
# Waits until the dialog's pixel at page position X Y has colour R G B.
wait_page_colour() {
  local x=$((page_x + $1)) y=$((page_y + $2))
  for _ in $(seq 50); do
    shot "$work/wait.png"
    is_colour "$work/wait.png" "$x" "$y" "$3" "$4" "$5" && return
    sleep 0.2
  done
  fail "page pixel $1,$2 is $(pixel_of "$work/wait.png" "$x" "$y" down), expected $3 $4 $5"
}

differing_pixels() {  # A B GEOMETRY: how many pixels of that part of pictures A and B differ
  convert "$1" -crop "$3" +repage "$work/part-a.png"
  convert "$2" -crop "$3" +repage "$work/part-b.png"
  compare -metric AE "$work/part-a.png" "$work/part-b.png" null: 2>&1 || true
}

# Copies screenshot $1 to $2 unless $2 shows the same picture already. The running preview in the
# Information page's monitor is left out of the comparison, so that the pictures in docs/ change
# only when the dialog's look does.
keep_or_refresh() {
  if [ -e "$2" ]; then
    local x=$((page_x + 16 + 72 + 16)) y=$((page_y + 16 + 32 + 12))
    convert "$1" -fill black -draw "rectangle $x,$y $((x + 151)),$((y + 113))" "$work/new-masked.png"
    convert "$2" -fill black -draw "rectangle $x,$y $((x + 151)),$((y + 113))" "$work/old-masked.png"
    local d
    d=$(compare -metric AE "$work/new-masked.png" "$work/old-masked.png" null: 2>&1 || true)
    [ "${d%% *}" = "0" ] && return 0
  fi
  cp "$1" "$2"
}

# The monitor picture's screen on the Information page, where the preview runs: 152 x 114.
monitor_screen="152x114+$((page_x + 16 + 72 + 16))+$((page_y + 16 + 32 + 12))"
# Takes a screenshot of the dialog into $1 and prints the box of the banner on the monitor's screen
# as WxH+X+Y: what is not the preview's teal.
banner_box() {
  shot "$1"
  convert "$1" -crop "$monitor_screen" +repage -fill black -opaque '#008080' -fill white +opaque black \
    -format '%@' info: 2>/dev/null
}
# keep_or_refresh for a strip of Information pages side by side: the monitors are left out of the
# comparison.
keep_or_refresh_strip() {
  if [ -e "$2" ]; then
    local d masks=() i x y=$((page_y + 16 + 32 + 12))
    for i in 0 1 2; do
      x=$((i * 373 + page_x + 16 + 72 + 16))
      masks+=(-draw "rectangle $x,$y $((x + 151)),$((y + 113))")
    done
    convert "$1" -fill black "${masks[@]}" "$work/new-masked.png"
    convert "$2" -fill black "${masks[@]}" "$work/old-masked.png"
    d=$(compare -metric AE "$work/new-masked.png" "$work/old-masked.png" null: 2>&1 || true)
    [ "${d%% *}" = "0" ] && return 0
  fi
  cp "$1" "$2"
}

open_dialog() {
  start_x
  start_app /c
  dialog=$(wait_window ConfigForm)
  sleep 1
}

close_dialog() {  # Cancel
  click_at $((294 + 37)) $((396 + 11))
  expect_exit_0
}

# The Image page's chooser answered with $work/green.bmp, then Image selected.
choose_green_picture() {
  click_tab Image
  click_on_page $((56 + 76)) $((320 + 12))  # BtnChooseImage
  choose_file "$work/green.bmp"
  wait_page_colour $((16 + 160)) $((8 + 108)) 0 255 0
  click_on_page $((16 + 24 + 7)) $((232 + 40 + 8))  # RbtImage
}

# The folder dialog answered with folder $1, typed into its name field as a user types it.
choose_folder() {
  local chooser
  chooser=$(wait_window "Choose a Folder")
  sleep 0.5
  timeout 3 xdotool windowfocus --sync "$chooser" 2>/dev/null || true
  xdotool type --delay 20 "$1"
  xdotool key Return
  for _ in $(seq 50); do
    [ -z "$(visible "Choose a Folder")" ] && return 0
    sleep 0.1
  done
  fail "the folder dialog did not close"
}

# The Fit page's picture of the one 1920 x 1080 monitor, 137 x 77 at (92, 6) of the picture at
# (16, 8), with a 2:1 picture fitted on it: colour R G B from edge to edge and from 4 pixels below
# the monitor's top to 4 above its foot, black bars there.
expect_fitted() {
  local at
  for at in "$((16 + 95)) $((8 + 44))" "$((16 + 226)) $((8 + 44))" "$((16 + 160)) $((8 + 11))" \
            "$((16 + 160)) $((8 + 78))"; do
    is_colour "$1" $((page_x + ${at% *})) $((page_y + ${at#* })) "$2" "$3" "$4" ||
      fail "the fitted picture does not reach page pixel $at"
  done
  for at in "$((16 + 160)) $((8 + 8))" "$((16 + 160)) $((8 + 80))"; do
    is_colour "$1" $((page_x + ${at% *})) $((page_y + ${at#* })) 0 0 0 ||
      fail "no black bar at page pixel $at"
  done
}

# Copies screenshot $1 to $2 unless $2 shows the same picture already, leaving out of the
# comparison the rectangle "X0,Y0 X1,Y1" given as $3 (a path that differs from run to run).
keep_picture() {
  mkdir -p "$(dirname "$2")"
  if [ -e "$2" ]; then
    local d mask=(-fill black -draw "rectangle ${3:--1,-1 -1,-1}")
    convert "$1" "${mask[@]}" "$work/new-masked.png"
    convert "$2" "${mask[@]}" "$work/old-masked.png"
    d=$(compare -metric AE "$work/new-masked.png" "$work/old-masked.png" null: 2>&1 || true)
    [ "${d%% *}" = "0" ] && return 0
  fi
  cp "$1" "$2"
}

# --- the cases ------------------------------------------------------------------------------------
case "$case_name" in
  ok_click_writes_values)
    open_dialog
    [ ! -e "$settings" ] || fail "the settings file exists before OK"
    # The mouse over OK puts its long hint into the status bar in place of the title.
    shot "$work/before.png"
    xdotool mousemove --window "$dialog" $((210 + 37)) $((396 + 11))
    sleep 0.5
    shot "$work/over.png"
    changed=$(differing_pixels "$work/before.png" "$work/over.png" 373x19+0+421)
    [ "${changed%% *}" -gt 100 ] || fail "the status bar did not change over OK ($changed pixels)"
    click_at $((210 + 37)) $((396 + 11))  # BtnOk
    expect_exit_0
    for value in FileName Vsize Hsize Pos Effect EffectSpeed HstepF VstepF CircleCenterNo DiaMeter \
                 DiaMeter1 CircleCenterEnabled ElipseEnabled ImageFile VideoImage ImageWidth ImageHeight; do
      grep -q "^\"$value\"=" "$settings" || fail "OK did not write $value"
    done
    n=$(awk '/^\[/{k=$0} k=="[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]" && /^"/' "$settings" | wc -l)
    [ "$n" -eq 17 ] || fail "the design key holds $n values, expected 17"
    grep -q '^"Hsize"=dword:00000140$' "$settings" || fail "Hsize is not the default 320"
    grep -q '^"VideoImage"=dword:00000001$' "$settings" || fail "VideoImage is not true"
    grep -q 'Screen Savers\]' "$settings" || fail "the framework's options were not saved"
    ;;

  video_through_file_dialog)
    ffmpeg -v error -y -f lavfi -i color=c=red:s=160x120:r=10:d=2 -c:v mjpeg -pix_fmt yuvj420p -q:v 2 \
      "$work/red.avi" || fail "ffmpeg"
    open_dialog
    click_tab Video
    click_on_page $((56 + 76)) $((320 + 12))  # BtnChooseVid
    choose_file "$work/red.avi"
    # ShowPanel at (72, 8); the 320 x 240 video shows 80 x 60 at (67, 50) inside it.
    wait_page_colour $((72 + 107)) $((8 + 80)) 255 0 0
    shot "$work/video.png"
    is_colour "$work/video.png" $((page_x + 72 + 67 + 2)) $((page_y + 8 + 50 + 2)) 255 0 0 ||
      fail "the preview's top-left corner is not red"
    is_colour "$work/video.png" $((page_x + 72 + 60)) $((page_y + 8 + 40)) 0 0 0 ||
      fail "the panel around the preview is not black"
    # Btn300: 400 x 300 gives 100 x 75 at (57, 43).
    click_on_page $((16 + 192 + 24)) $((176 + 16 + 12))
    wait_page_colour $((72 + 57 + 2)) $((8 + 43 + 2)) 255 0 0
    click_at $((210 + 37)) $((396 + 11))
    expect_exit_0
    grep -q "^\"FileName\"=\"$work/red.avi\"$" "$settings" || fail "OK did not store the video"
    grep -q '^"Hsize"=dword:00000190$' "$settings" || fail "Hsize is not 400"
    ;;

  image_through_file_dialog)
    convert -size 100x50 xc:'#00ff00' "BMP3:$work/green.bmp" || fail "convert"
    open_dialog
    click_tab Image
    click_on_page $((56 + 76)) $((320 + 12))  # BtnChooseImage
    choose_file "$work/green.bmp"
    # ImagePanel at (16, 8); the 100 x 50 picture stands centred at (110, 83) inside it.
    wait_page_colour $((16 + 160)) $((8 + 108)) 0 255 0
    shot "$work/image.png"
    is_colour "$work/image.png" $((page_x + 16 + 111)) $((page_y + 8 + 84)) 0 255 0 ||
      fail "the picture's top-left corner is not green"
    if is_colour "$work/image.png" $((page_x + 16 + 105)) $((page_y + 8 + 108)) 0 255 0; then
      fail "green left of the picture"
    fi
    click_at $((210 + 37)) $((396 + 11))
    expect_exit_0
    grep -q "^\"ImageFile\"=\"$work/green.bmp\"$" "$settings" || fail "OK did not store the picture"
    grep -q '^"ImageWidth"=dword:00000064$' "$settings" || fail "ImageWidth is not 100"
    ;;

  page_screenshots)
    open_dialog
    mkdir -p "$docs"
    for page in General Video Effects Image Information File; do
      click_tab "$page"
      sleep 0.5
      lower=$(echo "$page" | tr '[:upper:]' '[:lower:]')
      shot "$work/$lower.png"
      read -r w h <<<"$(identify -format '%w %h' "$work/$lower.png")"
      [ "$w $h" = "373 440" ] || fail "the $page screenshot is ${w}x$h"
      # The status bar's text, black on the button face, at its left end.
      dark=$(convert "$work/$lower.png" -crop 200x19+0+421 -threshold 30% -negate -format '%[fx:int(mean*w*h)]' info:)
      [ "$dark" -gt 50 ] || fail "no status bar text on the $page page"
      keep_or_refresh "$work/$lower.png" "$docs/designer-$lower.png"
    done
    # The Information page's monitor runs the preview: its screen changes from one moment to the next.
    click_tab Information
    sleep 0.3
    screen="152x114+$((page_x + 16 + 72 + 16))+$((page_y + 16 + 32 + 12))"
    shot "$work/preview1.png"
    moved=""
    for _ in $(seq 20); do
      sleep 0.25
      shot "$work/preview2.png"
      d=$(differing_pixels "$work/preview1.png" "$work/preview2.png" "$screen")
      [ "${d%% *}" -gt 20 ] && { moved=yes; break; }
    done
    [ -n "$moved" ] || fail "the preview in the Information page's monitor does not move"
    # The pages differ from each other: each screenshot shows its own page.
    for a in general video effects image information file; do
      for b in general video effects image information file; do
        [ "$a" \< "$b" ] || continue
        d=$(compare -metric AE "$work/$a.png" "$work/$b.png" null: 2>&1 || true)
        [ "${d%% *}" -gt 1000 ] || fail "the $a and $b pages look alike ($d)"
      done
    done
    close_dialog
    ;;

  information_page_one_banner)
    # The Information page's preview runs one banner at a time: after leaving the page for General
    # and coming back, the banner on the page goes on moving steadily to the left, in one place
    # from top to bottom; a second banner's timer beside the first would make the panel jump
    # between the two banners' places on alternate ticks.
    open_dialog
    # Wait until the first banner (the logo, 99 high at top 8) has gone and the second (the text
    # strip, 50 high at top 32) runs: then a show that wrongly restarts the cycle would start a
    # second timer.
    second=""
    for _ in $(seq 450); do
      box=$(banner_box "$work/watch.png")
      case "$box" in *x50+*+32) second=yes; break ;; esac
      sleep 0.2
    done
    [ -n "$second" ] || fail "the second banner did not come (last seen: $box)"
    click_tab General
    sleep 1.5
    click_tab Information
    sleep 0.2
    boxes=()
    for i in 1 2 3 4 5 6 7 8; do
      boxes+=("$(banner_box "$work/back-$i.png")")
      sleep 0.15
    done
    echo "banner boxes after coming back: ${boxes[*]}"
    previous=""
    for box in "${boxes[@]}"; do
      IFS='x+' read -r w h x y <<<"$box"
      [ "$h+$y" = "50+32" ] || fail "the banner jumps: boxes ${boxes[*]}"
      # Where it stands: its left edge while that is on the screen, else how far its right edge is
      # from the screen's. It goes left (or stands between two ticks), never back to the right.
      at=$x
      [ "$x" -gt 0 ] || at=$((w - 152))
      if [ -n "$previous" ]; then
        [ "$at" -le "$previous" ] || fail "the banner went back to the right: boxes ${boxes[*]}"
      fi
      previous=$at
    done
    first_box=${boxes[0]} last_box=${boxes[7]}
    [ "$first_box" != "$last_box" ] || fail "the banner does not move: ${boxes[*]}"
    # The screenshots the README shows: the page three times after coming back, side by side.
    convert "$work/back-1.png" "$work/back-4.png" "$work/back-8.png" +append "$work/information-back.png"
    keep_or_refresh_strip "$work/information-back.png" "$docs/designer-information-back.png"
    close_dialog
    ;;

  fit_page_screenshot)
    # The Fit page after the six: a 100 x 50 green picture chosen on the Image page, Image selected,
    # then "Every monitor" and "Fit, keeping its shape". The page's picture draws the server's one
    # 1920 x 1080 monitor to scale, 137 x 77 at (92, 6) of the picture at (16, 8); the 2:1 picture
    # fitted on it is 1920 x 960 from the monitor's top 60: black bars of 4 above and below.
    convert -size 100x50 xc:'#00ff00' "BMP3:$work/green.bmp" || fail "convert"
    tab_x[Fit]=338
    screen_w=1920 screen_h=1080
    open_dialog
    choose_green_picture
    click_tab Fit
    click_on_page $((16 + 176 + 7)) $((100 + 16 + 8))  # RbtEvery
    click_on_page $((16 + 176 + 7)) $((164 + 16 + 8))  # RbtFitWhole
    wait_page_colour $((16 + 160)) $((8 + 44)) 0 255 0
    shot "$work/fit.png"
    read -r w h <<<"$(identify -format '%w %h' "$work/fit.png")"
    [ "$w $h" = "373 440" ] || fail "the Fit screenshot is ${w}x$h"
    expect_fitted "$work/fit.png" 0 255 0
    keep_picture "$work/fit.png" "$docs/designer-fit.png"
    click_at $((210 + 37)) $((396 + 11))  # BtnOk
    expect_exit_0
    grep -q '^"Screens"=dword:00000001$' "$settings" || fail "OK did not store Screens 1"
    grep -q '^"Fit"=dword:00000001$' "$settings" || fail "OK did not store Fit 1"
    grep -q '^"VideoImage"=dword:00000000$' "$settings" || fail "the design is not an image design"
    ;;

  fit_page_folder_screenshot)
    # The Fit page with a folder chosen in the folder dialog: the picture of the monitor shows the
    # folder's first picture by name (red "a 9.bmp" before blue "a 10.bmp") instead of the design's
    # green one, the line under the folder counts its video and pictures, and OK stores the folder
    # and its values beside the design's own picture.
    convert -size 100x50 xc:'#00ff00' "BMP3:$work/green.bmp" || fail "convert"
    mkdir -p "$work/holiday"
    convert -size 100x50 xc:'#ff0000' "BMP3:$work/holiday/a 9.bmp" || fail "convert"
    convert -size 100x50 xc:'#0000ff' "PNG:$work/holiday/a 10.png" || fail "convert"
    ffmpeg -v error -y -f lavfi -i color=c=white:s=160x120:r=10:d=1 -c:v mjpeg -pix_fmt yuvj420p -q:v 2 \
      "$work/holiday/a 1.avi" || fail "ffmpeg"
    echo "not a picture" >"$work/holiday/notes.jpg"
    tab_x[Fit]=338
    screen_w=1920 screen_h=1080
    open_dialog
    choose_green_picture
    click_tab Fit
    click_on_page $((16 + 176 + 7)) $((164 + 16 + 8))  # RbtFitWhole
    wait_page_colour $((16 + 160)) $((8 + 44)) 0 255 0
    click_on_page $((16 + 8 + 37)) $((228 + 16 + 11))  # BtnChooseFolder
    choose_folder "$work/holiday"
    wait_page_colour $((16 + 160)) $((8 + 44)) 255 0 0
    click_on_page $((16 + 88 + 7)) $((228 + 62 + 8))   # RbtShuffled
    click_on_page $((16 + 176 + 7)) $((228 + 62 + 8))  # ChkRandomStart
    sleep 0.5
    shot "$work/folder.png"
    expect_fitted "$work/folder.png" 255 0 0
    # The folder's row and count line are drawn: text where the empty page had none.
    for part in "150x14+$((page_x + 16 + 88))+$((page_y + 228 + 20))" \
                "200x14+$((page_x + 16 + 8))+$((page_y + 228 + 43))"; do
      convert "$work/folder.png" -crop "$part" +repage -threshold 50% -format '%[fx:minima.r]' info: \
        >"$work/ink" 2>/dev/null || fail "convert"
      [ "$(cat "$work/ink")" = "0" ] || fail "no text in the folder box at $part"
    done
    # The folder's path, in a scratch folder of its own each run, is left out of the comparison.
    keep_picture "$work/folder.png" "$docs/designer-fit-folder.png" \
      "$((page_x + 16 + 84)),$((page_y + 228 + 16)) $((page_x + 16 + 244)),$((page_y + 228 + 38))"
    click_at $((210 + 37)) $((396 + 11))  # BtnOk
    expect_exit_0
    grep -q "^\"Folder\"=\"$work/holiday\"$" "$settings" || fail "OK did not store the folder"
    grep -q "^\"ImageFile\"=\"$work/green.bmp\"$" "$settings" || fail "the folder replaced the design's picture"
    grep -q '^"Order"=dword:00000001$' "$settings" || fail "OK did not store Order 1"
    grep -q '^"RandomStart"=dword:00000001$' "$settings" || fail "OK did not store RandomStart"
    ;;

  *)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
