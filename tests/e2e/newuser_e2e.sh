#!/usr/bin/env bash
# tests/e2e/newuser_e2e.sh CASE BRISOLET XHOST: what a user meets when the design's picture has gone,
# and the alert inside a real window manager's frame. The built program runs under an Xvfb of its
# own with a settings folder of its own; xdotool answers the error box and clicks the dialog's
# controls at their places; screenshots, the program's stderr and the settings file tell what
# happened. XHOST is the stand-in host window of the modes' cases (tests/e2e/StandInHost.cpp).
#   designer_over_a_lost_picture   a stored picture that was deleted: the designer opens all the same
#                                  and tells once it is up; the Image page shows no picture; OK keeps
#                                  the name; the next start opens again (no lock-out).
#   saver_over_a_lost_picture      "/s" on that design: the saver's own error box over the black
#                                  screen; once answered, the screen stays black and a key ends it.
#   host_over_a_lost_picture       the same inside a screen-saver host's window: the message goes to
#                                  stderr, the window stays black, no box.
#   preview_over_a_lost_picture    "/p" in a host's window on that design: the banner runs, nothing
#                                  is reported (the preview shows no design).
#   designer_over_a_damaged_store  Vsize stored as a text, then a key holding only FileName: "/c"
#                                  shows the box as before, then the designer opens on the readable
#                                  values and the defaults, its status bar naming the replaced
#                                  values; the file is unchanged until OK, which stores the defaults.
#   alert_in_a_window_manager_frame  under openbox the alert's outer size, frame included, is
#                                  229 x 142 at (207, 512); its client area is what the frame leaves.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}
xhost=${3:-}

e2e_begin --keep-copy

screen_w=1024
screen_h=768
use_config_home

box_title="Brisolet Screen Saver Designer"
lost="$work/pictures/holiday.bmp"

shot() {  # a screenshot of window $1 ("root": the screen) into $2
  import -window "$1" "$2" 2>/dev/null || fail "no screenshot of $1"
}
# How many pixels of picture $1 are not black.
drawn_pixels() {
  convert "$1" -fill white +opaque black -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:
}
# A design that shows a picture that was there once and is gone now.
write_lost_picture_design() {
  mkdir -p "$work/pictures"
  write_design VideoImage=0 ImageFile="$lost" ImageWidth=300 ImageHeight=150 Pos=3
}
# Waits for the error box, checks what it said, and answers it with Return.
answer_error_box() {
  local box
  box=$(wait_window "$box_title")
  grep -qxF "brisolet: $1" "$work/app.err" || fail "the error box said: $(cat "$work/app.err")"
  timeout 3 xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  wait_gone "$box_title"
}

case "$case_name" in
  designer_over_a_lost_picture)
    write_lost_picture_design
    start_x
    for run in first again; do
      start_app /c
      dialog=$(wait_window ConfigForm)
      # The box comes once the dialog is on the screen, over it.
      wait_window "$box_title" >/dev/null
      [ -n "$(visible ConfigForm)" ] || fail "the error box came without the dialog ($run run)"
      answer_error_box "Cannot open file $lost."
      sleep 0.5
      [ -z "$(visible "$box_title")" ] || fail "a second error box came ($run run)"
      expect_running "the dialog closed after the error box ($run run)"
      [ "$(grep -c '^brisolet:' "$work/app.err")" = 1 ] || fail "told more than once: $(cat "$work/app.err")"
      # The Image page's preview is empty: where the 300 x 150 picture would stand, centred in the
      # 321 x 217 panel at (16, 8), the panel shows its own face, as in a corner away from the caption.
      click_tab Image
      sleep 0.3
      shot "$dialog" "$work/image-$run.png"
      inside=$(pixel_of "$work/image-$run.png" $((page_x + 16 + 40)) $((page_y + 8 + 50)))
      corner=$(pixel_of "$work/image-$run.png" $((page_x + 16 + 300)) $((page_y + 8 + 200)))
      [ "$inside" = "$corner" ] || fail "the preview shows something ($inside) where no picture is ($corner)"
      if [ "$run" = first ]; then
        click_at $((210 + 37)) $((396 + 11))  # OK
      else
        click_at $((294 + 37)) $((396 + 11))  # Cancel
      fi
      expect_exit_0
      grep -qxF "\"ImageFile\"=\"$lost\"" "$settings" || fail "the stored name changed: $(grep ImageFile "$settings")"
      expect_dword VideoImage 0
    done
    ;;

  saver_over_a_lost_picture)
    write_lost_picture_design
    start_x
    xdotool mousemove 500 400
    start_app /s
    saver=$(wait_window SaverForm)
    answer_error_box "Cannot open file $lost."
    sleep 0.5
    shot root "$shot"
    [ "$(drawn_pixels "$shot")" = 0 ] || fail "the screen is not black after the error box"
    expect_running "the saver ended after its error box"
    timeout 3 xdotool windowfocus --sync "$saver" 2>/dev/null || true
    xdotool key a
    expect_exit_0 5
    ;;

  host_over_a_lost_picture)
    write_lost_picture_design
    start_x
    start_host_window 400 300
    start_app -window-id "$(printf '0x%x' "$host_id")"
    for _ in $(seq 50); do grep -q '^brisolet:' "$work/app.err" && break; sleep 0.1; done
    grep -qxF "brisolet: Cannot open file $lost." "$work/app.err" || fail "stderr holds: $(cat "$work/app.err")"
    sleep 0.5
    [ -z "$(visible "$box_title")" ] || fail "an error box came up over the host"
    shot "$host_id" "$shot"
    [ "$(drawn_pixels "$shot")" = 0 ] || fail "the host window is not black"
    expect_running "the saver ended in the host"
    kill -TERM "$app_pid"
    expect_exit_0 3
    ;;

  preview_over_a_lost_picture)
    write_lost_picture_design
    start_x
    start_host_window 200 150
    start_app /p "$host_id"
    sleep 3
    expect_running "the preview ended"
    ! grep -q '^brisolet:' "$work/app.err" || fail "the preview reported: $(cat "$work/app.err")"
    [ -z "$(visible "$box_title")" ] || fail "an error box came up over the preview"
    shot "$host_id" "$shot"
    # The desktop's teal around the first banner, which enters from the right.
    expect_pixel 0 0 0 128 128
    banner=$(convert "$shot" -crop 1x99+199+26 +repage -fill black -opaque 'rgb(0,128,128)' \
      -fill white +opaque black -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:)
    [ "$banner" -ge 90 ] || fail "only $banner of the banner's 99 rows show at the right edge"
    # The preview ends with its host's window.
    echo destroy >&7
    expect_exit_0 5
    ;;

  designer_over_a_damaged_store)
    start_x
    # The status bar of an intact design, to tell the note from the title.
    write_design Hsize=400
    start_app /c
    dialog=$(wait_window ConfigForm)
    sleep 0.5
    shot "$dialog" "$work/intact.png"
    ! grep -q "^brisolet:" "$work/app.err" || fail "an intact design was reported: $(cat "$work/app.err")"
    click_at $((294 + 37)) $((396 + 11))  # Cancel
    expect_exit_0
    for damage in vsize_text only_filename; do
      if [ "$damage" = vsize_text ]; then
        design_text Hsize=400 | sed 's/^"Vsize"=.*/"Vsize"="300"/' >"$settings"
        said="Invalid data type for 'Vsize'." hsize=400
      else
        printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\n"FileName"=""\n' >"$settings"
        said="Failed to get data for 'Vsize'." hsize=320
      fi
      cp "$settings" "$work/before.reg"
      start_app /c
      answer_error_box "$said"
      dialog=$(wait_window ConfigForm)
      sleep 0.5
      [ -z "$(visible "$box_title")" ] || fail "a second error box came ($damage)"
      [ "$(grep -c '^brisolet:' "$work/app.err")" = 1 ] || fail "told more than once: $(cat "$work/app.err")"
      shot "$dialog" "$work/$damage.png"
      convert "$work/intact.png" -crop 373x19+0+421 +repage "$work/bar-intact.png"
      convert "$work/$damage.png" -crop 373x19+0+421 +repage "$work/bar-$damage.png"
      changed=$(compare -metric AE "$work/bar-intact.png" "$work/bar-$damage.png" null: 2>&1 || true)
      [ "${changed%% *}" -gt 100 ] || fail "the status bar shows the title, not the note ($damage: $changed pixels)"
      cmp -s "$settings" "$work/before.reg" || fail "the settings file changed before OK ($damage)"
      click_at $((210 + 37)) $((396 + 11))  # OK
      expect_exit_0
      expect_dword Vsize 240
      expect_dword Hsize "$hsize"
      expect_dword ElipseEnabled 0
    done
    ;;

  alert_in_a_window_manager_frame)
    command -v openbox >/dev/null || fail "openbox is not installed (tools/setup.sh installs it)"
    write_design
    printf 'quorvel brisolet screensaver file\r\n\r\n240\r\n640\r\n' >"$work/other.bri"
    start_x
    openbox --sm-disable >"$work/openbox.out" 2>&1 &
    pids+=($!)
    # (Each xprop's output is read whole: a grep -q that stops early would fail its pipe.)
    wm_check() { [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"window id"* ]]; }
    for _ in $(seq 200); do wm_check && break; sleep 0.1; done
    wm_check || fail "openbox did not start"
    start_app /c
    dialog=$(wait_window ConfigForm 20)
    sleep 1
    click_tab File
    click_on_page $((8 + 37)) $((328 + 12))  # Load
    chooser=$(wait_window Open)
    sleep 0.5
    xdotool windowfocus "$chooser" 2>/dev/null || true
    xdotool type --delay 20 "$work/other.bri"
    xdotool key Return
    for run in first again; do
      alert=$(wait_window Allert)
      # Give the window manager a moment to frame it, then read the frame's extents from it.
      for _ in $(seq 30); do [[ "$(xprop -id "$alert" _NET_FRAME_EXTENTS)" == *=* ]] && break; sleep 0.1; done
      sleep 0.5
      IFS=', ' read -r left right top bottom <<<"$(xprop -id "$alert" _NET_FRAME_EXTENTS | sed 's/.*= //')"
      [ -n "$bottom" ] || fail "openbox set no frame extents"
      [ $((top + bottom)) -gt 0 ] || fail "openbox drew no frame ($left $right $top $bottom)"
      read -r x y w h <<<"$(geometry_of "$alert")"
      outer="$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
      [ "$outer" = "207 512 229 142" ] ||
        fail "the alert's frame stands at $outer (client ${w}x$h at $x,$y; frame $left $right $top $bottom) ($run run)"
      # Its button is still inside what the frame leaves.
      [ "$h" -ge $((80 + 25)) ] || fail "the client area of ${w}x$h cuts off the button"
      timeout 3 xdotool windowfocus --sync "$alert" 2>/dev/null || true
      xdotool key Return
      wait_gone Allert
      if [ "$run" = first ]; then
        # A second refused load shows it the same.
        click_on_page $((8 + 37)) $((328 + 12))
        chooser=$(wait_window Open)
        sleep 0.5
        xdotool windowfocus "$chooser" 2>/dev/null || true
        xdotool key Return
      fi
    done
    click_at $((294 + 37)) $((396 + 11))  # Cancel
    expect_exit_0
    ;;

  *)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
