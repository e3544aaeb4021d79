#!/usr/bin/env bash
# tests/e2e/reliability_e2e.sh CASE BRISOLET STORE_WRITER: one reliability case of the whole
# program. Faults a user meets (a full disk, a read-only settings folder, a process killed while it
# writes, two designers pressing OK at once) and damaged inputs of every kind the program opens
# (settings files, design files, bitmaps, AVI videos), each made here from a good file by cutting it
# short or flipping bits. What must hold: nothing crashes (exit code 0, no signal), nothing hangs,
# a refusal is a clear message (the error box, whose text the program also prints on stderr, or the
# alert), and nothing stored is lost or damaged.
#
# The full-disk and read-only cases (OK and the File page's Save) mount a small tmpfs or a read-only
# bind mount in a mount namespace of their own (unshare -m), so nothing leaks out of the case; they
# need root and are skipped with a message otherwise (ctest sees exit code 77 as a skip).
#
# STORE_WRITER is tests/e2e/ReliabilityStoreWriter.cpp, the designer's OK write in a loop.
# "reliability_e2e.sh --list" prints every case name (tests/e2e/reliability.cmake reads it).
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

# --- the damaged inputs: NAME KIND DAMAGE EXPECT -------------------------------------------------
# KIND: settings (run as /s and /c), bitmap and avi (the saver's design, /s), design (loaded on the
# designer's File page through the real file dialog), stored_bitmap (the designer's stored picture).
# DAMAGE: cut:N (the first N bytes), cut:half, cut:-N (all but the last N), flip:OFFSET:MASK (XOR one
# byte; OFFSET LN+C is byte C of line N, counting from 0), random:SEED:COUNT (COUNT bytes at seeded
# offsets, each XOR a seeded mask).
# EXPECT: box (the error box, its text matching the extended regular expression after the "=", if
# any; it has no spaces, "." stands for one), alert (the File page's refusal), shown (no message;
# the picture or video is on the screen), loaded (the design was loaded and OK stores it), dialog
# (the designer opened with no message), or any (no crash, no hang, and a message or a picture). A
# settings row may give the designer's own EXPECT after the saver's. KIND bitmap is 24 bits a pixel
# uncompressed, rle_bitmap 8 bits with a palette and run-length compressed; avi is Motion JPEG,
# msvideo1 MS Video 1.
damage_table() {
  cat <<'EOF'
settings_empty               settings  cut:0          box=\.reg
settings_header_only         settings  cut:10         blank          dialog
settings_cut_in_key_line     settings  cut:30         box=\.reg
settings_cut_after_key       settings  cut:51         box=Failed.to.get.data.for.'Vsize'
settings_cut_in_a_value      settings  cut:-40        box=\.reg
settings_cut_last_line       settings  cut:-29        box=Failed.to.get.data.for.'ImageHeight'
settings_cut_half            settings  cut:half       box
settings_first_byte          settings  flip:0:0x20    box=\.reg
settings_quote_of_a_name     settings  flip:60:0x01   box=\.reg
settings_dword_word          settings  flip:L4+8:0x01 box=\.reg
settings_random_1            settings  random:1:3     any
settings_random_2            settings  random:2:3     any
settings_random_3            settings  random:3:8     any
settings_random_4            settings  random:4:8     any
bitmap_empty                 bitmap    cut:0          box=Bitmap.image.is.not.valid
bitmap_signature_only        bitmap    cut:2          box=Bitmap.image.is.not.valid
bitmap_cut_in_header         bitmap    cut:30         box=Bitmap.image.is.not.valid
bitmap_header_no_pixels      bitmap    cut:54         box=Bitmap.image.is.not.valid
bitmap_cut_half              bitmap    cut:half       box=Bitmap.image.is.not.valid
bitmap_cut_last_byte         bitmap    cut:-1         box=Bitmap.image.is.not.valid
bitmap_signature_flipped     bitmap    flip:0:0x01    box=Bitmap.image.is.not.valid
bitmap_width_huge            bitmap    flip:21:0x40   box=Bitmap.image.is.not.valid
bitmap_height_huge_negative  bitmap    flip:25:0x80   box=Bitmap.image.is.not.valid
bitmap_depth_24_to_16        bitmap    flip:28:0x08   shown
bitmap_data_offset_far       bitmap    flip:12:0x10   box=Bitmap.image.is.not.valid
bitmap_pixels_flipped        bitmap    flip:5000:0xff shown
bitmap_random_1              bitmap    random:1:4     any
bitmap_random_2              bitmap    random:2:16    any
rle_bitmap_cut_half          rle_bitmap cut:half      any
rle_bitmap_random_1          rle_bitmap random:1:16   any
rle_bitmap_random_2          rle_bitmap random:2:64   any
avi_empty                    avi       cut:0          box=clip.avi
avi_cut_in_riff_header       avi       cut:8          box=clip.avi
avi_cut_in_stream_header     avi       cut:200        box=clip.avi
avi_cut_half                 avi       cut:half       any
avi_cut_last_bytes           avi       cut:-100       any
avi_riff_flipped             avi       flip:0:0x01    box=clip.avi
avi_form_flipped             avi       flip:8:0x01    box=clip.avi
avi_random_1                 avi       random:1:8     any
avi_random_2                 avi       random:2:32    any
avi_random_3                 avi       random:3:128   any
msvideo1_cut_half            msvideo1  cut:half       any
msvideo1_random_1            msvideo1  random:1:32    any
design_empty                 design    cut:0          alert
design_cut_in_header         design    cut:10         alert
design_header_flipped        design    flip:3:0x20    alert
design_cut_after_header      design    cut:35         box=is.not.a.valid.integer.value
design_cut_in_values         design    cut:-40        box=is.not.a.valid.integer.value
design_integer_flipped       design    flip:L2+1:0x40 box='2t0'.is.not.a.valid.integer.value
design_random_1              design    random:1:2     any
design_random_2              design    random:2:4     any
design_random_3              design    random:3:8     any
stored_bitmap_cut_half       stored_bitmap cut:half   box=Bitmap.image.is.not.valid
stored_bitmap_signature      stored_bitmap flip:0:0x01 box=Bitmap.image.is.not.valid
EOF
}

fault_cases=(
  ok_on_full_disk
  ok_on_read_only_folder
  ok_on_read_only_file
  design_save_on_full_disk
  design_save_on_read_only_folder
  store_writes_killed_at_random
  designer_killed_after_ok
  two_store_writers_and_a_reader
  two_designers_press_ok_at_once
)

# --- hostile files: NAME SECONDS MB ---------------------------------------------------------------
# Files a user may receive from anyone, or keep as a dotfile manager does: named pipes, devices,
# folders, files of gigabytes, names of megabytes or in Latin-1, names holding line breaks,
# read-only and linked settings, videos stored at sizes far beyond the screen. Each case has its
# bound: the message (or the picture) within SECONDS of the start or of the action, the program's
# peak resident size at most MB, and exit code 0. A video the saver shows also has a bound on the
# processor time it takes while it plays (kMaxVideoCpu percent of one core).
hostile_table() {
  cat <<'EOF'
hostile_pipe_as_picture                    5 100
hostile_pipe_as_settings_file              5 100
hostile_folder_as_settings_file            5 100
hostile_device_as_settings_file            5 100
hostile_settings_file_over_64mb            5 100
hostile_long_name_in_store                 5 100
hostile_pipe_as_design_to_load             5 100
hostile_zeros_as_design_to_load            5 100
hostile_sparse_design_of_2gb               5 100
hostile_design_with_a_20mb_first_line      5 100
hostile_long_name_in_design_file           5 100
hostile_pipe_as_design_to_save             5 100
hostile_line_break_in_video_name           5 100
hostile_latin1_picture_name                5 100
hostile_read_only_settings_file            5 100
hostile_read_only_settings_folder          5 100
hostile_settings_link_into_read_only_store 5 100
hostile_settings_link_written_through      5 100
hostile_pipe_as_video                      5 100
hostile_terminal_as_video                  5 100
hostile_latin1_video_name                  5 150
hostile_video_size_100000                  5 150
hostile_video_size_30000x20000             5 150
hostile_video_size_6000x5000               5 150
hostile_video_truncated_while_playing      5 150
hostile_video_of_a_billion_frames_a_second 5 150
hostile_video_of_1000_frames_a_second      5 150
EOF
}

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${fault_cases[@]}"
  hostile_table | awk '{print $1}'
  damage_table | while read -r name kind _; do
    if [ "$kind" = settings ]; then
      echo "damaged_${name}_saver"
      echo "damaged_${name}_designer"
    else
      echo "damaged_$name"
    fi
  done
  exit 0
fi

case_name=${1:?case}
brisolet=${2:?brisolet}
writer=${3:?store writer}

# The cases that mount run again inside a mount namespace of their own.
case "$case_name" in
  ok_on_full_disk | ok_on_read_only_folder | ok_on_read_only_file | design_save_on_*)
    if [ -z "${BRISOLET_RELIABILITY_NS:-}" ]; then
      if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
        echo "SKIP ($case_name): needs root and a private mount namespace (unshare -m) to mount a" \
          "full or read-only settings folder"
        exit 77
      fi
      BRISOLET_RELIABILITY_NS=1 exec unshare -m --propagation private "$0" "$@"
    fi
    ;;
esac

# Only the mount cases mount anything, and only in their own namespace.
e2e_after_stop() {
  if [ -n "${BRISOLET_RELIABILITY_NS:-}" ]; then
    umount "$work/config/brisolet/user.reg" "$work/config/brisolet" "$work/config" "$work/designs" \
      2>/dev/null || true
  fi
}
e2e_begin --kill-hard

# --- settings ------------------------------------------------------------------------------------
use_config_home --runtime

# --- fixtures ------------------------------------------------------------------------------------
make_rle_bitmap() {  # the same picture with a palette, run-length compressed
  convert -size 100x80 xc:black \
    -fill '#ff0000' -draw 'rectangle 0,0 49,39' -fill '#00ff00' -draw 'rectangle 50,0 99,39' \
    -fill '#0000ff' -draw 'rectangle 0,40 49,79' -fill '#ffff00' -draw 'rectangle 50,40 99,79' \
    -type Palette -compress RLE "BMP3:$1" || fail "no RLE bitmap"
}
# The 18 lines of a design file, CR LF, as the File page saves them.
make_design_file() {
  printf '%s\r\n' "Quorvel Brisolet ScreenSaver File" "$2" 240 320 3 1 100 2 3 1 50 50 false false \
    false "$3" 100 80 >"$1"
}

# --- damage --------------------------------------------------------------------------------------
byte_at() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
flip_byte() {  # FILE OFFSET MASK
  local old
  old=$(byte_at "$1" "$2")
  [ -n "$old" ] || fail "offset $2 is beyond the end of $1"
  # shellcheck disable=SC2059
  printf "$(printf '\\%03o' $((old ^ $3)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# damage FILE HOW: as the table's DAMAGE column says.
damage() {
  local file=$1 how=$2 size
  size=$(stat -c %s "$file")
  case "$how" in
    cut:half) truncate -s $((size / 2)) "$file" ;;
    cut:-*) truncate -s $((size - ${how#cut:-})) "$file" ;;
    cut:*) truncate -s "${how#cut:}" "$file" ;;
    flip:*)
      local offset mask
      IFS=: read -r _ offset mask <<<"$how"
      if [ "${offset:0:1}" = "L" ]; then
        local line=${offset#L}
        offset=$(($(head -n "${line%%+*}" "$file" | wc -c) + ${line#*+}))
      fi
      flip_byte "$file" "$offset" "$mask"
      ;;
    random:*)
      local seed count i
      IFS=: read -r _ seed count <<<"$how"
      RANDOM=$seed
      for i in $(seq "$count"); do
        flip_byte "$file" $(((RANDOM * 32768 + RANDOM) % size)) $((RANDOM % 255 + 1))
      done
      ;;
    *) fail "unknown damage $how" ;;
  esac
}

# --- the program ---------------------------------------------------------------------------------

press_on() {  # WINDOW KEY...: gives the window the focus, then types the keys
  local w=$1
  shift
  timeout 3 xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w" 2>/dev/null || true
  xdotool key "$@"
}

box_title="Brisolet Screen Saver Designer"

# Checks the error box's text, which the program also prints on stderr: "brisolet: <text>." with
# the pattern $1 in it.
expect_box_text() {
  grep -aqE "^brisolet: .+\.$" "$work/app.err" || fail "the error box's text does not end in '.'"
  [ -z "${1:-}" ] || grep -aE "^brisolet: " "$work/app.err" | grep -aqE -- "$1" ||
    fail "the error text does not match '$1'"
}

# Dismisses every error box that is showing, one after the other; prints how many there were.
dismiss_boxes() {
  local n=0 box
  for _ in $(seq 20); do
    box=$(visible "$box_title")
    [ -n "$box" ] || break
    press_on "$box" Return
    n=$((n + 1))
    for _ in $(seq 30); do [ "$(visible "$box_title")" != "$box" ] && break; sleep 0.1; done
  done
  echo "$n"
}

drawn_pixels() {  # how many pixels of the screen are not black
  import -window root "$shot" 2>/dev/null || fail "no screenshot"
  convert "$shot" -fill white +opaque black -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:
}

# --- the dialog's places (the form description's positions; a page starts at (6, 24)) -----------
click_ok() { click_at $((210 + 37)) $((396 + 11)); }

# --- one run on a damaged input ------------------------------------------------------------------
# Runs the saver (/s) until it shows a message or, for $1 seconds, no message; sets `outcome` to
# box, shown (something is drawn) or blank; then ends it with a key. Fails on a crash or a hang.
outcome=""
observe_saver() {
  local settle=$1 start drawn=0 t
  start_x --retry
  xdotool mousemove 500 400
  start_app /s
  outcome=""
  start=$(date +%s)
  while :; do
    if [ -n "$(visible "$box_title")" ]; then outcome=box; break; fi
    kill -0 "$app_pid" 2>/dev/null || { expect_exit_0 1; fail "brisolet ended with no message and no input"; }
    t=$(($(date +%s) - start))
    if [ -n "$(visible SaverForm)" ] && [ "$drawn" = 0 ]; then
      [ "$(drawn_pixels)" != 0 ] && drawn=1
    fi
    [ "$t" -ge "$settle" ] && break
    [ "$t" -lt 20 ] || fail "neither the saver nor a message after 20 s (a hang)"
    sleep 0.2
  done
  if [ "$outcome" = box ]; then
    [ "$(dismiss_boxes)" -ge 1 ] || fail "the error box went away by itself"
  else
    [ -n "$(visible SaverForm)" ] || fail "no saver window after ${settle}s"
    if [ "$drawn" = 1 ]; then outcome=shown; else outcome=blank; fi
  fi
  # A start-up error ends the program with the box; a show error leaves the saver for a key to end.
  # Either comes within a few seconds (a sanitizer build on a loaded machine takes its time to end).
  local saver=""
  for _ in $(seq 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    saver=$(visible SaverForm)
    [ -n "$saver" ] && break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    [ -n "$saver" ] || fail "brisolet runs on with no window"
    press_on "$saver" a
  fi
  expect_exit_0 10
}

# Runs the designer (/c) until its dialog or an error box shows; sets `outcome` to box or dialog and
# leaves the dialog open (its id in `dialog`) or the program ended.
observe_designer_start() {
  start_x --retry
  start_app /c
  outcome=""
  for _ in $(seq 150); do
    if [ -n "$(visible "$box_title")" ]; then outcome=box; break; fi
    dialog=$(visible ConfigForm)
    if [ -n "$dialog" ]; then
      sleep 1  # an error of the dialog's first show comes right after it
      if [ -n "$(visible "$box_title")" ]; then outcome=box; else outcome=dialog; fi
      break
    fi
    kill -0 "$app_pid" 2>/dev/null || { expect_exit_0 1; fail "brisolet ended with no message"; }
    sleep 0.1
  done
  [ -n "$outcome" ] || fail "neither the dialog nor a message after 15 s (a hang)"
}

expect_outcome() {  # EXPECT from the table against `outcome`
  local want=${1%%=*} pattern=""
  [[ "$1" == *=* ]] && pattern=${1#*=}
  case "$want" in
    box)
      [ "$outcome" = box ] || fail "expected the error box, the program went on ($outcome)"
      expect_box_text "$pattern"
      ;;
    any)
      case "$outcome" in
        box) expect_box_text "" ;;
        shown | alert | loaded | dialog) ;;
        *) fail "no message, and nothing on the screen ($outcome)" ;;
      esac
      ;;
    *) [ "$outcome" = "$want" ] || fail "expected '$want', got '$outcome'" ;;
  esac
  echo "outcome: $outcome"
}

damaged_case() {
  local name=$1 mode=$2 kind how expect expect_designer
  read -r _ kind how expect expect_designer < <(damage_table | awk -v n="$name" '$1 == n')
  [ -n "$kind" ] || fail "no damaged input named $name"
  [ "$mode" = designer ] && [ -n "$expect_designer" ] && expect=$expect_designer
  local bmp="$work/pic.bmp" avi="$work/clip.avi"
  case "$kind" in
    settings)
      make_bitmap "$bmp"
      write_design VideoImage=0 ImageFile="$bmp" ImageWidth=200 ImageHeight=160 Effect=1 EffectSpeed=50
      damage "$settings" "$how"
      cp "$settings" "$work/settings.damaged"
      if [ "$mode" = saver ]; then
        observe_saver 3
      else
        observe_designer_start
        if [ "$outcome" = box ]; then
          [ "$(dismiss_boxes)" -ge 1 ] || fail "the error box went away by itself"
          # A start-up error ends the program; an error of the dialog's own leaves it open.
          sleep 0.5
          dialog=$(visible ConfigForm)
          [ -z "$dialog" ] || press_on "$dialog" Escape
        else
          press_on "$dialog" Escape
        fi
        expect_exit_0 10
      fi
      # A settings file that was refused is never written over; Cancel writes nothing either.
      cmp -s "$settings" "$work/settings.damaged" || fail "the damaged settings file was changed"
      ;;
    bitmap | rle_bitmap)
      if [ "$kind" = bitmap ]; then make_bitmap "$bmp"; else make_rle_bitmap "$bmp"; fi
      damage "$bmp" "$how"
      write_design VideoImage=0 ImageFile="$bmp" ImageWidth=200 ImageHeight=160 Effect=1 EffectSpeed=50
      observe_saver 3
      ;;
    avi | msvideo1)
      if [ "$kind" = avi ]; then make_video "$avi" mjpeg; else make_video "$avi" msvideo1; fi
      damage "$avi" "$how"
      write_design VideoImage=1 FileName="$avi" Hsize=320 Vsize=240 Effect=1 EffectSpeed=50
      # Long enough for the two-second clip to end and start again.
      observe_saver 6
      ;;
    stored_bitmap)
      make_bitmap "$bmp"
      damage "$bmp" "$how"
      write_design VideoImage=0 ImageFile="$bmp" ImageWidth=100 ImageHeight=80
      cp "$settings" "$work/settings.before"
      observe_designer_start
      [ "$outcome" = box ] && { [ "$(dismiss_boxes)" -ge 1 ] || fail "the error box went away by itself"; }
      sleep 0.5
      dialog=$(visible ConfigForm)
      [ -z "$dialog" ] || press_on "$dialog" Escape
      expect_exit_0 10
      cmp -s "$settings" "$work/settings.before" || fail "the settings file was changed"
      ;;
    design)
      make_bitmap "$bmp"
      make_video "$avi" mjpeg
      make_design_file "$work/design.bri" "$avi" "$bmp"
      damage "$work/design.bri" "$how"
      write_design  # the defaults: a video design with no video
      observe_designer_start
      [ "$outcome" = dialog ] || fail "the designer did not open ($outcome)"
      click_tab File
      click_on_page $((8 + 37)) $((328 + 12))  # BtnLoad
      choose_file "$work/design.bri"
      outcome=""
      for _ in $(seq 30); do
        if [ -n "$(visible "$box_title")" ]; then outcome=box; break; fi
        if [ -n "$(visible Allert)" ]; then outcome=alert; break; fi
        kill -0 "$app_pid" 2>/dev/null || { expect_exit_0 1; fail "brisolet ended during the load"; }
        sleep 0.1
      done
      if [ "$outcome" = box ]; then
        [ "$(dismiss_boxes)" -ge 1 ] || fail "the error box went away by itself"
      elif [ "$outcome" = alert ]; then
        xdotool mousemove --window "$(visible Allert)" $((72 + 37)) $((80 + 12)) click 1  # Button1
        for _ in $(seq 30); do [ -z "$(visible Allert)" ] && break; sleep 0.1; done
        [ -z "$(visible Allert)" ] || fail "the alert did not close"
      else
        outcome=loaded
      fi
      # OK stores what the dialog holds: the loaded design, or the defaults when the load was refused.
      kill -0 "$app_pid" 2>/dev/null || fail "brisolet ended during the load"
      click_ok
      sleep 0.5
      [ "$(dismiss_boxes)" = 0 ] || fail "OK showed an error box"
      expect_exit_0 10
      if [ "$outcome" = loaded ]; then
        grep -q '^"HstepF"=dword:00000002$' "$settings" || [[ "$how" == random* ]] ||
          fail "OK did not store the loaded design"
      elif [ "$outcome" = alert ] || grep -q "is not a valid integer value" "$work/app.err"; then
        # A refused file is refused whole: OK stores the design held before the load.
        grep -q '^"Hsize"=dword:00000140$' "$settings" && grep -q '^"HstepF"=dword:00000001$' "$settings" ||
          fail "a refused load changed the stored design"
      fi
      ;;
    *) fail "unknown kind $kind" ;;
  esac
  expect_outcome "$expect"
}

# --- faults while OK writes ----------------------------------------------------------------------
# OK in the real designer while the settings folder cannot take the write: the error box, exit 0,
# and the previous settings file byte for byte.
ok_refused() {
  local how=$1
  mkdir -p "$XDG_CONFIG_HOME"
  case "$how" in
    full)
      mount -t tmpfs -o size=256k,mode=0755 tmpfs "$XDG_CONFIG_HOME" || fail "no tmpfs"
      mkdir -p "$settings_dir"
      write_design Hsize=400 Vsize=300 Pos=5 Effect=1 HstepF=4 VstepF=3
      # The lock file of a previous OK, so the write gets as far as the replacement of the file.
      : >"$settings.lock"
      cp "$settings" "$work/settings.before"
      dd if=/dev/zero of="$XDG_CONFIG_HOME/filler" bs=4k status=none 2>/dev/null || true
      [ "$(df --output=avail "$XDG_CONFIG_HOME" | tail -n 1 | tr -d ' ')" = 0 ] || fail "the disk is not full"
      ;;
    ro_folder | ro_file)
      mkdir -p "$settings_dir"
      write_design Hsize=400 Vsize=300 Pos=5 Effect=1 HstepF=4 VstepF=3
      cp "$settings" "$work/settings.before"
      local target=$settings_dir
      [ "$how" = ro_file ] && target=$settings
      mount --bind "$target" "$target" && mount -o remount,bind,ro "$target" || fail "no read-only mount"
      ;;
  esac
  start_x --retry
  start_app /c
  dialog=$(wait_window ConfigForm)
  sleep 1
  press_on "$dialog" Return
  local box
  box=$(wait_window "$box_title")
  expect_box_text "^brisolet: Failed to set data for '[A-Za-z]+'\.$"
  # The box is a real one: it shows more than its background.
  import -window "$box" "$work/box.png" 2>/dev/null || fail "no screenshot of the box"
  [ "$(convert "$work/box.png" -format '%k' info:)" -gt 2 ] || fail "the error box shows nothing"
  [ "$(dismiss_boxes)" -ge 1 ] || fail "the error box went away by itself"
  expect_exit_0 10
  cmp -s "$settings" "$work/settings.before" || fail "the previous settings file was changed"
  local left
  left=$(find "$settings_dir" -name 'user.reg.tmp*' | wc -l)
  [ "$left" = 0 ] || fail "$left temporary files left beside the settings file"
}

# Save on the File page into a folder that cannot take the file: the error box, and the design file
# that was there before, byte for byte.
save_refused() {
  local how=$1 designs="$work/designs"
  mkdir -p "$designs"
  case "$how" in
    full) mount -t tmpfs -o size=256k,mode=0755 tmpfs "$designs" || fail "no tmpfs" ;;
  esac
  printf '%s\r\n' "Quorvel Brisolet ScreenSaver File" "" 300 400 5 1 70 4 3 1 50 50 false false true "" \
    0 0 >"$designs/mine.bri"
  cp "$designs/mine.bri" "$work/mine.before"
  case "$how" in
    full)
      dd if=/dev/zero of="$designs/filler" bs=4k status=none 2>/dev/null || true
      [ "$(df --output=avail "$designs" | tail -n 1 | tr -d ' ')" = 0 ] || fail "the disk is not full"
      ;;
    ro_folder) mount --bind "$designs" "$designs" && mount -o remount,bind,ro "$designs" || fail "no read-only mount" ;;
  esac
  write_design  # the defaults, which differ from the file's design
  start_x --retry
  start_app /c
  dialog=$(wait_window ConfigForm)
  sleep 1
  click_tab File
  click_on_page $((96 + 37)) $((328 + 12))  # BtnSave
  local chooser
  chooser=$(wait_window "Save As")
  sleep 0.5
  timeout 3 xdotool windowfocus --sync "$chooser" 2>/dev/null || true
  xdotool type --delay 10 "$designs/mine.bri"
  xdotool key Return
  # The file is there: the user is asked, and says yes.
  local question
  question=$(wait_window "Confirm Save As")
  timeout 3 xdotool windowfocus --sync "$question" 2>/dev/null || true
  xdotool key alt+y
  wait_window "$box_title" >/dev/null
  expect_box_text "^brisolet: Cannot create file $designs/mine\.bri\.$"
  [ "$(dismiss_boxes)" -ge 1 ] || fail "the error box went away by itself"
  # The dialog goes on; Cancel ends it.
  dialog=$(wait_window ConfigForm)
  click_at $((294 + 37)) $((396 + 11))
  expect_exit_0 10
  cmp -s "$designs/mine.bri" "$work/mine.before" || fail "the design file that was there was changed"
  local left
  left=$(find "$designs" -name '.mine.bri.tmp*' | wc -l)
  [ "$left" = 0 ] || fail "$left temporary files left beside the design file"
}

# --- hostile files -------------------------------------------------------------------------------
# The program's peak resident size so far, in MB (the kernel's high-water mark).
peak_mb() { awk '/^VmHWM:/ {print int($2 / 1024)}' "/proc/$app_pid/status" 2>/dev/null || echo 0; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_message SECONDS: from $t0 (now_ms) waits for the error box or the alert; sets `outcome` (box
# or alert), `elapsed` (ms since $t0) and `peak` (MB). Fails after SECONDS (a hang, or far too
# slow) or if the program ends with no message.
wait_message() {
  local limit_ms=$(($1 * 1000))
  outcome=""
  while :; do
    if [ -n "$(visible "$box_title")" ]; then outcome=box; break; fi
    if [ -n "$(visible Allert)" ]; then outcome=alert; break; fi
    kill -0 "$app_pid" 2>/dev/null || { expect_exit_0 1; fail "brisolet ended with no message"; }
    [ $(($(now_ms) - t0)) -le "$limit_ms" ] || fail "no message after $1 s (a hang, or far too slow)"
    sleep 0.05
  done
  elapsed=$(($(now_ms) - t0))
  peak=$(peak_mb)
}

# check_bounds: the case's SECONDS and MB from the table against `elapsed` and `peak`.
check_bounds() {
  echo "bound: after $elapsed ms (at most $bound_s s), peak resident $peak MB (at most $bound_mb MB)"
  [ "$elapsed" -le $((bound_s * 1000)) ] || fail "it took $elapsed ms"
  [ "$peak" -le "$bound_mb" ] || fail "the program's peak resident size was $peak MB"
}

# expect_box_line PATTERN: the error text matches PATTERN and is short (a name in it is shortened).
expect_box_line() {
  expect_box_text "$1"
  local longest
  longest=$(grep -aE "^brisolet: " "$work/app.err" | awk '{ if (length($0) > n) n = length($0) } END {print n + 0}')
  [ "$longest" -le 400 ] || fail "the error text is $longest bytes long"
}

# ends_after_boxes: dismisses the boxes, ends a saver or a dialog left open, expects exit code 0.
ends_after_boxes() {
  [ "$(dismiss_boxes)" -ge 1 ] || fail "the error box went away by itself"
  sleep 0.5
  if kill -0 "$app_pid" 2>/dev/null; then
    local w
    w=$(visible SaverForm)
    [ -z "$w" ] || press_on "$w" a
    w=$(visible ConfigForm)
    if [ -n "$w" ]; then
      dialog=$w
      click_at $((294 + 37)) $((396 + 11))  # Cancel
    fi
  fi
  expect_exit_0 10
}

# start_expecting_box MODE PATTERN: starts the program in MODE and expects the error box with that
# text within the case's bound.
start_expecting_box() {
  start_x --retry
  xdotool mousemove 500 400
  t0=$(now_ms)
  start_app "$1"
  wait_message "$bound_s"
  [ "$outcome" = box ] || fail "expected the error box, got the $outcome"
  expect_box_line "$2"
  check_bounds
  ends_after_boxes
}

# open_file_page: the designer, open on its File page.
open_file_page() {
  start_x --retry
  start_app /c
  dialog=$(wait_window ConfigForm)
  sleep 1
  dismiss_boxes >/dev/null
  click_tab File
}

# accept_chooser WINDOW: Return in the file dialog WINDOW accepts the typed name. When the name's
# completion list had opened (a slow machine shows it late), that Return only closed the list and
# the dialog still holds the name: then once more.
accept_chooser() {
  xdotool key Return
  for _ in $(seq 20); do
    [ "$(visible "$box_title")$(visible Allert)" = "" ] || return 0
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
    sleep 0.1
  done
  echo "the file dialog took the first Return for its completion list: Return once more"
  xdotool key Return
}

# load_design NAME: File > Load of NAME; sets `outcome`, `elapsed`, `peak`.
load_design() {
  click_on_page $((8 + 37)) $((328 + 12))  # BtnLoad
  local chooser
  chooser=$(wait_window Open)
  sleep 0.5
  timeout 3 xdotool windowfocus --sync "$chooser" 2>/dev/null || true
  xdotool type --delay 10 "$1"
  t0=$(now_ms)
  accept_chooser "$chooser"
  wait_message "$bound_s"
}

# save_design NAME: File > Save onto NAME; sets `outcome`, `elapsed`, `peak`.
save_design() {
  click_on_page $((96 + 37)) $((328 + 12))  # BtnSave
  local chooser
  chooser=$(wait_window "Save As")
  sleep 0.5
  timeout 3 xdotool windowfocus --sync "$chooser" 2>/dev/null || true
  xdotool type --delay 10 "$1"
  t0=$(now_ms)
  accept_chooser "$chooser"
  wait_message "$bound_s"
}

# The share of one core the program took over the last SECONDS, in percent.
cpu_over() {
  local ticks0 ticks1 hz
  hz=$(getconf CLK_TCK)
  ticks0=$(awk '{print $14 + $15}' "/proc/$app_pid/stat")
  sleep "$1"
  ticks1=$(awk '{print $14 + $15}' "/proc/$app_pid/stat")
  echo $(((ticks1 - ticks0) * 100 / hz / $1))
}
kMaxVideoCpu=40
kMaxIdleVideoCpu=10
# Under AddressSanitizer (the sanitizer run of tools/test.sh) the same work costs several times the
# processor time.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  kMaxVideoCpu=$((kMaxVideoCpu * 3))
  kMaxIdleVideoCpu=$((kMaxIdleVideoCpu * 3))
fi

# expect_saver_plays: as expect_saver_shows, for a video: it also goes on playing within the
# processor bound and the resident bound, and the saver does not end by itself.
expect_saver_plays() {
  expect_saver_shows --keep
  local cpu
  cpu=$(cpu_over 3)
  peak=$(peak_mb)
  echo "while it plays: $cpu % of a core, peak resident $peak MB"
  kill -0 "$app_pid" 2>/dev/null || { expect_exit_0 1; fail "the saver ended while it played"; }
  [ -z "$(visible "$box_title")" ] || fail "the saver showed an error while it played"
  [ "$cpu" -le "$kMaxVideoCpu" ] || fail "the saver took $cpu % of a core"
  [ "$peak" -le "$bound_mb" ] || fail "the program's peak resident size was $peak MB"
  press_on "$(visible SaverForm)" a
  expect_exit_0 10
}

# expect_saver_shows [--keep]: the saver (/s) draws the stored picture within the bound, with no
# message; then a key ends it (unless --keep).
expect_saver_shows() {
  start_x --retry
  xdotool mousemove 500 400
  t0=$(now_ms)
  start_app /s
  local shown=""
  while [ $(($(now_ms) - t0)) -le $((bound_s * 1000)) ]; do
    [ -z "$(visible "$box_title")" ] ||
      fail "the saver showed an error: $(grep -a '^brisolet:' "$work/app.err" | head -c 300)"
    kill -0 "$app_pid" 2>/dev/null || { expect_exit_0 1; fail "the saver ended by itself"; }
    if [ -n "$(visible SaverForm)" ] && [ "$(drawn_pixels)" != 0 ]; then shown=1; break; fi
    sleep 0.2
  done
  [ -n "$shown" ] || fail "the saver showed nothing within $bound_s s"
  elapsed=$(($(now_ms) - t0))
  peak=$(peak_mb)
  check_bounds
  [ "${1:-}" != --keep ] || return 0
  press_on "$(visible SaverForm)" a
  expect_exit_0 10
}

# expect_ok_refused: OK in the designer on settings it may not write gives the existing message,
# and the file is left as it was. (Only here: a file the user may not write is read all the same.)
expect_ok_refused() {
  cp "$settings" "$work/settings.before"
  start_app /c
  dialog=$(wait_window ConfigForm)
  sleep 1
  [ -z "$(visible "$box_title")" ] ||
    fail "the designer reported an error at start: $(grep -a '^brisolet:' "$work/app.err")"
  t0=$(now_ms)
  press_on "$dialog" Return
  wait_message "$bound_s"
  # The framework's own options are saved first, so the first value refused may be one of theirs.
  expect_box_line "^brisolet: Failed to set data for '[A-Za-z]+'\.$"
  [ "$(dismiss_boxes)" -ge 1 ] || fail "the error box went away by itself"
  expect_exit_0 10
  cmp -s "$settings" "$work/settings.before" || fail "the read-only settings file was changed"
}

hostile_case() {
  read -r _ bound_s bound_mb < <(hostile_table | awk -v n="$case_name" '$1 == n')
  # Under AddressSanitizer (the sanitizer run of tools/test.sh) every allocation carries its shadow
  # and quarantine, and the program runs several times slower: the bounds grow with it.
  if [ -n "${ASAN_OPTIONS:-}" ]; then
    bound_s=$((bound_s * 4))
    bound_mb=$((bound_mb * 3))
  fi
  [ -n "$bound_s" ] || fail "no hostile case named $case_name"
  local bmp="$work/pic.bmp" file="$work/design.bri" want=box pattern="" hex
  case "$case_name" in
    hostile_pipe_as_picture)
      mkfifo "$work/pipe.bmp"
      write_design VideoImage=0 ImageFile="$work/pipe.bmp" ImageWidth=200 ImageHeight=160
      start_expecting_box /s "^brisolet: Cannot open file $work/pipe\.bmp\.$"
      ;;
    hostile_pipe_as_settings_file)
      mkfifo "$settings"
      start_expecting_box /s "^brisolet: The settings file $settings is not a regular file\.$"
      [ -p "$settings" ] || fail "the named pipe was replaced"
      ;;
    hostile_folder_as_settings_file)
      mkdir "$settings"
      start_expecting_box /c "^brisolet: The settings file $settings is not a regular file\.$"
      [ -d "$settings" ] || fail "the folder was replaced"
      ;;
    hostile_device_as_settings_file)
      ln -s /dev/zero "$settings"
      start_expecting_box /s "^brisolet: The settings file $settings is not a regular file\.$"
      [ -L "$settings" ] || fail "the link was replaced"
      ;;
    hostile_settings_file_over_64mb)
      make_bitmap "$bmp"
      write_design VideoImage=0 ImageFile="$bmp" ImageWidth=200 ImageHeight=160
      truncate -s $((64 * 1024 * 1024 + 1)) "$settings"
      cp --sparse=always "$settings" "$work/settings.before"
      start_expecting_box /s "^brisolet: The settings file $settings is larger than 64 MB\.$"
      cmp -s "$settings" "$work/settings.before" || fail "the settings file was changed"
      ;;
    hostile_long_name_in_store)
      # A video name of 4 MB (the settings file stays well under its bound).
      write_design VideoImage=1 FileName="/tmp/$(head -c $((4 * 1024 * 1024)) /dev/zero | tr '\0' v).avi"
      start_expecting_box /s "^brisolet: The file name in 'FileName' is too long: /tmp/v+\.\.\.v+\.avi\.$"
      ;;
    hostile_pipe_as_design_to_load | hostile_zeros_as_design_to_load | hostile_sparse_design_of_2gb | \
      hostile_design_with_a_20mb_first_line | hostile_long_name_in_design_file)
      write_design
      case "$case_name" in
        hostile_pipe_as_design_to_load) mkfifo "$file"; pattern="^brisolet: Cannot open file $file\.$" ;;
        hostile_zeros_as_design_to_load) file=/dev/zero; pattern="^brisolet: Cannot open file /dev/zero\.$" ;;
        hostile_sparse_design_of_2gb) make_design_file "$file" "" ""; truncate -s 2G "$file"; want=alert ;;
        hostile_design_with_a_20mb_first_line)
          head -c $((20 * 1024 * 1024)) /dev/zero | tr '\0' Q >"$file"
          want=alert
          ;;
        hostile_long_name_in_design_file)
          make_design_file "$file" "/tmp/$(head -c 5000 /dev/zero | tr '\0' v).avi" ""
          pattern="^brisolet: '/tmp/v+\.\.\.v+\.avi' is not a valid file name\.$"
          ;;
      esac
      open_file_page
      load_design "$file"
      [ "$outcome" = "$want" ] || fail "expected the $want, got the $outcome"
      check_bounds
      if [ "$want" = box ]; then
        expect_box_line "$pattern"
        [ "$(dismiss_boxes)" -ge 1 ] || fail "the error box went away by itself"
      else
        xdotool mousemove --window "$(visible Allert)" $((72 + 37)) $((80 + 12)) click 1  # Button1
        wait_gone Allert
      fi
      [ "$case_name" != hostile_pipe_as_design_to_load ] || [ -p "$file" ] || fail "the named pipe was replaced"
      # The refused file changed nothing: OK stores the defaults the designer held.
      dialog=$(wait_window ConfigForm)
      click_ok
      expect_exit_0 10
      grep -q '^"Hsize"=dword:00000140$' "$settings" || fail "OK did not store the design held before the load"
      ;;
    hostile_pipe_as_design_to_save)
      write_design
      mkfifo "$work/pipe.bri"
      open_file_page
      save_design "$work/pipe.bri"
      [ "$outcome" = box ] || fail "expected the error box, got the $outcome"
      expect_box_line "^brisolet: Cannot create file $work/pipe\.bri\.$"
      check_bounds
      ends_after_boxes
      [ -p "$work/pipe.bri" ] || fail "the named pipe was replaced"
      ;;
    hostile_line_break_in_video_name)
      # "/tmp/a<LF>1.avi" as the stored video name, in the settings file's hex(1) form.
      write_design
      hex=$(printf '/tmp/a\n1.avi\0' | od -An -tx1 | tr -s ' \n' ',' | sed 's/^,//; s/,$//')
      sed -i "s|^\"FileName\"=.*|\"FileName\"=hex(1):$hex|" "$settings"
      cp "$settings" "$work/settings.before"
      open_file_page
      save_design "$work/mine.bri"
      [ "$outcome" = box ] || fail "expected the error box, got the $outcome"
      expect_box_line "^brisolet: The video file name holds a line break or a NUL byte\.$"
      check_bounds
      [ "$(dismiss_boxes)" -ge 1 ] || fail "the error box went away by itself"
      [ ! -e "$work/mine.bri" ] || fail "a design file was written"
      dialog=$(wait_window ConfigForm)
      t0=$(now_ms)
      click_ok
      wait_message "$bound_s"
      expect_box_line "^brisolet: The file name in 'FileName' holds a line break or a NUL byte\.$"
      [ "$(dismiss_boxes)" -ge 1 ] || fail "the error box went away by itself"
      expect_exit_0 10
      # The framework saves its own options before the design; the design's values are as they were.
      for value in FileName Vsize Hsize ImageFile; do
        [ "$(grep "^\"$value\"=" "$settings")" = "$(grep "^\"$value\"=" "$work/settings.before")" ] ||
          fail "OK wrote $value"
      done
      ;;
    hostile_latin1_picture_name)
      bmp="$work/pic"$'\xe9'".bmp"
      make_bitmap "$bmp"
      write_design VideoImage=0 ImageFile="$bmp" ImageWidth=200 ImageHeight=160
      expect_saver_shows
      ;;
    hostile_pipe_as_video)
      mkfifo "$work/pipe.avi"
      write_design FileName="$work/pipe.avi"
      start_expecting_box /s "^brisolet: The file $work/pipe\.avi is not a playable video"
      [ -p "$work/pipe.avi" ] || fail "the named pipe was replaced"
      ;;
    hostile_terminal_as_video)
      # A terminal's master opens at once and then never delivers a byte.
      write_design FileName=/dev/ptmx
      start_expecting_box /s "^brisolet: The file /dev/ptmx is not a playable video"
      ;;
    hostile_latin1_video_name)
      make_video "$work/vid"$'\xe9'"o.avi" mjpeg
      write_design FileName="$work/vid"$'\xe9'"o.avi"
      expect_saver_plays
      ;;
    hostile_video_size_*)
      # A valid video stored at a size far beyond the screen: only what the screen shows costs.
      local size=${case_name#hostile_video_size_}
      [ "${size/x/}" != "$size" ] || size=${size}x$size
      make_video "$work/clip.avi" mjpeg
      write_design FileName="$work/clip.avi" Hsize="${size%x*}" Vsize="${size#*x}" Pos=1
      expect_saver_plays
      ;;
    hostile_video_of_a_billion_frames_a_second)
      # The stream header claims 10^9 frames a second (dwScale 1, dwRate 10^9) and the main header a
      # microsecond a frame: frames are shown no faster than the screen takes them, and decoded no
      # faster than they are shown.
      make_video "$work/clip.avi" mjpeg
      python3 - "$work/clip.avi" <<'PY' || fail "could not patch the video"
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
strh = data.index(b"strh") + 8
struct.pack_into("<II", data, strh + 20, 1, 1000000000)
struct.pack_into("<I", data, data.index(b"avih") + 8, 1)
open(sys.argv[1], "wb").write(data)
PY
      write_design FileName="$work/clip.avi"
      expect_saver_plays
      ;;
    hostile_video_of_1000_frames_a_second)
      # A true 1000 frames a second, 640 x 480: shown no faster than the screen takes them.
      ffmpeg -v error -y -f lavfi -i "testsrc=s=640x480:r=1000:d=4" -c:v mjpeg -q:v 3 "$work/clip.avi" \
        >"$work/ffmpeg.out" 2>&1 || fail "no video"
      write_design FileName="$work/clip.avi" Hsize=640 Vsize=480
      expect_saver_plays
      ;;
    hostile_video_truncated_while_playing)
      # Emptied while it plays, as a copy over it or a lost share does: no busy loop, no crash, no
      # message; once another whole file is moved over its name, it plays again; the saver still
      # ends on a key. The clip is far larger than what the demuxer keeps read ahead, so that the
      # cut is met.
      ffmpeg -v error -y -f lavfi -i "testsrc=s=320x240:r=25:d=2" -c:v mjpeg -q:v 3 "$work/clip.avi" \
        >"$work/ffmpeg.out" 2>&1 || fail "no video"
      cp "$work/clip.avi" "$work/clip.whole"
      write_design FileName="$work/clip.avi"
      expect_saver_shows --keep
      sleep 1
      truncate -s 0 "$work/clip.avi"
      local cpu
      cpu=$(cpu_over 4)
      peak=$(peak_mb)
      echo "after the cut: $cpu % of a core, peak resident $peak MB"
      kill -0 "$app_pid" 2>/dev/null || { expect_exit_0 1; fail "the saver ended after the cut"; }
      [ -z "$(visible "$box_title")" ] || fail "the saver showed an error after the cut"
      [ "$cpu" -le "$kMaxIdleVideoCpu" ] || fail "the saver took $cpu % of a core after the cut (a busy loop)"
      [ "$peak" -le "$bound_mb" ] || fail "the program's peak resident size was $peak MB"
      cp "$work/clip.whole" "$work/clip.new"
      mv "$work/clip.new" "$work/clip.avi"
      # It plays when the screen changes from each shot to the next, three times running (a try
      # that finds nothing changes it once, to the kept first frame). The tries after a failure
      # come 1, 2, 4, 8 s apart.
      local back changes=0 last="" now_sum
      back=$(now_ms)
      while [ $(($(now_ms) - back)) -le $((bound_s * 3000)) ] && [ "$changes" -lt 3 ]; do
        take_shot
        now_sum=$(md5sum <"$shot")
        if [ -n "$last" ] && [ "$now_sum" != "$last" ]; then changes=$((changes + 1)); else changes=0; fi
        last=$now_sum
        sleep 0.2
      done
      [ "$changes" -ge 3 ] || fail "the video did not play again within $((bound_s * 3)) s of being whole again"
      echo "it played again $(($(now_ms) - back)) ms after it was whole again"
      [ -z "$(visible "$box_title")" ] || fail "the saver showed an error once it played again"
      press_on "$(visible SaverForm)" a
      expect_exit_0 10
      ;;
    hostile_read_only_settings_file | hostile_read_only_settings_folder | hostile_settings_link_into_read_only_store)
      make_bitmap "$bmp"
      local design=(VideoImage=0 ImageFile="$bmp" ImageWidth=200 ImageHeight=160)
      case "$case_name" in
        hostile_read_only_settings_file) write_design "${design[@]}"; chmod 0444 "$settings" ;;
        hostile_read_only_settings_folder) write_design "${design[@]}"; chmod 0555 "$settings_dir" ;;
        hostile_settings_link_into_read_only_store)
          mkdir -p "$work/store"
          design_text "${design[@]}" >"$work/store/user.reg"
          chmod 0444 "$work/store/user.reg"
          chmod 0555 "$work/store"
          ln -s "$work/store/user.reg" "$settings"
          ;;
      esac
      # The saver shows the stored picture; OK refuses to write and leaves the file as it was.
      expect_saver_shows
      expect_ok_refused
      [ "$case_name" != hostile_settings_link_into_read_only_store ] || [ -L "$settings" ] ||
        fail "the link was replaced"
      chmod 0755 "$settings_dir"
      [ ! -d "$work/store" ] || chmod 0755 "$work/store"
      ;;
    hostile_settings_link_written_through)
      mkdir -p "$work/dotfiles"
      # CircleCenterEnabled 7 is written back as 1, so OK changes the file.
      design_text CircleCenterEnabled=7 >"$work/dotfiles/user.reg"
      ln -s ../../dotfiles/user.reg "$settings"
      start_x --retry
      start_app /c
      dialog=$(wait_window ConfigForm)
      sleep 1
      t0=$(now_ms)
      press_on "$dialog" Return
      expect_exit_0 10
      echo "OK took $(($(now_ms) - t0)) ms"
      ! grep -q '^brisolet:' "$work/app.err" || fail "OK reported an error"
      [ -L "$settings" ] || fail "the link was replaced by a file"
      [ "$(readlink "$settings")" = ../../dotfiles/user.reg ] || fail "the link was changed"
      grep -q '^"CircleCenterEnabled"=dword:00000001$' "$work/dotfiles/user.reg" ||
        fail "the file the link names was not written"
      [ "$(find "$work/dotfiles" "$settings_dir" -name '*.tmp*' | wc -l)" = 0 ] || fail "temporary files were left"
      ;;
    *) fail "no such hostile case" ;;
  esac
}

# The checker, with the designs that may be in the file.
check_store() { "$writer" check "$settings" "$@" 2>>"$work/check.err" || fail "after $note: $(tail -n 3 "$work/check.err")"; }

case "$case_name" in
  ok_on_full_disk) ok_refused full ;;
  ok_on_read_only_folder) ok_refused ro_folder ;;
  ok_on_read_only_file) ok_refused ro_file ;;
  design_save_on_full_disk) save_refused full ;;
  design_save_on_read_only_folder) save_refused ro_folder ;;

  store_writes_killed_at_random)
    # A writer killed with SIGKILL at random moments, 200 times, each time going on from where the
    # last one stopped. The file holds the last design written whole, or the design being written
    # at the kill, whole (a design is one replacement of the file); the file always parses.
    "$writer" write "$settings" 0 1 >/dev/null || fail "no first design"
    allowed=(0)
    next=1
    RANDOM=${BRISOLET_RELIABILITY_SEED:-7}
    for round in $(seq 200); do
      "$writer" write "$settings" "$next" 0 >"$work/writer.out" 2>"$work/writer.err" &
      wp=$!
      sleep "0.0$(printf '%02d' $((RANDOM % 60)))"
      kill -9 "$wp" 2>/dev/null || true
      rc=0
      wait "$wp" 2>/dev/null || rc=$?
      [ "$rc" = 137 ] || fail "round $round: the writer ended with $rc before the kill"
      last_end=$(awk '$1 == "end" {k = $2} END {print k}' "$work/writer.out")
      last_begin=$(awk '$1 == "begin" {k = $2} END {print k}' "$work/writer.out")
      [ -n "$last_end" ] && allowed=("$last_end")
      [ -n "$last_begin" ] && [ "$last_begin" != "$last_end" ] && allowed+=("$last_begin")
      note="round $round (designs ${allowed[*]})"
      check_store "${allowed[@]}"
      [ -n "$last_begin" ] && next=$((last_begin + 1))
    done
    echo "designs written: $next in 200 kills"
    [ "$next" -gt 200 ] || fail "only $next designs were begun: the kills came too early to test anything"
    # The next write whole clears away the temporary files the killed writers left.
    "$writer" write "$settings" "$next" 1 >/dev/null || fail "the write after the kills failed"
    note="the write after the kills"
    check_store "$next"
    left=$(find "$settings_dir" -name 'user.reg.tmp*' | wc -l)
    [ "$left" = 0 ] || fail "$left temporary files of killed writers are left beside the settings file"
    ;;

  designer_killed_after_ok)
    # The real designer killed with SIGKILL at a random moment after OK. It read design A at start;
    # then the file was changed to design B behind its back, so each value it writes differs.
    make_video "$work/a.avi" mjpeg
    make_video "$work/b.avi" mjpeg
    a=(FileName="$work/a.avi" Hsize=400 Vsize=300 Pos=5 Effect=1 EffectSpeed=70 HstepF=4 VstepF=3
      CircleCenterNo=2 DiaMeter=60 DiaMeter1=70 CircleCenterEnabled=1 ElipseEnabled=1)
    b=(FileName="$work/b.avi" Hsize=160 Vsize=120 Pos=1 Effect=3 EffectSpeed=300 HstepF=9 VstepF=8
      CircleCenterNo=7 DiaMeter=150 DiaMeter1=170 VideoImage=0)
    design_text "${a[@]}" >"$work/a.txt"
    design_text "${b[@]}" >"$work/b.txt"
    start_x --retry
    RANDOM=${BRISOLET_RELIABILITY_SEED:-11}
    untouched=0
    for round in $(seq 16); do
      write_design "${a[@]}"
      start_app /c
      dialog=$(wait_window ConfigForm)
      sleep 0.5
      design_text "${b[@]}" >"$work/b.reg" && mv "$work/b.reg" "$settings"
      timeout 3 xdotool windowfocus --sync "$dialog" 2>/dev/null || true
      xdotool key Return
      sleep "0.0$(printf "%02d" $((RANDOM % 15)))"
      kill -9 "$app_pid" 2>/dev/null || true
      wait "$app_pid" 2>/dev/null || true
      # Every design value is A's or B's; the file parses.
      from_a=0 from_b=0
      for value in FileName Hsize Vsize Pos Effect EffectSpeed HstepF VstepF CircleCenterNo DiaMeter \
        DiaMeter1 CircleCenterEnabled ElipseEnabled VideoImage ImageFile ImageWidth ImageHeight; do
        got=$(grep "^\"$value\"=" "$settings" || true)
        [ "$(printf '%s\n' "$got" | wc -l)" = 1 ] && [ -n "$got" ] || fail "round $round: $value is '$got'"
        in_a=0 in_b=0
        grep -qxF -- "$got" "$work/a.txt" && in_a=1
        grep -qxF -- "$got" "$work/b.txt" && in_b=1
        [ $((in_a + in_b)) -gt 0 ] || fail "round $round: $value holds $got, of neither design"
        [ "$in_a$in_b" = 10 ] && from_a=$((from_a + 1))
        [ "$in_a$in_b" = 01 ] && from_b=$((from_b + 1))
      done
      # OK writes the design in one replacement of the file: a kill leaves A's or B's, never a mix.
      [ "$from_a" -gt 0 ] && [ "$from_b" -gt 0 ] && fail "round $round: the file holds some of each design"
      [ "$from_a" = 0 ] && untouched=$((untouched + 1))
      head -n 1 "$settings" | grep -qx REGEDIT4 || fail "round $round: the file lost its first line"
      # The saver starts on it: no error box (a key ends it).
      "$brisolet" /s >"$work/saver.out" 2>"$work/saver.err" &
      sp=$!
      pids+=("$sp")
      sleep 1.5
      grep -q "Failed to get data\|\.reg" "$work/saver.err" && fail "round $round: the saver refused the file"
      kill -9 "$sp" 2>/dev/null || true
      wait "$sp" 2>/dev/null || true
    done
    echo "of 16 kills, $untouched landed before OK's write, the rest after it"
    ;;

  two_store_writers_and_a_reader)
    # Two processes write their designs at once, 100 times each, while a third reads as the saver and
    # the designer do at start. Every read parses and finds the first design, A's or B's, whole.
    "$writer" write "$settings" 0 1 >/dev/null || fail "no first design"
    "$writer" repeat "$settings" 1 100 2>"$work/a.err" &
    pa=$!
    "$writer" repeat "$settings" 2 100 2>"$work/b.err" &
    pb=$!
    "$writer" read "$settings" 300 0 1 2 2>"$work/reader.err" &
    pr=$!
    for p in "$pa" "$pb" "$pr"; do
      rc=0
      wait "$p" || rc=$?
      [ "$rc" = 0 ] || fail "a writer or the reader ended with $rc"
    done
    # A design is one replacement of the file under the lock, so the last writer's design is there
    # whole: all of A's or all of B's, never some of each.
    note="both writers"
    check_store 1 2
    # Nor is a lock or a half-written file left that keeps the next write from landing whole.
    "$writer" write "$settings" 1 1 >/dev/null || fail "no write after both writers ended"
    "$writer" check "$settings" 1 2>/dev/null || fail "a write after both writers ended did not land whole"
    ;;

  two_designers_press_ok_at_once)
    # Two real designers, each holding a design of its own, press OK at the same moment.
    make_video "$work/a.avi" mjpeg
    make_video "$work/b.avi" mjpeg
    a=(FileName="$work/a.avi" Hsize=400 Vsize=300 Pos=5 Effect=1 EffectSpeed=70 HstepF=4 VstepF=3)
    b=(FileName="$work/b.avi" Hsize=160 Vsize=120 Pos=1 Effect=3 EffectSpeed=300 HstepF=9 VstepF=8
      CircleCenterNo=7 DiaMeter=150 DiaMeter1=170 CircleCenterEnabled=1 ElipseEnabled=1 VideoImage=0)
    design_text "${a[@]}" >"$work/a.txt"
    design_text "${b[@]}" >"$work/b.txt"
    start_x --retry
    write_design "${a[@]}"
    start_app /c
    pa=$app_pid
    da=$(wait_window ConfigForm)
    sleep 1
    write_design "${b[@]}"
    "$brisolet" /c >"$work/b.out" 2>"$work/b.err" &
    pb=$!
    pids+=("$pb")
    db=""
    for _ in $(seq 100); do
      db=$(xdotool search --onlyvisible --name '^ConfigForm$' 2>/dev/null | grep -vx "$da" | head -n 1 || true)
      [ -n "$db" ] && break
      sleep 0.1
    done
    [ -n "$db" ] || fail "the second designer did not open"
    sleep 1
    # Return in each dialog (OK is its default button), both at once.
    xdotool key --window "$da" Return &
    ka=$!
    xdotool key --window "$db" Return &
    kb=$!
    wait "$ka" "$kb"
    expect_exit_0 10 "$pa"
    expect_exit_0 10 "$pb"
    [ ! -s "$work/app.err" ] || ! grep -q '^brisolet:' "$work/app.err" || fail "the first designer reported an error"
    ! grep -q '^brisolet:' "$work/b.err" || fail "the second designer reported an error"
    from_a=0 from_b=0
    for value in FileName Hsize Vsize Pos Effect EffectSpeed HstepF VstepF CircleCenterNo DiaMeter \
      DiaMeter1 CircleCenterEnabled ElipseEnabled VideoImage ImageFile ImageWidth ImageHeight; do
      got=$(grep "^\"$value\"=" "$settings" || true)
      [ -n "$got" ] || fail "$value is missing"
      in_a=0 in_b=0
      grep -qxF -- "$got" "$work/a.txt" && in_a=1
      grep -qxF -- "$got" "$work/b.txt" && in_b=1
      [ $((in_a + in_b)) -gt 0 ] || fail "$value holds $got, of neither design"
      [ "$in_a$in_b" = 10 ] && from_a=$((from_a + 1))
      [ "$in_a$in_b" = 01 ] && from_b=$((from_b + 1))
    done
    echo "values only design A has: $from_a; only design B has: $from_b"
    # Each OK is one replacement of the file: the last one lands whole.
    [ "$from_a" = 0 ] || [ "$from_b" = 0 ] || fail "the file holds some of each design"
    head -n 1 "$settings" | grep -qx REGEDIT4 || fail "the file lost its first line"
    ;;

  hostile_*) hostile_case ;;
  damaged_*_saver) damaged_case "$(sed 's/^damaged_//; s/_saver$//' <<<"$case_name")" saver ;;
  damaged_*_designer) damaged_case "$(sed 's/^damaged_//; s/_designer$//' <<<"$case_name")" designer ;;
  damaged_*) damaged_case "${case_name#damaged_}" - ;;
  *) fail "no such case" ;;
esac
echo "PASS ($case_name)"
