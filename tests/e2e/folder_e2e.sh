#!/usr/bin/env bash
# tests/e2e/folder_e2e.sh CASE BRISOLET PIXEL_WATCH: the saver ("brisolet /s") showing a design's
# folder, end to end, under an Xvfb of its own. The folders hold short videos of one colour each
# (made with ffmpeg), pictures (ImageMagick) and files that are neither; the middle of the picture
# is watched about every millisecond as the X server holds it (PIXEL_WATCH,
# tests/e2e/FolderPixelWatch.cpp), which gives the colours the screen showed there and when each
# began: the clips in turn, each once, and no frame of black (or of anything else) between them.
# "folder_e2e.sh --list" prints every case name (tests/e2e/folder.cmake reads it).
set -euo pipefail

cases="videos_in_name_order_skipping_a_broken_one shuffled_runs_differ_and_never_repeat_a_clip
pictures_change_on_time file_added_plays_in_the_next_round random_start_differs_from_run_to_run
missing_folder_is_the_missing_file_error nothing_playable_is_said_once_on_black
stalled_share_never_holds_the_screen"
if [ "${1:-}" = --list ]; then
  tr ' ' '\n' <<<"$cases" | grep .
  exit 0
fi

source "$(dirname "$0")/e2e_lib.sh"
case_name=${1:?case}
brisolet=${2:?brisolet}
pixel_watch=${3:?pixel watch}
here=$(cd "$(dirname "$0")" && pwd)

# The stalled share (tests/e2e/stalled_share.py, on the kernel's FUSE) is mounted in a mount
# namespace of the case's own; it needs root and /dev/fuse, and the case is skipped otherwise
# (ctest sees exit code 77 as a skip).
if [ "$case_name" = stalled_share_never_holds_the_screen ] && [ -z "${BRISOLET_FOLDER_NS:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || [ ! -c /dev/fuse ] || ! grep -qw fuse /proc/filesystems ||
    ! unshare -m true 2>/dev/null; then
    echo "SKIP ($case_name): needs root, /dev/fuse and a private mount namespace (unshare -m)"
    exit 77
  fi
  BRISOLET_FOLDER_NS=1 exec unshare -m --propagation private "$0" "$@"
fi

e2e_begin
screen_w=1024
screen_h=768
use_config_home
folder="$work/shown"
mkdir -p "$folder"

# --- fixtures ------------------------------------------------------------------------------------
# clip FILE COLOUR [SECONDS [FPS]]: an AVI (Motion JPEG) of 160 x 120 in one colour.
clip() {
  ffmpeg -v error -y -f lavfi -i "color=c=$2:s=160x120:r=${4:-10}:d=${3:-1}" -c:v mjpeg -q:v 2 "$1" \
    >>"$work/ffmpeg.out" 2>&1 || fail "no video $1"
}
# broken FILE: an AVI's header and nothing after it: a video by its first bytes that does not open.
broken() { clip "$work/whole.avi" white; head -c 200 "$work/whole.avi" >"$1"; }

# folder_design VIDEO_IMAGE [NAME=VALUE...]: the design shows $folder, 320 x 240 in the middle of the
# screen (or its pictures at 100 x 80), with the folder's values given.
folder_design() {
  local video=$1 kv
  shift
  write_design VideoImage="$video" Hsize=320 Vsize=240 Pos=3 ImageWidth=100 ImageHeight=80
  printf '"Folder"="%s"\n' "$folder" >>"$settings"
  for kv in "$@"; do printf '"%s"=%s\n' "${kv%%=*}" "$(dword "${kv#*=}")" >>"$settings"; done
}

# --- watching the screen -------------------------------------------------------------------------
# watch_saver MS: starts the saver and watches the middle of the screen for MS milliseconds from
# just before the saver starts; the changes go to $work/watch.txt. The saver is ended afterwards.
watch_saver() {
  "$pixel_watch" 512 384 "$1" >"$work/watch.txt" &
  local watcher=$!
  pids+=("$watcher")
  start_app /s
  wait "$watcher" || fail "the pixel watch failed"
  kill -0 "$app_pid" 2>/dev/null || fail "the saver ended by itself"
  kill -TERM "$app_pid"
  expect_exit_0 5
}

# runs: the colours the watch saw, one line each "COLOUR START_MS END_MS", consecutive samples of
# one colour joined; the black before the first picture left out, and the last run's end the
# watch's end. Colours: red, lime, blue, yellow, black, or other(r,g,b).
runs() {
  awk -v total="$1" '
    function name(r, g, b) {
      if (r > 200 && g < 70 && b < 70) return "red"
      if (g > 200 && r < 70 && b < 70) return "lime"
      if (b > 200 && r < 70 && g < 70) return "blue"
      if (r > 200 && g > 200 && b < 70) return "yellow"
      if (r < 20 && g < 20 && b < 20) return "black"
      return "other(" r "," g "," b ")"
    }
    {
      c = name($2, $3, $4)
      if (!started && c == "black") next
      started = 1
      if (c != last) {
        if (last != "") print last, from, $1
        last = c; from = $1
      }
    }
    END { if (last != "") print last, from, total }' "$work/watch.txt"
}

# colours_seen: the colours of the runs, in order, on one line.
colours_seen() { runs "$1" | awk '{printf "%s%s", sep, $1; sep = " "} END {print ""}'; }

# expect_no_gap MS: fails when the screen showed anything but the clips' colours (black between
# two clips, a frame of something else) once the first clip was up.
expect_no_gap() {
  local odd
  odd=$(runs "$1" | awk '$1 != "red" && $1 != "lime" && $1 != "blue" && $1 != "yellow"')
  [ -z "$odd" ] || fail "between the clips the screen showed: $odd (all: $(colours_seen "$1"))"
}

# expect_runs_last LOW HIGH MS: fails unless every run but the last lasted LOW to HIGH ms.
expect_runs_last() {
  local bad
  bad=$(runs "$3" | sed '$d' | awk -v lo="$1" -v hi="$2" '{d = $3 - $2; if (d < lo || d > hi) print $1, d " ms"}')
  [ -z "$bad" ] || fail "runs not of $1 to $2 ms: $bad (all: $(runs "$3" | tr '\n' ';'))"
}

start_x
xdotool mousemove 500 400

case "$case_name" in
  videos_in_name_order_skipping_a_broken_one)
    # Three clips of a second and a broken one between them: by name, each once, then the first
    # again; one line on standard error for the broken one.
    clip "$folder/1 red.avi" red
    clip "$folder/2 lime.avi" lime
    broken "$folder/2b broken.avi"
    clip "$folder/10 blue.avi" blue
    echo "a text file beside the clips" >"$folder/notes.txt"
    folder_design 1
    watch_saver 7600
    seen=$(colours_seen 7600)
    case "$seen" in
      "red lime blue red lime blue"*) ;;
      *) fail "the clips came as: $seen" ;;
    esac
    expect_no_gap 7600
    # Each plays once through: a second (a clip played twice would stand two).
    expect_runs_last 850 1200 7600
    [ "$(grep -c 'broken' "$work/app.err")" = 1 ] || fail "not one line for the broken clip: $(cat "$work/app.err")"
    grep -q "2b broken.avi.*skipped" "$work/app.err" || fail "the line does not name the broken clip: $(cat "$work/app.err")"
    ! grep -q "notes.txt" "$work/app.err" || fail "the text file was reported"
    [ -z "$(visible "Brisolet Screen Saver Designer")" ] || fail "an error box came"
    ;;
  shuffled_runs_differ_and_never_repeat_a_clip)
    clip "$folder/a.avi" red 0.5
    clip "$folder/b.avi" lime 0.5
    clip "$folder/c.avi" blue 0.5
    folder_design 1 Order=1
    orders=""
    for run in $(seq 10); do
      watch_saver 3600
      expect_no_gap 3600
      # The same clip twice in a row would stand as one run of a second.
      expect_runs_last 380 700 3600
      seen=$(colours_seen 3600)
      first=$(echo "$seen" | cut -d' ' -f1-3)
      [ "$(echo "$first" | tr ' ' '\n' | sort -u | wc -l)" = 3 ] || fail "run $run: the first round was $seen"
      orders="$orders$first"$'\n'
      cp "$work/watch.txt" "$work/watch$run.txt"
    done
    [ "$(echo -n "$orders" | sort -u | wc -l)" -ge 2 ] || fail "ten runs, one order: $(echo "$orders" | head -n 1)"
    ;;
  pictures_change_on_time)
    convert -size 100x80 xc:red "$folder/1.png"
    convert -size 100x80 xc:lime "$folder/2.jpg"
    convert -size 100x80 xc:blue -type TrueColor "BMP3:$folder/3.bmp"
    folder_design 0 PictureSeconds=1
    watch_saver 4700
    seen=$(colours_seen 4700)
    case "$seen" in
      "red lime blue red"*) ;;
      *) fail "the pictures came as: $seen" ;;
    esac
    expect_no_gap 4700
    expect_runs_last 900 1100 4700
    ;;
  file_added_plays_in_the_next_round)
    clip "$folder/a.avi" red
    clip "$folder/c.avi" blue
    clip "$work/b.avi" lime
    folder_design 1
    "$pixel_watch" 512 384 5600 >"$work/watch.txt" &
    watcher=$!
    pids+=("$watcher")
    start_app /s
    # Once the first clip plays, b.avi comes into the folder (whole, as a copy renamed into it).
    for _ in $(seq 100); do
      [ "$(runs 100000 | head -n 1 | cut -d' ' -f1)" = red ] && break
      sleep 0.05
    done
    cp "$work/b.avi" "$folder/.b.part" && mv "$folder/.b.part" "$folder/b.avi"
    wait "$watcher"
    kill -TERM "$app_pid"
    expect_exit_0 5
    seen=$(colours_seen 5600)
    case "$seen" in
      "red blue red lime blue"*) ;;
      *) fail "the clips came as: $seen" ;;
    esac
    expect_no_gap 5600
    ;;
  random_start_differs_from_run_to_run)
    # One video of a minute whose red grows by 4 a second (and blue falls): its colour tells the
    # time it shows. Ten starts, each at a random time: at least five different first frames.
    ffmpeg -v error -y -f lavfi -i "color=c=black:s=160x120:r=5:d=60" \
      -vf "geq=r='4*T':g='0':b='255-4*T'" -c:v mjpeg -q:v 2 "$work/minute.avi" >>"$work/ffmpeg.out" 2>&1 ||
      fail "no video"
    write_design VideoImage=1 FileName="$work/minute.avi" Hsize=320 Vsize=240 Pos=3
    printf '"RandomStart"=%s\n' "$(dword 1)" >>"$settings"
    firsts=""
    for run in $(seq 10); do
      watch_saver 1500
      # The first colour shown that is not black, its red in steps of 8 (two seconds).
      first=$(awk '$2 + $3 + $4 > 60 {print int($2 / 8); exit}' "$work/watch.txt")
      [ -n "$first" ] || fail "run $run showed no picture"
      firsts="$firsts$first"$'\n'
    done
    [ "$(echo -n "$firsts" | sort -u | wc -l)" -ge 5 ] ||
      fail "ten starts showed fewer than five first frames: $(echo -n "$firsts" | tr '\n' ' ')"
    ;;
  missing_folder_is_the_missing_file_error)
    rmdir "$folder"
    folder_design 1
    start_app /s
    wait_window "Brisolet Screen Saver Designer" >/dev/null
    grep -q "The video folder $folder does not exist\.$" "$work/app.err" ||
      fail "the error does not name the folder: $(cat "$work/app.err")"
    take_shot
    kill -TERM "$app_pid"
    expect_exit_0 5
    ;;
  nothing_playable_is_said_once_on_black)
    echo "no video" >"$folder/a.avi"
    convert -size 100x80 xc:red "$folder/picture.png"
    folder_design 1
    watch_saver 2500
    [ -z "$(runs 2500)" ] || fail "the screen showed: $(colours_seen 2500)"
    [ "$(grep -c "holds no video" "$work/app.err")" = 1 ] || fail "not said once: $(cat "$work/app.err")"
    [ -z "$(visible "Brisolet Screen Saver Designer")" ] || fail "an error box came"
    ;;
  stalled_share_never_holds_the_screen)
    # The folder holds a link to a file on a share that answers a look at the file but never a
    # read of it: the saver's folder show waits on its own thread for ever, while the window is up
    # and black and a key ends the saver at once, with status 0 and no error box.
    share_pid=""
    e2e_after_stop() {
      [ -n "$share_pid" ] && kill "$share_pid" 2>/dev/null || true
      umount -l "$work/share" 2>/dev/null || true
    }
    clip "$work/clip.avi" red
    mkdir -p "$work/share"
    python3 "$here/stalled_share.py" "$work/share" "$work/clip.avi" "$work/held.log" >"$work/share.out" 2>&1 &
    share_pid=$!
    pids+=("$share_pid")
    for _ in $(seq 50); do grep -q ready "$work/share.out" 2>/dev/null && break; sleep 0.1; done
    [ -f "$work/share/video.avi" ] || fail "the share did not mount"
    : >"$work/held.log"
    ln -s "$work/share/video.avi" "$folder/video.avi"
    folder_design 1
    start_app /s
    saver=$(wait_window SaverForm)
    for _ in $(seq 100); do [ -s "$work/held.log" ] && break; sleep 0.1; done
    [ -s "$work/held.log" ] || fail "the saver never read the share's file"
    sleep 0.3
    expect_running "while its folder show waited"
    take_shot
    [ "$(convert "$shot" -fill white +opaque black -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:)" = 0 ] ||
      fail "the saver's screen is not black"
    timeout 3 xdotool windowfocus --sync "$saver" 2>/dev/null || true
    start=$(date +%s%N)
    xdotool key a
    while kill -0 "$app_pid" 2>/dev/null; do
      [ $((($(date +%s%N) - start) / 1000000)) -lt 5000 ] || fail "the saver still runs 5 s after the key"
      sleep 0.01
    done
    ms=$((($(date +%s%N) - start) / 1000000))
    rc=0
    wait "$app_pid" || rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0"
    echo "ended $ms ms after the key"
    # Measured from before xdotool starts to the end of the whole process; room for a busy machine.
    [ "$ms" -le 300 ] || fail "the saver took $ms ms to end"
    [ -z "$(grep -a '^brisolet:' "$work/app.err")" ] || fail "the saver said: $(grep -a '^brisolet:' "$work/app.err")"
    ;;
  *)
    fail "no such case"
    ;;
esac
exit 0
