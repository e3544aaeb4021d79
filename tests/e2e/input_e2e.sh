#!/usr/bin/env bash
# tests/e2e/input_e2e.sh CASE BRISOLET XHOST: the saver's hold on the keyboard under an Xvfb of the
# case's own. "brisolet /s" covers the screen and shows an error box at start-up; once the box is
# answered, another program's window (XHOST, tests/e2e/StandInHost.cpp, standing in for a program the
# saver hides) is given the X input focus, as a window manager may leave it; a key typed then must
# end the saver, not reach that program.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}
xhost=${3:?xhost}

e2e_begin
use_config_home

# A key typed with the X focus on the covered program's window ends the saver.
key_with_focus_elsewhere_ends_saver() {
  start_host_window 200 150
  timeout 3 xdotool windowfocus --sync "$host_id" 2>/dev/null || fail "the covered window took no focus"
  sleep 0.3
  xdotool key a
  expect_exit_0 5
}

case "$case_name" in
  keys_after_start_error_box)
    # A video that cannot be opened: the error box over the saver at start-up; once it is answered,
    # keys end the saver wherever the focus went.
    write_design VideoImage=1 FileName="$work/gone.avi"
    start_x
    start_app /s
    wait_window SaverForm >/dev/null
    box=$(wait_window "Brisolet Screen Saver Designer")
    timeout 3 xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    for _ in $(seq 50); do [ -z "$(visible "Brisolet Screen Saver Designer")" ] && break; sleep 0.1; done
    [ -z "$(visible "Brisolet Screen Saver Designer")" ] || fail "the error box did not close on Return"
    expect_running "the error box's Return ended the saver"
    sleep 0.3
    key_with_focus_elsewhere_ends_saver
    ;;
  *)
    fail "no such case"
    ;;
esac
