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
hostile_folder_names_not_utf8              5 150
hostile_folder_of_link_loops_and_devices   5 150
hostile_folder_file_turns_into_a_pipe      5 150
hostile_folder_file_turns_into_a_device    5 150
hostile_folder_replaced_while_read        15 150
hostile_folder_of_10000_entries            5 150
hostile_folder_of_10000_pictures           5 150
hostile_folder_is_a_pipe                   5 100
EOF
}

# --- the settings file's bound and OK's one write: NAME SECONDS FACTOR ----------------------------
# OK at the settings file's size bound, a file of a million keys, OK ended while it writes, OK while
# another program keeps the file locked, and the picture a design never chose. Each case has its
# bound: the message (or the saver's picture, or OK's end) within SECONDS, exit code 0, and where
# the file is large the program's peak resident size above its own with the design alone at most
# FACTOR times the file's size.
store_table() {
  cat <<'EOF'
store_ok_at_the_size_bound                 10 3
store_million_keys_saver                   10 3
store_million_keys_designer_ok             15 3
store_ok_killed_while_it_writes            15 3
store_ok_while_another_keeps_the_lock      20 3
store_image_mode_without_a_picture          5 3
EOF
}

# --- signals and the module search (their cases are at the end) ----------------------------------
# "reliability_e2e.sh --list-signals" prints their names; tests/e2e/reliability.cmake gives them the
# stand-in host window and the marking library as the fourth and fifth arguments.
if [ "${1:-}" = "--list-signals" ]; then
  printf '%s\n' signals_saver signals_preview signals_designer signals_designer_no_option signals_host_root \
    signals_host_window signals_password_change signals_pipes_nobody_reads module_relative_folder_ignored \
    module_refused_is_named
  exit 0
fi

# --- what the player opens, and what a video's frames may cost: NAME MODE SECONDS MB -------------
# A "video" that is a playlist (naming itself, a neighbour, a file:// address, a named pipe, a link
# to a terminal) or of frames too large to hold, and one whose frames the player decodes smaller.
# Each case has its bound: the message (or the saver's picture) within SECONDS of the start in MODE,
# the program's peak resident size at most MB, and exit code 0; a video the saver shows also has the
# bound on the processor time it takes while it plays (kMaxVideoCpu percent of one core).
media_table() {
  cat <<'EOF'
media_playlist_naming_itself_saver         /s 5 150
media_playlist_naming_itself_designer      /c 5 150
media_playlist_naming_a_neighbour          /s 5 150
media_playlist_naming_a_file_address       /s 5 150
media_playlist_of_a_named_pipe             /s 5 150
media_playlist_of_a_named_pipe_designer    /c 5 150
media_playlist_of_a_terminal_link          /s 5 150
media_motion_jpeg_of_8192_square           /s 10 400
media_ms_video1_of_8192_square             /s 5 150
media_ms_video1_claiming_1x1               /s 5 150
media_sigterm_while_the_designer_opens     /c 1 150
media_sigterm_while_the_saver_opens        /s 1 150
EOF
}

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${fault_cases[@]}"
  hostile_table | awk '{print $1}'
  store_table | awk '{print $1}'
  media_table | awk '{print $1}'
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
  ok_on_full_disk | ok_on_read_only_folder | ok_on_read_only_file | design_save_on_* | media_sigterm_*)
    if [ -z "${BRISOLET_RELIABILITY_NS:-}" ]; then
      if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
        echo "SKIP ($case_name): needs root and a private mount namespace (unshare -m) to mount a" \
          "full or read-only settings folder, or a stalled share"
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
    umount -l "$work/share" 2>/dev/null || true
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
  # The message names the first value OK stores and the reason: the system's for a full disk.
  if [ "$how" = full ]; then
    expect_box_text "^brisolet: Failed to set data for 'MouseThresholdIndex': cannot write the settings file $settings: No space left on device\.$"
  else
    expect_box_text "^brisolet: Failed to set data for 'MouseThresholdIndex': the settings file $settings may not be written\.$"
  fi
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
  # The framework's own options are stored first, so the first value refused is one of theirs.
  expect_box_line "^brisolet: Failed to set data for 'MouseThresholdIndex': the settings file $settings may not be written\.$"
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
    hostile_folder_*)
      hostile_folder_case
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

# A design's folder (the saver shows its videos or pictures in turn) made hostile: names in no
# encoding, links that loop or name devices, files that become a pipe or a device between the
# listing and their turn, a folder replaced again and again while the saver reads it, ten thousand
# entries, a pipe in the folder's place. The saver shows what can be shown within the bound, says
# what it skips on standard error, never hangs, and ends on a key.
folder_design() {
  local video=$1
  shift
  write_design VideoImage="$video" ImageWidth=200 ImageHeight=160 "$@"
  printf '"Folder"="%s"\n' "$work/shown" >>"$settings"
}
hostile_folder_case() {
  local shown="$work/shown" i
  mkdir -p "$shown"
  case "$case_name" in
    hostile_folder_names_not_utf8)
      make_video "$shown/vid"$'\xe9'"o 1.avi" mjpeg
      cp "$shown/vid"$'\xe9'"o 1.avi" "$shown/"$'\xff\xfe'" 2.avi"
      folder_design 1
      expect_saver_plays
      ! grep -aq "skipped" "$work/app.err" || fail "a file was skipped: $(grep -a skipped "$work/app.err")"
      ;;
    hostile_folder_of_link_loops_and_devices)
      make_video "$shown/clip.avi" mjpeg
      ln -s loop2 "$shown/loop1.avi"
      ln -s loop1.avi "$shown/loop2"
      ln -s self.avi "$shown/self.avi"
      ln -s /dev/zero "$shown/zero.avi"
      ln -s /dev/ptmx "$shown/terminal.avi"
      ln -s .. "$shown/up.avi"
      mkfifo "$shown/pipe.avi"
      folder_design 1
      expect_saver_plays
      ! grep -aq "skipped" "$work/app.err" || fail "what is no file was opened: $(grep -a skipped "$work/app.err")"
      ;;
    hostile_folder_file_turns_into_a_pipe | hostile_folder_file_turns_into_a_device)
      # Three clips of two seconds; the third becomes a pipe (or a link to a device) once the
      # first plays, after the listing and before its turn: skipped with one line, and the saver
      # goes on with the first again.
      make_video "$shown/a.avi" mjpeg
      cp "$shown/a.avi" "$shown/b.avi"
      cp "$shown/a.avi" "$shown/c.avi"
      folder_design 1
      expect_saver_shows --keep
      rm "$shown/c.avi"
      if [ "$case_name" = hostile_folder_file_turns_into_a_pipe ]; then
        mkfifo "$shown/c.avi"
      else
        ln -s /dev/zero "$shown/c.avi"
      fi
      local waited=0
      while [ "$(grep -ac "c\.avi" "$work/app.err")" = 0 ] && [ "$waited" -le 80 ]; do
        sleep 0.1
        waited=$((waited + 1))
      done
      grep -aq "c\.avi is not a playable video (it is not a regular file).*skipped" "$work/app.err" ||
        fail "no line for the file that changed: $(grep -a '^brisolet:' "$work/app.err" | head -c 300)"
      expect_saver_plays_on
      [ "$(grep -ac "c\.avi" "$work/app.err")" = 1 ] || fail "not one line: $(grep -a "c\.avi" "$work/app.err")"
      ;;
    hostile_folder_replaced_while_read)
      # Two folders of a clip each take the folder's name in turn, five times a second, while the
      # saver lists it at every round's end. A look that falls between the two renames finds no
      # folder, or no file in it: a round in which nothing could be shown waits 5 s before the
      # folder is listed again, hence the longer bound.
      mkdir -p "$work/two"
      make_video "$shown/clip.avi" mjpeg
      cp "$shown/clip.avi" "$work/two/clip.avi"
      folder_design 1
      (
        while :; do
          mv "$shown" "$work/one" 2>/dev/null && mv "$work/two" "$shown" 2>/dev/null
          sleep 0.2
          mv "$shown" "$work/two" 2>/dev/null && mv "$work/one" "$shown" 2>/dev/null
          sleep 0.2
        done
      ) &
      pids+=($!)
      expect_saver_shows --keep
      expect_saver_plays_on 6
      ;;
    hostile_folder_of_10000_entries)
      # Ten thousand files that are no video, and one clip.
      (cd "$shown" && seq -f "note %05g.txt" 10000 | xargs -d '\n' touch)
      make_video "$shown/zz clip.avi" mjpeg
      folder_design 1
      expect_saver_plays
      ;;
    hostile_folder_of_10000_pictures)
      # Ten thousand pictures (links of one bitmap), a second each.
      make_bitmap "$work/pic.bmp"
      python3 -c 'import os, sys
for i in range(10000): os.link(sys.argv[1], os.path.join(sys.argv[2], "p%05d.bmp" % i))' "$work/pic.bmp" "$shown" ||
        fail "no pictures"
      [ "$(ls "$shown" | wc -l)" -ge 10000 ] || fail "the folder holds $(ls "$shown" | wc -l) pictures"
      folder_design 0
      printf '"PictureSeconds"=%s\n' "$(dword 1)" >>"$settings"
      expect_saver_shows --keep
      expect_saver_plays_on 3
      ;;
    hostile_folder_is_a_pipe)
      rmdir "$shown"
      mkfifo "$shown"
      folder_design 1
      start_expecting_box /s "^brisolet: $shown is not a folder\.$"
      ;;
    *) fail "no such hostile folder case" ;;
  esac
}

# expect_saver_plays_on [SECONDS]: the saver, showing already, goes on for SECONDS (default 3)
# within the processor and resident bounds, with no error box, and then ends on a key.
expect_saver_plays_on() {
  local cpu
  cpu=$(cpu_over "${1:-3}")
  peak=$(peak_mb)
  echo "while it goes on: $cpu % of a core, peak resident $peak MB"
  kill -0 "$app_pid" 2>/dev/null || { expect_exit_0 1; fail "the saver ended"; }
  [ -z "$(visible "$box_title")" ] ||
    fail "the saver showed an error: $(grep -a '^brisolet:' "$work/app.err" | head -c 300)"
  [ "$cpu" -le "$kMaxVideoCpu" ] || fail "the saver took $cpu % of a core"
  [ "$peak" -le "$bound_mb" ] || fail "the program's peak resident size was $peak MB"
  press_on "$(visible SaverForm)" a
  expect_exit_0 10
}

# --- the settings file's bound and OK's one write ------------------------------------------------
# The design key, then COUNT keys of one value each after it: 63 bytes a key, a million of them 63 MB.
write_many_keys() {
  local count=$1
  shift
  design_text "$@" >"$settings"
  awk -v n="$count" 'BEGIN { for (i = 0; i < n; i++) printf "\n[HKEY_CURRENT_USER\\Software\\Junk\\k%07d]\n\"v\"=dword:%08x\n", i, i }' \
    >>"$settings"
}

# mb_of FILE: its size in MB, rounded up.
mb_of() { echo $((($(stat -c %s "$1") + 1048575) / 1048576)); }

# own_peak MODE: the program's peak resident size in MODE with the design alone in the settings
# file, in `base` (MB); the memory bounds count from it.
own_peak() {
  design_text "${design[@]}" >"$settings"
  start_app "$1"
  if [ "$1" = /c ]; then
    wait_window ConfigForm >/dev/null
  else
    wait_window SaverForm >/dev/null
  fi
  sleep 1
  base=$(peak_mb)
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  echo "with the design alone: peak resident $base MB"
}

# check_store_bounds FILE_MB FACTOR: `elapsed` against SECONDS, `peak` less the program's own
# (`base`) against FACTOR x FILE_MB.
check_store_bounds() {
  local above=$((peak - base)) most=$(($2 * $1))
  echo "bound: after $elapsed ms (at most $bound_s s), peak resident $peak MB, $above MB above the" \
    "program's own (at most $most MB: $2 x the file's $1 MB)"
  [ "$elapsed" -le $((bound_s * 1000)) ] || fail "it took $elapsed ms"
  [ "$above" -le "$most" ] || fail "the program took $above MB beyond its own for a settings file of $1 MB"
}

# Polls the settings file while the program runs and writes the inode numbers it had, one a line,
# to $work/inodes: each replacement of the file gives it a new one. Also keeps the program's peak
# resident size in $work/peak.
watch_replacements() {
  local last="" now
  : >"$work/inodes"
  while kill -0 "$app_pid" 2>/dev/null; do
    now=$(stat -c %i "$settings" 2>/dev/null || true)
    if [ -n "$now" ] && [ "$now" != "$last" ]; then echo "$now" >>"$work/inodes"; last=$now; fi
    now=$(peak_mb)
    [ "${now:-0}" -gt 0 ] && echo "$now" >"$work/peak"
    sleep 0.01
  done
}

# The General page's key holds every value OK stores there.
kOptionsLine='[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Screen Savers]'
options_complete() {
  local value
  grep -qxF "$kOptionsLine" "$settings" || return 1
  for value in MouseThresholdIndex PasswordDelay PasswordDelayIndex DisableActiveConfig MuteSound Corners; do
    grep -q "^\"$value\"=" "$settings" || return 1
  done
}

junk_keys() { grep -c '^\[HKEY_CURRENT_USER\\Software\\Junk\\k' "$settings"; }

store_case() {
  local factor
  read -r _ bound_s factor < <(store_table | awk -v n="$case_name" '$1 == n')
  [ -n "$bound_s" ] || fail "no store case named $case_name"
  # Under AddressSanitizer the program runs several times slower and every allocation carries its
  # redzones and shadow; freed memory waits in a quarantine (256 MB by default), which for files of
  # this size would be the whole measure, so it is kept small here.
  local slow=1
  if [ -n "${ASAN_OPTIONS:-}" ]; then
    slow=4
    bound_s=$((bound_s * slow))
    factor=$((factor * 2))
    export ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=16"
  fi
  local bmp="$work/pic.bmp" size_mb
  make_bitmap "$bmp"
  design=(VideoImage=0 ImageFile="$bmp" ImageWidth=200 ImageHeight=160 Hsize=400)
  case "$case_name" in
    store_ok_at_the_size_bound)
      # The file one byte short of its bound (a long comment after the design): OK would make it
      # longer, so OK refuses with the reason and writes nothing, and the next start reads it.
      design_text "${design[@]}" >"$settings"
      local pad=$((64 * 1024 * 1024 - 1 - $(stat -c %s "$settings") - 2))
      { printf ';'; head -c "$pad" /dev/zero | tr '\0' p; printf '\n'; } >>"$settings"
      [ "$(stat -c %s "$settings")" = $((64 * 1024 * 1024 - 1)) ] || fail "the file is not 64 MiB - 1"
      cp "$settings" "$work/settings.before"
      start_x --retry
      start_app /c
      dialog=$(wait_window ConfigForm)
      sleep 1
      [ -z "$(visible "$box_title")" ] ||
        fail "the designer reported an error at start: $(grep -a '^brisolet:' "$work/app.err")"
      t0=$(now_ms)
      press_on "$dialog" Return
      wait_message "$bound_s"
      expect_box_line "^brisolet: Failed to set data for 'MouseThresholdIndex': the settings file $settings would be larger than 64 MB\.$"
      echo "the refusal came after $elapsed ms (at most $bound_s s)"
      [ "$(dismiss_boxes)" -ge 1 ] || fail "the error box went away by itself"
      expect_exit_0 10
      cmp -s "$settings" "$work/settings.before" || fail "OK changed the file (now $(stat -c %s "$settings") bytes)"
      # The next start reads it: the saver shows the stored picture.
      bound_mb=$((300 * slow))
      expect_saver_shows
      ;;
    store_million_keys_saver)
      start_x --retry
      own_peak /s
      write_many_keys 1000000 "${design[@]}"
      size_mb=$(mb_of "$settings")
      bound_mb=100000  # the bound that counts is check_store_bounds'
      expect_saver_shows --keep
      peak=$(peak_mb)
      check_store_bounds "$size_mb" "$factor"
      press_on "$(visible SaverForm)" a
      expect_exit_0 10
      ;;
    store_million_keys_designer_ok)
      # The designer opens on it, OK replaces the file once, and every key is still there.
      start_x --retry
      own_peak /c
      write_many_keys 1000000 "${design[@]}"
      size_mb=$(mb_of "$settings")
      t0=$(now_ms)
      start_app /c
      dialog=$(wait_window ConfigForm)
      echo "the dialog opened after $(($(now_ms) - t0)) ms"
      [ -z "$(visible "$box_title")" ] ||
        fail "the designer reported an error at start: $(grep -a '^brisolet:' "$work/app.err")"
      sleep 1
      watch_replacements &
      local watcher=$!
      t0=$(now_ms)
      press_on "$dialog" Return
      expect_exit_0 "$bound_s"
      elapsed=$(($(now_ms) - t0))
      wait "$watcher" 2>/dev/null || true
      ! grep -q '^brisolet:' "$work/app.err" || fail "OK reported an error: $(grep -a '^brisolet:' "$work/app.err")"
      local replaced=$(($(wc -l <"$work/inodes") - 1))
      echo "OK took $elapsed ms and replaced the settings file $replaced times"
      [ "$replaced" = 1 ] || fail "OK replaced the settings file $replaced times, not once"
      [ "$(junk_keys)" = 1000000 ] || fail "OK lost keys"
      options_complete || fail "the General page's key lacks values"
      grep -q '^"Hsize"=dword:00000190$' "$settings" || fail "OK did not store the design"
      peak=$(cat "$work/peak")
      check_store_bounds "$size_mb" "$factor"
      ;;
    store_ok_killed_while_it_writes)
      # The designer read design A at start; the file is then changed to design B, without the
      # General page's key, behind its back. OK is ended by SIGKILL, SIGHUP or SIGPIPE at moments
      # over its whole write. The file holds B alone (OK had not written) or everything OK stores:
      # A's design and the General page's values, never one without the other.
      start_x --retry
      local a=("${design[@]}" Vsize=300 Pos=5 Effect=1)
      local b=(VideoImage=0 ImageFile="$bmp" ImageWidth=90 ImageHeight=70 Hsize=160 Vsize=120 Pos=1 Effect=3)
      write_many_keys 1000000 "${b[@]}"
      cp "$settings" "$work/b.reg"
      write_many_keys 1000000 "${a[@]}"
      cp "$settings" "$work/a.reg"
      RANDOM=${BRISOLET_RELIABILITY_SEED:-13}
      local round signal untouched=0 whole=0 wait_ms
      for round in $(seq 9); do
        signal=$(echo KILL HUP PIPE | cut -d' ' -f$(((round - 1) % 3 + 1)))
        cp "$work/a.reg" "$settings"
        start_app /c
        dialog=$(wait_window ConfigForm)
        sleep 0.5
        cp "$work/b.reg" "$work/b.new" && mv "$work/b.new" "$settings"
        timeout 3 xdotool windowfocus --sync "$dialog" 2>/dev/null || true
        xdotool key Return
        wait_ms=$(((100 + RANDOM % 1500) * slow))
        sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
        kill -s "$signal" "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
        head -n 1 "$settings" | grep -qx REGEDIT4 || fail "round $round: the file lost its first line"
        if cmp -s "$settings" "$work/b.reg"; then
          untouched=$((untouched + 1))
        else
          options_complete ||
            fail "round $round (SIG$signal after $wait_ms ms): the file changed, but the General page's key lacks values"
          grep -q '^"Hsize"=dword:00000190$' "$settings" ||
            fail "round $round (SIG$signal after $wait_ms ms): the file holds the General page's values without the design"
          [ "$(junk_keys)" = 1000000 ] || fail "round $round: keys were lost"
          whole=$((whole + 1))
        fi
      done
      echo "of 9 ends during OK, $untouched came before its write and $whole after it"
      ;;
    store_ok_while_another_keeps_the_lock)
      # Another program keeps the settings file locked: OK waits its while, then says why.
      design_text "${design[@]}" >"$settings"
      cp "$settings" "$work/settings.before"
      start_x --retry
      start_app /c
      dialog=$(wait_window ConfigForm)
      sleep 1
      flock "$settings.lock" sleep $((bound_s + 5)) &
      local holder=$!
      pids+=("$holder")
      sleep 0.5
      t0=$(now_ms)
      press_on "$dialog" Return
      wait_message "$bound_s"
      expect_box_line "^brisolet: Failed to set data for 'MouseThresholdIndex': another program has kept the settings file $settings locked for 10 s\.$"
      echo "the message came after $elapsed ms (at most $bound_s s)"
      [ "$(dismiss_boxes)" -ge 1 ] || fail "the error box went away by itself"
      expect_exit_0 10
      kill "$holder" 2>/dev/null || true
      cmp -s "$settings" "$work/settings.before" || fail "the settings file was changed"
      ;;
    store_image_mode_without_a_picture)
      write_design VideoImage=0 ImageFile= ImageWidth=200 ImageHeight=160
      bound_mb=$((300 * slow))
      start_expecting_box /s "^brisolet: No picture is chosen\.$"
      ;;
    *) fail "no such store case" ;;
  esac
}

# --- signals and the module search --------------------------------------------------------------
# Every signal a user or a host sends, to each mode, early (as soon as the program has begun: its
# SIGTERM caught, within 50 ms of its start on an idle machine; a slower start is waited for, as a
# signal before main() is the system's), held (the X server stopped, so that the program
# waits for it before its toolkit starts: a signal before the event loop, whatever the machine's
# speed) and late (its window up), and the status it must end with within a bound: SIGTERM, SIGHUP and SIGINT 0, SIGPIPE nothing (the program runs on; SIGTERM then
# ends it with 0), SIGQUIT the system's end with a core dump (131; no core written here). A shell
# starts its background jobs with SIGINT and SIGQUIT ignored, so the program is started with both set
# back (env --default-signal), as from a terminal.
signal_table() {
  cat <<'EOF'
TERM 0
HUP  0
INT  0
PIPE runs
QUIT 131
EOF
}
kSignalEndSeconds=5 # the saver's sure end takes a second; the designer's clean end less

sig_now_us() {
  local t=$EPOCHREALTIME
  echo "${t/./}"
}
sig_start() {
  sig_t0=$(sig_now_us)
  env --default-signal=INT,QUIT "$brisolet" "$@" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  pids+=("$app_pid")
}
sig_ms() {
  local now=$EPOCHREALTIME
  echo $(((${now/./} - sig_t0) / 1000))
}
# sig_wait_begun MS: until the program (no longer the shell's fork, nor env) catches SIGTERM, or MS
# milliseconds after its start.
sig_wait_begun() {
  local key value name cgt now
  while :; do
    now=$EPOCHREALTIME
    [ $((${now/./} - sig_t0)) -lt $(($1 * 1000)) ] || return 0
    name="" cgt=0
    if [ -r "/proc/$app_pid/status" ]; then
      while read -r key value; do
        case "$key" in Name:) name=$value ;; SigCgt:) cgt=$value ;; esac
      done <"/proc/$app_pid/status" 2>/dev/null || true
    fi
    [ "$name" = brisolet ] && (((0x$cgt >> 14) & 1)) && return 0
  done
  return 0
}
# Until the mode's window is up: a window of that name, or our window inside the host's.
sig_wait_up() {
  case "$sig_ready" in
    host)
      for _ in $(seq 150); do
        kill -0 "$app_pid" 2>/dev/null || fail "brisolet ended before it drew into the host's window"
        [ "$(xwininfo -children -id "$host_id" | awk '/child(ren)?[:.]/{print $1; exit}')" = 1 ] && return 0
        sleep 0.1
      done
      fail "brisolet drew nothing into the host's window"
      ;;
    *) wait_window "$sig_ready" 15 >/dev/null ;;
  esac
}
# sig_expect_end STATUS WHAT: the program ends within the bound with STATUS.
sig_expect_end() {
  local rc=0
  for _ in $(seq $((kSignalEndSeconds * 20))); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$app_pid" 2>/dev/null && fail "$2: brisolet still runs ${kSignalEndSeconds} s after the signal"
  wait "$app_pid" || rc=$?
  # Ended and reaped: its number may soon be another process's, which the clean-up must not end.
  local kept=() p
  for p in "${pids[@]}"; do [ "$p" = "$app_pid" ] || kept+=("$p"); done
  pids=("${kept[@]}")
  [ "$rc" = "$1" ] || fail "$2: brisolet ended with status $rc, expected $1"
}
# sig_row SIGNAL EXPECT MOMENT ARG...: one row.
sig_row() {
  local signal=$1 expect=$2 moment=$3 what at
  shift 3
  what="SIG$signal $moment to brisolet $*"
  [ "$moment" != held ] || kill -STOP "$sig_xvfb"
  sig_start "$@"
  if [ "$moment" = early ] || [ "$moment" = held ]; then
    sig_wait_begun 5000
  else
    # Up, and a moment on: the video playing, the designer's pages filled.
    sig_wait_up
    sleep 0.5
  fi
  at=$(sig_ms)
  kill -s "$signal" "$app_pid" 2>/dev/null || fail "$what: brisolet had ended before the signal"
  if [ "$moment" = held ] && [ "$expect" != runs ]; then
    sig_expect_end "$expect" "$what"
    kill -CONT "$sig_xvfb"
  elif [ "$expect" = runs ]; then
    [ "$moment" != held ] || kill -CONT "$sig_xvfb"
    # Nothing happens: the window comes (or stays) and the program runs on.
    [ "$sig_ready" = none ] || sig_wait_up
    sleep 0.5
    if [ "$sig_ready" = none ]; then
      sig_expect_end 0 "$what"
    else
      kill -0 "$app_pid" 2>/dev/null || sig_expect_end running "$what"
      kill -s TERM "$app_pid"
      sig_expect_end 0 "$what, then SIGTERM"
    fi
  else
    sig_expect_end "$expect" "$what"
  fi
  echo "$what: sent at $at ms, ended as it must ($expect)"
}

signals_case() {
  ulimit -c 0
  xhost=${4:-}
  local mark_module=${5:-} args=() moments=(early held late) signal expect moment rc folder want drawn
  make_video "$work/clip.avi" mjpeg
  write_design FileName="$work/clip.avi"
  start_x --retry
  sig_xvfb=${pids[-1]}
  # A stopped server takes no SIGTERM: the clean-up lets it go on first.
  e2e_before_stop() { kill -CONT "$sig_xvfb" 2>/dev/null || true; }
  sig_ready=none
  case "$case_name" in
    signals_saver) args=(/s) sig_ready=SaverForm ;;
    signals_designer) args=(/c) sig_ready=ConfigForm ;;
    signals_designer_no_option) args=() sig_ready=ConfigForm ;;
    signals_host_root) args=(-root) sig_ready=SaverForm ;;
    signals_preview | signals_host_window)
      start_host_window 320 240
      sig_ready=host
      if [ "$case_name" = signals_preview ]; then args=(/p "$host_id"); else args=(-window-id "$host_id"); fi
      ;;
    signals_password_change) args=(/a 1) moments=(early held) ;; # it ends at once by itself
  esac
  case "$case_name" in
    signals_pipes_nobody_reads)
      # A write to a pipe whose reader has gone raises SIGPIPE: the usage text into a pipe closed
      # before it is written, and a saver's message into the host's log that nobody reads any more.
      exec 5> >(exec true)
      wait $! 2>/dev/null || true
      rc=0
      "$brisolet" --help >&5 2>"$work/help.err" || rc=$?
      [ "$rc" = 0 ] || fail "--help into a pipe nobody reads ended with $rc"
      write_design VideoImage=0 ImageFile="$work/gone.bmp" ImageWidth=100 ImageHeight=80
      "$brisolet" -root >/dev/null 2>&5 &
      app_pid=$!
      pids+=("$app_pid")
      sig_ready=SaverForm
      sig_wait_up
      # The message about the missing picture is written at the start; the saver stays.
      sleep 1
      kill -0 "$app_pid" 2>/dev/null || sig_expect_end running "the saver whose stderr nobody reads"
      kill -s TERM "$app_pid"
      sig_expect_end 0 "the saver whose stderr nobody reads, SIGTERM"
      exec 5>&-
      ;;
    module_relative_folder_ignored | module_refused_is_named)
      # A library of the module's name with no entry point, whose constructor leaves a mark.
      export BRISOLET_E2E_MODULE_MARK="$work/mark"
      [ -f "$mark_module" ] || fail "no marking library given"
      mkdir -p "$work/run/lib"
      cp "$mark_module" "$work/run/lib/libbrisolet_media.so"
      if [ "$case_name" = module_relative_folder_ignored ]; then
        folder=lib
        want="brisolet: BRISOLET_MEDIA_DIR=lib is not an absolute folder: ignored"
      else
        folder="$work/run/lib"
        want="brisolet: the video player's module is refused: $folder/libbrisolet_media.so has no entry point"
      fi
      (cd "$work/run" && BRISOLET_MEDIA_DIR=$folder exec "$brisolet" /s >"$work/app.out" 2>"$work/app.err") &
      app_pid=$!
      pids+=("$app_pid")
      wait_window SaverForm >/dev/null
      # The video plays all the same, from the module beside the program.
      drawn=0
      for _ in $(seq 50); do
        drawn=$(drawn_pixels)
        [ "$drawn" != 0 ] && break
        sleep 0.2
      done
      [ "$drawn" != 0 ] || fail "the video did not play"
      ! grep -q "could not be loaded" "$work/app.err" || fail "the player was not loaded: what is drawn is its error"
      grep -qF -- "$want" "$work/app.err" || fail "standard error does not say: $want"
      if [ "$case_name" = module_relative_folder_ignored ]; then
        [ ! -e "$work/mark" ] || fail "the module in the relative folder was loaded"
      else
        [ -e "$work/mark" ] || fail "the refused module was not even loaded (a wrong folder?)"
        grep -q "^brisolet: the video player's module .* is used instead\$" "$work/app.err" ||
          fail "standard error does not name the module used instead"
      fi
      kill -s TERM "$app_pid"
      sig_expect_end 0 "the saver after the module search, SIGTERM"
      ;;
    *)
      while read -r signal expect; do
        for moment in "${moments[@]}"; do sig_row "$signal" "$expect" "$moment" "${args[@]}"; done
      done < <(signal_table)
      ;;
  esac
}

# --- what the player opens, and what a video's frames may cost ----------------------------------
# write_playlist FILE ENTRY: an HTTP Live Streaming playlist of one segment, ENTRY.
write_playlist() {
  printf '#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n%s\n#EXT-X-ENDLIST\n' "$2" >"$1"
}

media_case() {
  local mode
  read -r _ mode bound_s bound_mb < <(media_table | awk -v n="$case_name" '$1 == n')
  [ -n "$bound_s" ] || fail "no media case named $case_name"
  if [ -n "${ASAN_OPTIONS:-}" ]; then
    bound_s=$((bound_s * 4))
    bound_mb=$((bound_mb * 3))
  fi
  local movie="$work/movie.avi" refused
  refused="is not a playable video \(its format, Apple HTTP Live Streaming, is not one this player opens\)"
  # A valid video for the playlists to name: were it played, the saver would show it.
  ffmpeg -v error -y -f lavfi -i "testsrc=s=320x240:r=10:d=2" -c:v mpeg2video "$work/other.ts" \
    >"$work/ffmpeg.out" 2>&1 || fail "no video"
  case "$case_name" in
    media_playlist_naming_itself_*)
      # 48 bytes that name themselves: libavformat's playlist reader would read them for ever.
      printf '#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nmovie.avi\n' >"$movie"
      [ "$(stat -c %s "$movie")" = 48 ] || fail "the playlist is not 48 bytes"
      write_design FileName="$movie"
      start_expecting_box "$mode" "^brisolet: The file $movie $refused\.$"
      ;;
    media_playlist_naming_a_neighbour)
      mkdir "$work/sub"
      movie="$work/sub/movie.avi"
      write_playlist "$movie" ../other.ts
      write_design FileName="$movie"
      start_expecting_box /s "^brisolet: The file $movie $refused\.$"
      ;;
    media_playlist_naming_a_file_address)
      write_playlist "$movie" "file://$work/other.ts"
      write_design FileName="$movie"
      start_expecting_box /s "^brisolet: The file $movie $refused\.$"
      ;;
    media_playlist_of_a_named_pipe*)
      mkfifo "$work/part.ts"
      write_playlist "$movie" part.ts
      write_design FileName="$movie"
      start_expecting_box "$mode" "^brisolet: The file $movie $refused\.$"
      [ -p "$work/part.ts" ] || fail "the named pipe was replaced"
      ;;
    media_playlist_of_a_terminal_link)
      ln -s /dev/ptmx "$work/part.ts"
      write_playlist "$movie" part.ts
      write_design FileName="$movie"
      start_expecting_box /s "^brisolet: The file $movie $refused\.$"
      ;;
    media_motion_jpeg_of_8192_square)
      # 8192 x 8192 at 4:2:2, 128 MB a decoded frame, some 6.5 MB on disk: decoded at half the size,
      # so that the frames held at once stay within the budget; shown at the stored size.
      ffmpeg -v error -y -f lavfi -i "testsrc2=s=8192x8192:r=2:d=2" -c:v mjpeg -pix_fmt yuvj422p -q:v 8 \
        "$work/big.avi" >"$work/ffmpeg.out" 2>&1 || fail "no video"
      write_design FileName="$work/big.avi" Hsize=640 Vsize=480 Pos=1
      expect_saver_plays
      ;;
    media_ms_video1_of_8192_square)
      # MS Video 1 decodes at its one size only: 128 MB a frame, of which not even the few the
      # player holds fit.
      ffmpeg -v error -y -f lavfi -i "color=c=red:s=8192x8192:r=2:d=1" -c:v msvideo1 "$work/big.avi" \
        >"$work/ffmpeg.out" 2>&1 || fail "no video"
      write_design FileName="$work/big.avi"
      start_expecting_box /s "^brisolet: The video file $work/big\.avi has frames of 8192 x 8192 pixels, more than fit in the 256 MB this player keeps for a video's frames\.$"
      ;;
    media_ms_video1_claiming_1x1)
      # The decoder is here; it refuses a stream whose headers claim frames of 1 x 1.
      make_video "$work/clip.avi" msvideo1
      python3 - "$work/clip.avi" <<'PY' || fail "could not patch the video"
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
avih = data.index(b"avih") + 8
struct.pack_into("<II", data, avih + 32, 1, 1)
strf = data.index(b"strf") + 8
struct.pack_into("<ii", data, strf + 4, 1, 1)
open(sys.argv[1], "wb").write(data)
PY
      write_design FileName="$work/clip.avi"
      start_expecting_box /s "^brisolet: The video file $work/clip\.avi uses the MSVIDEO1 codec, whose decoder refused this file's data\.$"
      ;;
    media_sigterm_while_the_designer_opens | media_sigterm_while_the_saver_opens)
      # The stored video on a share that stopped answering (tests/e2e/stalled_share.py, on FUSE):
      # its Open waits, serving the window system meanwhile; SIGTERM ends the program within
      # SECONDS, with status 0 and no error box, in the designer as in the saver.
      if [ ! -c /dev/fuse ] || ! grep -qw fuse /proc/filesystems; then
        echo "SKIP ($case_name): needs /dev/fuse to mount the stalled share"
        exit 77
      fi
      make_video "$work/clip.avi"
      mkdir -p "$work/share"
      python3 "$(dirname "$0")/stalled_share.py" "$work/share" "$work/clip.avi" "$work/held.log" \
        >"$work/share.out" 2>&1 &
      pids+=("$!")
      for _ in $(seq 50); do grep -q ready "$work/share.out" 2>/dev/null && break; sleep 0.1; done
      [ -f "$work/share/video.avi" ] || fail "the share did not mount"
      : >"$work/held.log"
      write_design FileName="$work/share/video.avi" Hsize=320 Vsize=240 Pos=1
      start_x --retry
      xdotool mousemove 500 400
      start_app "$mode"
      if [ "$mode" = /c ]; then wait_window ConfigForm >/dev/null; else wait_window SaverForm >/dev/null; fi
      for _ in $(seq 100); do
        [ -s "$work/held.log" ] && break
        kill -0 "$app_pid" 2>/dev/null || fail "brisolet ended before its Open read the share"
        sleep 0.1
      done
      [ -s "$work/held.log" ] || fail "brisolet never read the video"
      sleep 0.5
      kill -0 "$app_pid" 2>/dev/null || fail "brisolet ended while its Open waited"
      t0=$(now_ms)
      kill -TERM "$app_pid"
      while kill -0 "$app_pid" 2>/dev/null; do
        [ $(($(now_ms) - t0)) -le 5000 ] || fail "brisolet still runs 5 s after SIGTERM (held by its Open)"
        sleep 0.01
      done
      elapsed=$(($(now_ms) - t0))
      local rc=0
      wait "$app_pid" || rc=$?
      peak=0
      echo "ended $elapsed ms after SIGTERM, with status $rc"
      [ "$rc" = 0 ] || fail "brisolet ended with status $rc after SIGTERM, expected 0"
      [ "$elapsed" -le $((bound_s * 1000)) ] || fail "brisolet took $elapsed ms to end"
      ! grep -q "video.avi" "$work/app.err" || fail "an error box about the video: $(cat "$work/app.err")"
      ;;
    *) fail "no such media case" ;;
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
    # A dialog that stores its OK quickly is gone before the key's release reaches it, and xdotool
    # then fails on the window; whether each designer got its OK is what the ends below tell.
    wait "$ka" || true
    wait "$kb" || true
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

  signals_* | module_*) signals_case "$@" ;;
  hostile_*) hostile_case ;;
  store_*) store_case ;;
  media_*) media_case ;;
  damaged_*_saver) damaged_case "$(sed 's/^damaged_//; s/_saver$//' <<<"$case_name")" saver ;;
  damaged_*_designer) damaged_case "$(sed 's/^damaged_//; s/_designer$//' <<<"$case_name")" designer ;;
  damaged_*) damaged_case "${case_name#damaged_}" - ;;
  *) fail "no such case" ;;
esac
echo "PASS ($case_name)"
