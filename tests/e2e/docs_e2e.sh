#!/usr/bin/env bash
# tests/e2e/docs_e2e.sh CASE BRISOLET DOCS: the end-to-end cases whose screenshots the README shows,
# each a test of what it shows. The built program runs under an Xvfb of its own with a settings
# folder of its own, on a video (ffmpeg's test pattern) and a picture (ImageMagick) made here; the
# designer is driven with xdotool at its controls' places and through the real file dialog.
#   video_loaded       the Video page plays the chosen video in its preview, at the size and place
#                      that the README's model screen gives -> DOCS/designer-video-loaded.png
#   image_loaded       the Image page shows the chosen picture pixel for pixel, centred
#                      -> DOCS/designer-image-loaded.png
#   saver_full_screen  "brisolet /s" on 1280 x 720 shows the picture at its anchor on black, and
#                      nothing else -> DOCS/saver-full-screen.png (at half size)
#   exit_status        the README's table of exit statuses and the manual page's (DOCS/brisolet.6)
#                      against the program: a case of each row, run, must end with the status of
#                      the one row of each table that names it, and every row's status must occur
# A still picture is copied to DOCS only when it differs from the one there; a picture of a playing
# video differs at every run, so it is written only when DOCS has none yet or when
# BRISOLET_REFRESH_DOCS=1: a test run leaves the work tree as it was.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}
docs=${3:?docs folder}

e2e_begin --keep-copy

use_config_home

# --- the pictures for the README -----------------------------------------------------------------
# keep_still NEW DOC: copies NEW to DOC unless DOC shows the same picture already.
keep_still() {
  mkdir -p "$(dirname "$2")"
  if [ -e "$2" ]; then
    local d
    d=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
    [ "${d%% *}" = "0" ] && return 0
  fi
  cp "$1" "$2"
}

# keep_moving NEW DOC: copies NEW to DOC when there is no DOC yet or BRISOLET_REFRESH_DOCS=1.
keep_moving() {
  mkdir -p "$(dirname "$2")"
  [ ! -e "$2" ] || [ "${BRISOLET_REFRESH_DOCS:-}" = 1 ] || return 0
  cp "$1" "$2"
}

# --- fixtures ------------------------------------------------------------------------------------
# make_picture FILE: a 240 x 160 landscape, 24 bits a pixel and uncompressed: a sky from deep to
# pale blue, a yellow sun, two green hills. No pixel of it is black, so on the saver's black screen
# everything that is not black is the picture.
make_picture() {
  convert -size 240x160 gradient:'#1a4d9e-#a8dcf8' \
    -fill '#ffd23f' -draw 'circle 178,46 178,22' \
    -fill '#2e8b57' -draw 'ellipse 64,172 130,72 180,360' \
    -fill '#5cc46f' -draw 'ellipse 204,178 110,56 180,360' \
    -type TrueColor "BMP3:$1" || fail "no picture"
  [ "$(convert "$1" -fill white +opaque black -negate -format '%[fx:int(mean*w*h+0.5)]' info:)" = 0 ] ||
    fail "the picture has black pixels"
}

# make_test_video FILE: ten seconds of ffmpeg's test pattern (colour bars, a moving band of hues and
# a counter) at 320 x 240 and 10 frames a second, MJPEG in an AVI.
make_test_video() {
  ffmpeg -v error -y -f lavfi -i "testsrc=s=320x240:r=10:d=10" -c:v mjpeg -pix_fmt yuvj420p -q:v 2 "$1" \
    >"$work/ffmpeg.out" 2>&1 || fail "no video"
}

# --- the designer --------------------------------------------------------------------------------
# Positions on a page are those of the form description (click_on_page, e2e_lib.sh).
dialog_shot() {  # a screenshot of the dialog into $1
  import -window "$dialog" "$1" 2>/dev/null || fail "no screenshot of the dialog"
}

open_dialog() {
  start_x
  start_app /c
  dialog=$(wait_window ConfigForm)
  sleep 1
}

# mouse_away: the pointer off the dialog, so that the status bar shows the title again.
mouse_away() {
  xdotool mousemove 1000 740
  sleep 0.5
}

click_ok() {
  click_at $((210 + 37)) $((396 + 11))
  expect_exit_0
}

# colour_count PICTURE GEOMETRY: how many different colours that part of the picture holds.
colour_count() { convert "$1" -crop "$2" +repage -format '%k' info:; }

# wait_colours GEOMETRY SHOT: waits until that part of the dialog shows a picture of many colours
# (the video's bars and band), its last screenshot in SHOT.
wait_colours() {
  for _ in $(seq 50); do
    dialog_shot "$2"
    [ "$(colour_count "$2" "$1")" -gt 100 ] && return 0
    sleep 0.2
  done
  fail "the preview ($1) shows $(colour_count "$2" "$1") colours, not the video"
}

# --- the cases -----------------------------------------------------------------------------------
case "$case_name" in
  video_loaded)
    make_test_video "$work/pattern.avi"
    # Frame 0 as ffmpeg decodes it from the file: the bars and the circle stand still from frame
    # to frame, so their colours are those of every frame the preview shows.
    ffmpeg -v error -y -i "$work/pattern.avi" -frames:v 1 "$work/frame.png" || fail "ffmpeg cannot read the video back"
    open_dialog
    click_tab Video
    click_on_page $((56 + 76)) $((320 + 12))  # BtnChooseVid
    choose_file "$work/pattern.avi"
    # ShowPanel at (72, 8), 214 x 160, stands for the model screen the README names ("as on a model
    # W x H screen"): sizes are divided by W div 214 and H div 160, and the centre anchor halves
    # panel and video separately. On 1024 x 768 the video's default 320 x 240 shows as 80 x 60 at
    # (67, 50), and 640 x 480 as 160 x 120 at (27, 20).
    read -r model_w model_h <<<"$(tr '\n' ' ' <"$docs/../README.md" |
      sed -n 's/.*as on a model \([0-9]*\) x \([0-9]*\) screen.*/\1 \2/p')"
    [ -n "${model_h:-}" ] || fail "the README names no model screen of the Video page's preview"
    sx=$((model_w / 214)) sy=$((model_h / 160))
    wait_colours "$((320 / sx))x$((240 / sy))+$((page_x + 72 + 107 - 320 / sx / 2))+$((page_y + 8 + 80 - 240 / sy / 2))" \
      "$work/video.png"
    click_on_page $((16 + 248 + 24)) $((176 + 16 + 12))  # Btn640
    mouse_away
    left=$((page_x + 72 + 107 - 640 / sx / 2)) top=$((page_y + 8 + 80 - 480 / sy / 2))
    preview="$((640 / sx))x$((480 / sy))+$left+$top"
    wait_colours "$preview" "$work/video.png"
    # At half the video's size, each place of the preview shows the colour of the video's place at
    # twice its coordinates: the bars left and right of the circle, above and below it, and inside.
    for p in "10 20" "50 20" "270 20" "310 20" "50 225" "270 225" "160 120" "130 60"; do
      read -r vx vy <<<"$p"
      read -r r g b <<<"$(pixel_of "$work/frame.png" "$vx" "$vy" down)"
      is_colour "$work/video.png" $((left + vx / 2)) $((top + vy / 2)) "$r" "$g" "$b" ||
        fail "the preview at ($((vx / 2)), $((vy / 2))) is ($(pixel_of "$work/video.png" $((left + vx / 2)) $((top + vy / 2)) down)), the video's ($vx, $vy) is ($r $g $b)"
    done
    # Around the preview the panel is black: the video stays inside its rectangle.
    for p in "$((left - 4)) $((top + 60))" "$((left + 164)) $((top + 60))" \
             "$((left + 80)) $((top - 4))" "$((left + 80)) $((top + 124))"; do
      read -r x y <<<"$p"
      is_colour "$work/video.png" "$x" "$y" 0 0 0 ||
        fail "the panel at ($x, $y) beside the preview is ($(pixel_of "$work/video.png" "$x" "$y" down)), not black"
    done
    # It plays: the moving band and the counter change the picture.
    moved=""
    for _ in $(seq 20); do
      sleep 0.25
      dialog_shot "$work/video2.png"
      convert "$work/video.png" -crop "$preview" +repage "$work/part-a.png"
      convert "$work/video2.png" -crop "$preview" +repage "$work/part-b.png"
      d=$(compare -metric AE -fuzz 10% "$work/part-a.png" "$work/part-b.png" null: 2>&1 || true)
      [ "${d%% *}" -gt 100 ] && { moved=yes; break; }
    done
    [ -n "$moved" ] || fail "the video in the preview does not play"
    keep_moving "$work/video2.png" "$docs/designer-video-loaded.png"
    click_ok
    grep -q "^\"FileName\"=\"$work/pattern.avi\"$" "$settings" || fail "OK did not store the video"
    expect_dword Hsize 640
    expect_dword Vsize 480
    ;;

  image_loaded)
    make_picture "$work/landscape.bmp"
    open_dialog
    click_tab Image
    click_on_page $((56 + 76)) $((320 + 12))  # BtnChooseImage
    choose_file "$work/landscape.bmp"
    # ImagePanel at (16, 8), 321 x 217: the 240 x 160 picture at its own size, centred at
    # (321 / 2 - 120, 217 / 2 - 80) = (40, 28) inside it. Wait for the sun.
    left=$((page_x + 16 + 40)) top=$((page_y + 8 + 28))
    for _ in $(seq 50); do
      dialog_shot "$work/image.png"
      is_colour "$work/image.png" $((left + 178)) $((top + 46)) 255 210 63 && break
      sleep 0.2
    done
    # The saver is to show the image.
    click_on_page $((16 + 24 + 10)) $((232 + 40 + 8))  # RbtImage
    mouse_away
    dialog_shot "$work/image.png"
    # Every pixel of the picture where it belongs, and the panel's face around it.
    convert "$work/image.png" -crop "240x160+$left+$top" +repage "$work/shown.png"
    d=$(compare -metric AE "$work/shown.png" "$work/landscape.bmp" null: 2>&1 || true)
    [ "${d%% *}" = 0 ] || fail "the preview differs from the picture in $d pixels"
    read -r fr fg fb <<<"$(pixel_of "$work/image.png" $((page_x + 16 + 8)) $((page_y + 8 + 8)) down)"
    for p in "$((left - 3)) $((top + 80))" "$((left + 243)) $((top + 80))" \
             "$((left + 120)) $((top - 3))" "$((left + 120)) $((top + 163))"; do
      read -r x y <<<"$p"
      [ "$(pixel_of "$work/image.png" "$x" "$y" down)" = "$fr $fg $fb" ] ||
        fail "the panel at ($x, $y) is ($(pixel_of "$work/image.png" "$x" "$y" down)), not its face ($fr $fg $fb)"
    done
    keep_still "$work/image.png" "$docs/designer-image-loaded.png"
    click_ok
    grep -q "^\"ImageFile\"=\"$work/landscape.bmp\"$" "$settings" || fail "OK did not store the picture"
    expect_dword VideoImage 0
    expect_dword ImageWidth 240
    expect_dword ImageHeight 160
    ;;

  saver_full_screen)
    # The picture at twice its size, 480 x 320, at the centre anchor of 1280 x 720: (400, 200).
    make_picture "$work/landscape.bmp"
    write_design VideoImage=0 ImageFile="$work/landscape.bmp" ImageWidth=480 ImageHeight=320 Pos=3
    screen_w=1280 screen_h=720
    start_x
    xdotool mousemove 640 360
    start_app /s
    saver=$(wait_window SaverForm)
    read -r _ _ sw sh <<<"$(geometry_of "$saver")"
    [ "$sw $sh" = "1280 720" ] || fail "the saver's window is ${sw}x$sh, not the screen"
    # The screen as it must be: black, and the picture with each of its pixels doubled.
    convert -size 1280x720 xc:black \( "$work/landscape.bmp" -sample '480x320!' \) \
      -geometry +400+200 -composite "$work/expected.png"
    d=""
    for _ in $(seq 20); do
      sleep 0.25
      take_shot
      d=$(compare -metric AE "$work/expected.png" "$shot" null: 2>&1 || true)
      [ "${d%% *}" = 0 ] && break
    done
    [ "${d%% *}" = 0 ] ||
      fail "$d pixels of the screen differ from the picture at the centre on black (it covers $(convert "$shot" -format '%@' info:))"
    convert "$shot" -resize 50% "$work/half.png"
    keep_still "$work/half.png" "$docs/saver-full-screen.png"
    timeout 3 xdotool windowfocus --sync "$saver" 2>/dev/null || true
    xdotool key a
    expect_exit_0 5
    ;;

  exit_status)
    readme=$docs/../README.md man=$docs/brisolet.6
    # The README's table of exit statuses and the manual page's, each row as "STATUS<tab>TEXT".
    awk '/^The exit status/ {on = 1; next}
      on && /^\| *[0-9]+ *\|/ {
        line = $0; gsub(/`/, "", line); n = split(line, f, "|"); s = f[2]; gsub(/ /, "", s)
        print s "\t" f[3]; seen = 1; next }
      on && seen {exit}' "$readme" >"$work/readme-rows"
    # Rendered without hyphenation on one long line a paragraph, so that each row is one line.
    groff -man -Tascii -rLL=2000n -rHY=0 -P-c -P-b -P-o -P-u "$man" 2>/dev/null |
      awk '/^EXIT STATUS/ {on = 1; next} on && /^[^ ]/ {exit}
        on && /^ +[0-9]+ +/ {s = $1; sub(/^ +[0-9]+ +/, ""); print s "\t" $0}' >"$work/man-rows"
    [ -s "$work/readme-rows" ] || fail "the README has no table of exit statuses"
    [ -s "$work/man-rows" ] || fail "the manual page has no EXIT STATUS section"
    [ "$(cut -f 1 "$work/readme-rows")" = "$(cut -f 1 "$work/man-rows")" ] ||
      fail "the README gives the statuses $(cut -f 1 "$work/readme-rows" | xargs), the manual page $(cut -f 1 "$work/man-rows" | xargs)"
    checked=()
    # expect_documented PHRASE STATUS: the one row of each table that says PHRASE gives STATUS, the
    # status the program ended with.
    expect_documented() {
      local rows doc want
      for doc in readme man; do
        rows=$(grep -cF -- "$1" "$work/$doc-rows" || true)
        [ "$rows" = 1 ] || fail "'$1' is in $rows rows of the $doc's table of exit statuses, not in one"
        want=$(grep -F -- "$1" "$work/$doc-rows" | cut -f 1)
        [ "$want" = "$2" ] || fail "the $doc gives status $want for '$1'; the program ended with $2"
      done
      checked+=("$2")
      echo "ok status $2: $1"
    }
    # status_of ARG...: the program's exit status for that command line, within 10 seconds.
    status_of() {
      local rc=0
      timeout -s KILL 10 "$brisolet" "$@" >"$work/status.out" 2>"$work/status.err" || rc=$?
      echo "$rc"
    }
    # wait_exit PID: sets $ended to its exit status, once it has ended by itself within 10 seconds.
    wait_exit() {
      ended=0
      for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
      kill -0 "$1" 2>/dev/null && fail "brisolet still runs 10 s on"
      wait "$1" || ended=$?
    }

    expect_documented "--help" "$(status_of --help)"
    expect_documented "--version" "$(status_of --version)"
    expect_documented "unknown option" "$(status_of /x)"
    expect_documented "not a number" "$(status_of /p abc)"
    expect_documented "--fit with the designer" "$(status_of --fps)"
    expect_documented "--fit with the designer" "$(status_of --fit fill)"
    expect_documented "no display to draw on" "$(unset DISPLAY WAYLAND_DISPLAY; status_of /s)"
    expect_documented "cannot be read or is not a design file" "$(status_of /s --design "$work/none.bri")"
    printf 'REGEDIT4\n' >"$work/not-a-design.bri"
    expect_documented "cannot be read or is not a design file" "$(status_of -root --design "$work/not-a-design.bri")"
    start_x
    expect_documented "does not exist" "$(status_of /p 0x7ffffffe)"
    expect_documented "and /a" "$(status_of /a 1)"

    # The saver ended by a key.
    write_design
    start_app /s
    saver=$(wait_window SaverForm)
    timeout 3 xdotool windowfocus --sync "$saver" 2>/dev/null || true
    xdotool key a
    wait_exit "$app_pid"
    expect_documented "ended by input" "$ended"
    # SIGTERM once the saver shows.
    start_app /s
    wait_window SaverForm >/dev/null
    kill -TERM "$app_pid"
    wait_exit "$app_pid"
    expect_documented "SIGTERM once it runs" "$ended"
    # The error box of a damaged settings file, which ends the saver once answered.
    printf 'garbage\n' >"$settings"
    start_app /s
    box=$(wait_window "Brisolet Screen Saver Designer")
    timeout 3 xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    wait_exit "$app_pid"
    expect_documented "error box" "$ended"
    # SIGTERM as soon as the program runs (its name is the process's): before it handles the signal.
    # It sets that up within some tens of milliseconds, so a try whose signal comes later ends with
    # 0 and is made again.
    write_design
    early=""
    for _ in $(seq 5); do
      "$brisolet" /s >"$work/early.out" 2>&1 &
      pid=$!
      pids+=("$pid")
      comm=""
      while [ "$comm" != brisolet ]; do read -r comm <"/proc/$pid/comm" || break; done
      kill -TERM "$pid"
      wait_exit "$pid"
      early=$ended
      [ "$early" = 0 ] || break
    done
    expect_documented "SIGTERM in the program's first milliseconds" "$early"

    # Every row of the tables is a status that some case above ended with.
    while read -r status; do
      printf '%s\n' "${checked[@]}" | grep -qx "$status" ||
        fail "the tables give status $status, which no case here ends with"
    done < <(cut -f 1 "$work/readme-rows")
    ;;

  *)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
