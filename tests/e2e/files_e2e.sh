#!/usr/bin/env bash
# tests/e2e/files_e2e.sh CASE BRISOLET: one end-to-end case of the designer's design files. The built
# program runs under an Xvfb of its own with a settings folder of its own; xdotool clicks at the
# controls' places and types into the real save and open dialogs; the design files, the settings
# file and screenshots (ImageMagick, read pixel by pixel) tell what happened.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}

e2e_begin --keep-copy

use_config_home

# --- the dialog's places -------------------------------------------------------------------------
# Positions on a page are those of the form description (click_on_page, e2e_lib.sh).

press_load() { click_on_page $((8 + 37)) $((328 + 12)); }
press_save() { click_on_page $((96 + 37)) $((328 + 12)); }
press_ok() { click_at $((210 + 37)) $((396 + 11)); }
press_cancel() { click_at $((294 + 37)) $((396 + 11)); }

shot() {  # a screenshot of window $1 into $2
  import -window "$1" "$2" 2>/dev/null || fail "no screenshot of window $1"
}
wait_page_colour() {  # until the dialog's pixel at page position X Y has colour R G B
  local x=$((page_x + $1)) y=$((page_y + $2))
  for _ in $(seq 50); do
    shot "$dialog" "$work/wait.png"
    is_colour "$work/wait.png" "$x" "$y" "$3" "$4" "$5" && return
    sleep 0.2
  done
  fail "page pixel $1,$2 is $(pixel_of "$work/wait.png" "$x" "$y" down), expected $3 $4 $5"
}

# Types a full path into the file dialog titled $1 and accepts it, as a user does.
type_into_file_dialog() {
  local chooser
  chooser=$(wait_window "$1")
  sleep 0.5
  # The dialog's name field has the keyboard focus; the keys go to the focus.
  xdotool windowfocus "$chooser" 2>/dev/null || true
  xdotool type --delay 20 "$2"
  xdotool key Return
  wait_gone "$1"
}

open_dialog() {
  start_app /c
  dialog=$(wait_window ConfigForm)
  sleep 1
}

# --- the cases ------------------------------------------------------------------------------------
case "$case_name" in
  save_then_load_in_a_fresh_designer)
    convert -size 100x50 xc:'#00ff00' "BMP3:$work/green.bmp" || fail "convert"
    write_design Vsize=300 Hsize=400 Pos=5 Effect=3 EffectSpeed=200 HstepF=4 VstepF=6 CircleCenterNo=3 \
      DiaMeter=70 DiaMeter1=90 CircleCenterEnabled=1 ElipseEnabled=1 VideoImage=0 \
      ImageFile="$work/green.bmp" ImageWidth=200 ImageHeight=100
    start_x
    open_dialog
    click_tab File
    press_save
    type_into_file_dialog "Save As" "$work/mine.bri"
    printf 'Quorvel Brisolet ScreenSaver File\r\n\r\n300\r\n400\r\n5\r\n3\r\n200\r\n4\r\n6\r\n3\r\n70\r\n90\r\ntrue\r\ntrue\r\nfalse\r\n%s\r\n200\r\n100\r\n' \
      "$work/green.bmp" >"$work/expected.bri"
    # The file is written once the dialog has closed.
    for _ in $(seq 50); do [ -s "$work/mine.bri" ] && break; sleep 0.1; done
    [ -e "$work/mine.bri" ] || fail "no design file was written"
    cmp "$work/expected.bri" "$work/mine.bri" || fail "the design file differs: $(od -c "$work/mine.bri" | head -20)"
    press_cancel
    expect_exit_0

    # A fresh designer on an empty store loads the file; OK stores what it held.
    rm -f "$settings"
    open_dialog
    click_tab File
    press_load
    type_into_file_dialog Open "$work/mine.bri"
    sleep 0.5
    # The Image page shows the loaded picture at its stored 200 x 100, centred in the 321 x 217
    # panel at (16, 8): from (60, 58) to (260, 158).
    click_tab Image
    wait_page_colour $((16 + 160)) $((8 + 108)) 0 255 0
    shot "$dialog" "$work/image.png"
    is_colour "$work/image.png" $((page_x + 16 + 62)) $((page_y + 8 + 60)) 0 255 0 || fail "the picture's corner is not green"
    if is_colour "$work/image.png" $((page_x + 16 + 56)) $((page_y + 8 + 108)) 0 255 0; then
      fail "green left of the picture: it is not at its stored size"
    fi
    press_ok
    expect_exit_0
    [ -e "$settings" ] || fail "OK wrote no settings"
    for pair in Vsize=300 Hsize=400 Pos=5 Effect=3 EffectSpeed=200 HstepF=4 VstepF=6 CircleCenterNo=3 \
                DiaMeter=70 DiaMeter1=90 CircleCenterEnabled=1 ElipseEnabled=1 VideoImage=0 \
                ImageWidth=200 ImageHeight=100; do
      expect_dword "${pair%%=*}" "${pair#*=}"
    done
    grep -qx "\"ImageFile\"=\"$work/green.bmp\"" "$settings" || fail "OK did not store the loaded picture"
    grep -qx '"FileName"=""' "$settings" || fail "OK did not store the empty video name"
    ! grep -q '^brisolet:' "$work/app.err" || fail "errors: $(grep '^brisolet:' "$work/app.err")"
    ;;

  foreign_file_shows_the_alert)
    write_design Hsize=160
    printf 'quorvel brisolet screensaver file\r\n\r\n240\r\n640\r\n' >"$work/other.bri"
    start_x
    open_dialog
    click_tab File
    press_load
    type_into_file_dialog Open "$work/other.bri"
    alert=$(wait_window Allert)
    sleep 0.5
    # No window manager frames it here: its outer size is its own.
    read -r x y w h <<<"$(geometry_of "$alert")"
    [ "$x $y $w $h" = "207 512 229 142" ] || fail "the alert stands at $x,$y ${w}x$h"
    shot "$alert" "$work/alert.png"
    # The warning sign at (16, 16): a red triangle.
    red=$(convert "$work/alert.png" -crop 50x48+16+16 +repage -fuzz 25% -fill white -opaque '#ff0000' \
      -fill black +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:)
    [ "$red" -gt 200 ] || fail "the alert shows $red red pixels of its sign"
    # Its texts, dark on the face colour, to the right of the sign.
    dark=$(convert "$work/alert.png" -crop 120x30+96+22 +repage -colorspace gray -threshold 40% -negate \
      -format '%[fx:int(mean*w*h+0.5)]' info:)
    [ "$dark" -gt 80 ] || fail "no text beside the sign ($dark dark pixels)"
    # The alert is modal: a click on the dialog's Video tab changes nothing there.
    shot "$dialog" "$work/before.png"
    xdotool mousemove --window "$dialog" "${tab_x[Video]}" "$tab_y" click 1
    sleep 0.5
    shot "$dialog" "$work/after.png"
    changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
    [ "${changed%% *}" = "0" ] || fail "the dialog took a click while the alert was up ($changed pixels changed)"
    xdotool search --onlyvisible --name '^Allert$' >/dev/null || fail "a click on the dialog closed the alert"
    dialog_saved=$dialog
    dialog=$alert
    click_at $((72 + 37)) $((80 + 12))  # Button1, "&Ok"
    dialog=$dialog_saved
    wait_gone Allert
    press_ok
    expect_exit_0
    expect_dword Hsize 160
    expect_dword Vsize 240
    ;;

  damaged_file_is_refused_whole)
    write_design Hsize=400 Effect=1
    # 17 lines: the last integer line is missing.
    printf 'Quorvel Brisolet ScreenSaver File\r\n\r\n240\r\n160\r\n3\r\n3\r\n100\r\n1\r\n1\r\n1\r\n50\r\n50\r\nfalse\r\nfalse\r\ntrue\r\n\r\n0\r\n' \
      >"$work/cut.bri"
    start_x
    open_dialog
    click_tab File
    press_load
    type_into_file_dialog Open "$work/cut.bri"
    box=$(wait_window "Brisolet Screen Saver Designer")
    sleep 0.3
    grep -q "'' is not a valid integer value\." "$work/app.err" || fail "the error box said: $(cat "$work/app.err")"
    timeout 3 xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box" 2>/dev/null || true
    xdotool key Return
    wait_gone "Brisolet Screen Saver Designer"
    press_ok
    expect_exit_0
    expect_dword Hsize 400
    expect_dword Effect 1
    ;;

  save_asks_before_replacing_and_adds_the_extension)
    printf 'important\n' >"$work/important.txt"
    start_x
    open_dialog
    click_tab File
    # Over a file that is there: the question, and Return (its default, No) keeps the file; the
    # dialog comes again on that name, and Escape there saves nothing.
    press_save
    type_into_file_dialog "Save As" "$work/important.txt"
    box=$(wait_window "Confirm Save As")
    timeout 3 xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    again=$(wait_window "Save As")
    timeout 3 xdotool windowfocus --sync "$again" 2>/dev/null || true
    xdotool key Escape
    wait_gone "Save As"
    [ "$(cat "$work/important.txt")" = important ] || fail "No replaced the file: $(head -c 100 "$work/important.txt")"
    # Yes replaces it.
    press_save
    type_into_file_dialog "Save As" "$work/important.txt"
    box=$(wait_window "Confirm Save As")
    timeout 3 xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key alt+y
    wait_gone "Confirm Save As"
    for _ in $(seq 50); do head -n 1 "$work/important.txt" | grep -q '^Quorvel' && break; sleep 0.1; done
    head -n 1 "$work/important.txt" | grep -q '^Quorvel Brisolet ScreenSaver File' || fail "Yes did not replace the file"
    # A name typed without an extension is saved as a design file.
    press_save
    type_into_file_dialog "Save As" "$work/mydesign"
    for _ in $(seq 50); do [ -s "$work/mydesign.bri" ] && break; sleep 0.1; done
    [ -s "$work/mydesign.bri" ] || fail "no mydesign.bri: $(ls "$work")"
    [ ! -e "$work/mydesign" ] || fail "the design was saved as mydesign without its extension"
    [ -z "$(visible "Confirm Save As")" ] || fail "asked about a new file"
    press_cancel
    expect_exit_0
    ! grep -q '^brisolet:' "$work/app.err" || fail "errors: $(grep '^brisolet:' "$work/app.err")"
    ;;

  open_takes_only_a_file_that_exists)
    write_design Hsize=400
    start_x
    open_dialog
    click_tab File
    press_load
    chooser=$(wait_window Open)
    sleep 0.5
    xdotool windowfocus "$chooser" 2>/dev/null || true
    xdotool type --delay 20 "$work/nothing.bri"
    xdotool key Return
    sleep 1
    # The dialog refuses the name and stays; the designer has nothing to report.
    [ -n "$(visible Open)" ] || fail "the open dialog took a name that does not exist"
    ! grep -q '^brisolet:' "$work/app.err" || fail "errors: $(grep '^brisolet:' "$work/app.err")"
    # Its warning, then the dialog, go with Escape.
    for _ in 1 2 3; do
      [ -z "$(visible Open)" ] && break
      xdotool key Escape
      sleep 0.5
    done
    wait_gone Open
    press_ok
    expect_exit_0
    expect_dword Hsize 400
    ;;

  *)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
