#!/usr/bin/env bash
# tests/e2e/startup_e2e.sh CASE BRISOLET START_DRAWS MONITORS: the saver's start as the X server sees
# it. "brisolet /s" is started the way a daemon starts it, on an Xvfb of the case's own, by
# START_DRAWS (tests/e2e/StartDraws.cpp), which counts the drawings of each of its windows as a
# whole from the map until its SIGTERM half a second after the first drawing. A black window of ours
# is drawn twice at most: by the X server in its own black as it maps it, and by one put of the
# toolkit's first paint (before: the toolkit put the whole screen three times, for the map, for the
# server's exposure of it and for the show's own repaint, each the same black).
#   first_run_draws_the_screen_once     no settings at all: the black screen of the video mode
#                                       with no video;
#   image_design_draws_the_screen_once  a picture at an anchor: its rectangle is put by the saver,
#                                       the screen as a whole no more often than the black one;
#   two_monitors_each_drawn_once        the saver on the primary monitor and the cover over the
#                                       other (MONITORS cuts the screen in two): each window the
#                                       same.
# Each ends with status 0 on the SIGTERM.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}
start_draws=${3:?start_draws}
monitors=${4:?monitors}

e2e_before_stop() { exec 8>&- 2>/dev/null || true; }
e2e_begin --keep-copy
use_config_home

# expect_draws OUTPUT GEOMETRY...: the program's windows, in the order of their maps, each with its
# drawings at most 2, and status 0.
expect_draws() {
  local out=$1
  shift
  local expected="" g
  for g in "$@"; do expected+="window $g"$'\n'; done
  local seen
  seen=$(grep '^window ' "$out" | sed 's/ draws [0-9]*$//')
  [ "$seen"$'\n' = "$expected" ] || fail "windows mapped: $(tr '\n' ';' <"$out"), expected $(echo "$expected" | tr '\n' ';')"
  local n
  while read -r _ geometry _ n; do
    [ "$n" -ge 1 ] && [ "$n" -le 2 ] || fail "window $geometry drawn whole $n times (expected 1 or 2)"
  done < <(grep '^window ' "$out")
  grep -qx 'status 0' "$out" || fail "the saver did not end with 0: $(tr '\n' ';' <"$out")"
}

case "$case_name" in
  first_run_draws_the_screen_once)
    start_x -screen 0 1024x768x24
    rm -f "$settings"
    "$start_draws" 500 "$brisolet" /s >"$work/draws.out" 2>"$work/draws.err" || fail "no start seen"
    expect_draws "$work/draws.out" 1024x768+0+0
    ;;
  image_design_draws_the_screen_once)
    start_x -screen 0 1024x768x24
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos=3
    "$start_draws" 500 "$brisolet" /s >"$work/draws.out" 2>"$work/draws.err" || fail "no start seen"
    expect_draws "$work/draws.out" 1024x768+0+0
    ;;
  two_monitors_each_drawn_once)
    start_x -screen 0 1824x768x24
    mkfifo "$work/monitors.in"
    "$monitors" <"$work/monitors.in" >"$work/monitors.out" 2>"$work/monitors.err" &
    pids+=($!)
    exec 8>"$work/monitors.in"
    for _ in $(seq 100); do grep -q ready "$work/monitors.out" 2>/dev/null && break; sleep 0.05; done
    echo "monitor left 1024 768 0 0 primary output" >&8
    echo "monitor right 800 600 1024 0" >&8
    for _ in $(seq 100); do [ "$(grep -c '^ok$' "$work/monitors.out")" -ge 2 ] && break; sleep 0.05; done
    [ "$(grep -c '^ok$' "$work/monitors.out")" -ge 2 ] || fail "the monitors were not made"
    rm -f "$settings"
    "$start_draws" 500 "$brisolet" /s >"$work/draws.out" 2>"$work/draws.err" || fail "no start seen"
    expect_draws "$work/draws.out" 1024x768+0+0 800x600+1024+0
    ;;
  *) fail "unknown case" ;;
esac
echo "PASS ($case_name): $(grep '^window ' "$work/draws.out" | tr '\n' ';')"
