#!/usr/bin/env bash
# tests/e2e/slowfile_e2e.sh CASE BRISOLET: the whole program with its video on a network share that
# stopped answering in the middle of a transfer: a regular file on a file system of its own
# (tests/e2e/stalled_share.py, on the kernel's FUSE) whose reads are never answered. Opening the
# video waits for ever, and the program must not: the saver's window is up and black, a key or
# SIGTERM ends /s at once with status 0 and no error box; the designer's window is drawn and
# Escape (Cancel) closes it.
#
# The share is mounted in a mount namespace of the case's own (unshare -m), so nothing leaks out of
# the case; it needs root and /dev/fuse, and is skipped with a message otherwise (ctest sees exit
# code 77 as a skip).
# "slowfile_e2e.sh --list" prints every case name (tests/e2e/slowfile.cmake reads it).
set -euo pipefail

cases="saver_key_while_open_waits saver_sigterm_while_open_waits designer_cancel_while_open_waits"
if [ "${1:-}" = --list ]; then
  tr ' ' '\n' <<<"$cases"
  exit 0
fi

source "$(dirname "$0")/e2e_lib.sh"
case_name=${1:?case}
brisolet=${2:?brisolet}
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${BRISOLET_SLOWFILE_NS:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || [ ! -c /dev/fuse ] || ! grep -qw fuse /proc/filesystems ||
    ! unshare -m true 2>/dev/null; then
    echo "SKIP ($case_name): needs root, /dev/fuse and a private mount namespace (unshare -m) to" \
      "mount the stalled share"
    exit 77
  fi
  BRISOLET_SLOWFILE_NS=1 exec unshare -m --propagation private "$0" "$@"
fi

e2e_begin
screen_w=1024
screen_h=768
use_config_home

share_pid=""
e2e_after_stop() {
  [ -n "$share_pid" ] && kill "$share_pid" 2>/dev/null || true
  umount -l "$work/share" 2>/dev/null || true
}

# The share, serving the video as $work/share/video.avi; returns once a read of it is held.
start_share() {
  make_video "$work/clip.avi"
  mkdir -p "$work/share"
  python3 "$here/stalled_share.py" "$work/share" "$work/clip.avi" "$work/held.log" >"$work/share.out" 2>&1 &
  share_pid=$!
  pids+=("$share_pid")
  for _ in $(seq 50); do grep -q ready "$work/share.out" 2>/dev/null && break; sleep 0.1; done
  [ -f "$work/share/video.avi" ] || fail "the share did not mount"
  : >"$work/held.log"
}

# Waits until the program's Open is held in a read of the share.
wait_held() {
  for _ in $(seq 100); do
    [ -s "$work/held.log" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "brisolet ended before its Open read the share"
    sleep 0.1
  done
  fail "brisolet never read the video"
}

# expect_gone_within MS: the program ends within MS milliseconds (from now) with status 0;
# prints how long it took.
expect_gone_within() {
  local start=$1 limit=$2 ms rc=0
  while kill -0 "$app_pid" 2>/dev/null; do
    ms=$((($(date +%s%N) - start) / 1000000))
    [ "$ms" -lt 5000 ] || fail "brisolet still runs ${ms} ms later (held by its Open)"
    sleep 0.01
  done
  ms=$((($(date +%s%N) - start) / 1000000))
  wait "$app_pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "brisolet exit code $rc, expected 0"
  echo "ended ${ms} ms after the $3"
  [ "$ms" -le "$limit" ] || fail "brisolet took ${ms} ms to end, more than ${limit} ms"
}

# No error box: its text would also be on standard error, naming the video.
expect_no_box() {
  ! grep -q "video.avi" "$work/app.err" || fail "an error box about the video: $(cat "$work/app.err")"
}

# The whole saver screen is black.
expect_black() {
  take_shot
  local drawn
  drawn=$(convert "$shot" -fill white +opaque black -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:)
  [ "$drawn" = 0 ] || fail "$drawn pixels of the saver's screen are not black"
}

case "$case_name" in
  saver_key_while_open_waits | saver_sigterm_while_open_waits)
    start_share
    write_design VideoImage=1 FileName="$work/share/video.avi" Hsize=320 Vsize=240 Pos=1
    start_x
    xdotool mousemove 500 400
    start_app /s
    saver=$(wait_window SaverForm)
    wait_held
    sleep 0.3
    expect_running "while its Open waited"
    expect_black
    if [ "$case_name" = saver_key_while_open_waits ]; then
      timeout 3 xdotool windowfocus --sync "$saver" 2>/dev/null || true
      start=$(date +%s%N)
      xdotool key a
      # The share still holds the read. Measured here from before xdotool starts to the end of the
      # whole process, some 15 to 30 ms on a quiet machine; the bound leaves room for a busy one
      # (the saver's part alone is held to 100 ms on the seam, tests/saver/SaverOpenHeldTest.cpp).
      expect_gone_within "$start" 300 key
    else
      start=$(date +%s%N)
      kill -TERM "$app_pid"
      expect_gone_within "$start" 300 SIGTERM
    fi
    expect_no_box
    ;;
  designer_cancel_while_open_waits)
    start_share
    write_design VideoImage=1 FileName="$work/share/video.avi"
    start_x
    start_app /c
    dialog=$(wait_window ConfigForm)
    wait_held
    sleep 0.5
    expect_running "while its Open waited"
    # The dialog is drawn: its controls, not one flat colour.
    take_shot "$dialog"
    colours=$(convert "$shot" -format '%k' info:)
    [ "$colours" -gt 4 ] || fail "the dialog shows $colours colours: not drawn"
    timeout 3 xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    start=$(date +%s%N)
    xdotool key Escape
    expect_gone_within "$start" 300 Escape
    expect_no_box
    ;;
  *) fail "unknown case" ;;
esac
echo "PASS ($case_name)"
