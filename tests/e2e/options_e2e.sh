#!/usr/bin/env bash
# tests/e2e/options_e2e.sh CASE BRISOLET: the saver's own options under an Xvfb of the case's own:
# --design FILE.bri shows a saved design instead of the stored one and stores nothing, --fps shows
# the frames drawn a second in the bottom-left corner, --anchor and --effect stand over the stored
# design's for the run, and so do --screens and --fit (--fit fill covers the screen); every option the host's settings dialog can write (tools/install/brisolet.xml)
# is one the program takes.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}

e2e_begin
use_config_home
screen_w=800
screen_h=600

# design_file FILE KEY=VALUE...: a design file of the designer's defaults with those values changed.
design_file() {
  local file=$1
  shift
  declare -A v=(
    [FileName]="" [Vsize]=240 [Hsize]=320 [Pos]=3 [Effect]=0 [EffectSpeed]=100 [HstepF]=1 [VstepF]=1
    [CircleCenterNo]=1 [DiaMeter]=50 [DiaMeter1]=50 [CircleCenterEnabled]=false [ElipseEnabled]=false
    [VideoImage]=true [ImageFile]="" [ImageWidth]=0 [ImageHeight]=0
  )
  local kv name
  for kv in "$@"; do v[${kv%%=*}]=${kv#*=}; done
  {
    printf 'Quorvel Brisolet ScreenSaver File\r\n'
    for name in FileName Vsize Hsize Pos Effect EffectSpeed HstepF VstepF CircleCenterNo DiaMeter \
      DiaMeter1 CircleCenterEnabled ElipseEnabled VideoImage ImageFile ImageWidth ImageHeight; do
      printf '%s\r\n' "${v[$name]}"
    done
  } >"$file"
}

# The pixels of $shot within GEOMETRY that are not black.
drawn_in() {
  convert "$shot" -crop "$1" +repage -fill white +opaque black -colorspace gray \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

# The top-left corner of what is drawn on $shot ("+X+Y"); nothing drawn gives the shot's own.
drawn_at() { convert "$shot" -fill white +opaque black -trim -format '%X%Y' info:; }

case "$case_name" in
  design_file_on_root)
    # Stored: the picture at the top-left corner; saved in the file: at the bottom-right one.
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Pos=1
    cp "$settings" "$work/stored.reg"
    design_file "$work/saved.bri" VideoImage=false ImageFile="$work/pic.bmp" ImageWidth=100 \
      ImageHeight=80 Pos=5
    start_x
    start_app --root --design "$work/saved.bri"
    sleep 2
    expect_running "the saver ended: $(tail -n 2 "$work/app.err")"
    take_shot
    expect_pixel 710 530 255 0 0
    expect_pixel 790 590 255 255 0
    [ "$(drawn_in 100x80+0+0)" = 0 ] || fail "the stored design's picture is shown"
    [ "$(drawn_in 800x600+0+0)" = 8000 ] || fail "more than the saved design's picture is drawn"
    kill -TERM "$app_pid"
    expect_exit_0 5
    cmp -s "$settings" "$work/stored.reg" || fail "the stored design changed"
    ;;
  design_file_unusable)
    # A file that cannot be shown ends the program with its reason, status 1; nothing is drawn.
    start_x
    printf 'not a design\r\n' >"$work/foreign.bri"
    while IFS='|' read -r label file message; do
      rc=0
      timeout 10 "$brisolet" --root --design "$file" >"$work/x.out" 2>"$work/x.err" || rc=$?
      [ "$rc" = 1 ] || fail "$label: status $rc, expected 1"
      grep -qF "$message" "$work/x.err" || fail "$label: not '$message': $(cat "$work/x.err")"
    done <<ROWS
missing|$work/gone.bri|brisolet: Cannot open file $work/gone.bri
foreign|$work/foreign.bri|brisolet: $work/foreign.bri is not a design file
ROWS
    ;;
  fps)
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Pos=3 \
      Effect=1 EffectSpeed=50 HstepF=3 VstepF=2
    start_x
    xdotool mousemove 400 300
    start_app /s --fps
    saver=$(wait_window SaverForm)
    sleep 2.5
    take_shot
    # White text on black in the bottom-left corner; the figure itself is about 20 (a tick each
    # 50 ms), read back from the program's own window of it.
    [ "$(drawn_in 120x40+0+560)" -gt 20 ] || fail "no figure in the bottom-left corner"
    [ "$(drawn_in 200x100+600+0)" = 0 ] || fail "something drawn in the top-right corner"
    timeout 3 xdotool windowfocus --sync "$saver" 2>/dev/null || true
    xdotool key a
    expect_exit_0 5
    ;;
  anchor_and_effect)
    # Stored: the picture standing at the top-left corner. Each run shows it as its options say;
    # the stored design stays as it was.
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Pos=1 Effect=0 \
      EffectSpeed=50 HstepF=7 VstepF=5
    cp "$settings" "$work/stored.reg"
    start_x
    start_app --root --anchor bottom-right
    sleep 2
    expect_running "--anchor: the saver ended: $(tail -n 2 "$work/app.err")"
    take_shot
    expect_pixel 710 530 255 0 0
    expect_pixel 790 590 255 255 0
    [ "$(drawn_in 800x600+0+0)" = 8000 ] || fail "--anchor: not the picture alone at the bottom-right corner"
    kill -TERM "$app_pid"
    expect_exit_0 5
    # Floating from the centre: the picture has left the anchor and goes on moving.
    start_app /s --effect floating --anchor centre
    sleep 1.5
    expect_running "--effect: the saver ended: $(tail -n 2 "$work/app.err")"
    take_shot
    first=$(drawn_at)
    [ "$(drawn_in 800x600+0+0)" = 8000 ] || fail "--effect: not the picture alone"
    sleep 0.5
    take_shot
    second=$(drawn_at)
    [ "$first" != +350+260 ] && [ "$first" != +1+1 ] || fail "--effect floating: the picture stands at $first"
    [ "$first" != "$second" ] || fail "--effect floating: the picture stands still at $first"
    kill -TERM "$app_pid"
    expect_exit_0 5
    cmp -s "$settings" "$work/stored.reg" || fail "the stored design changed"
    # Stored floating; --effect none keeps it at its anchor.
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Pos=5 Effect=1 \
      EffectSpeed=50 HstepF=7 VstepF=5
    start_app --root --effect none
    sleep 1.5
    take_shot
    [ "$(drawn_at)" = +700+520 ] || fail "--effect none: the picture is at $(drawn_at), not at its anchor"
    sleep 0.5
    take_shot
    [ "$(drawn_at)" = +700+520 ] || fail "--effect none: the picture moved to $(drawn_at)"
    kill -TERM "$app_pid"
    expect_exit_0 5
    ;;
  screens_and_fit)
    # Stored: the 100 x 80 picture at its own size at the top-left corner. --fit fill shows it over
    # the whole 800 x 600 screen (scaled to 800 x 640, cropped centred), with each --screens choice,
    # one monitor here; the stored design stays as it was.
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=100 ImageHeight=80 Pos=1 Effect=0
    cp "$settings" "$work/stored.reg"
    start_x
    for screens in "" primary every across; do
      label="--fit fill${screens:+ --screens $screens}"
      start_app --root --fit fill ${screens:+--screens "$screens"}
      sleep 2
      expect_running "$label: the saver ended: $(tail -n 2 "$work/app.err")"
      take_shot
      [ "$(drawn_in 800x600+0+0)" = 480000 ] || fail "$label: the screen is not covered ($(drawn_in 800x600+0+0) pixels)"
      expect_pixel 5 5 255 0 0
      expect_pixel 795 5 0 255 0
      expect_pixel 5 595 0 0 255
      expect_pixel 795 595 255 255 0
      # The quadrants meet at the screen's centre: the crop is centred.
      expect_pixel 395 295 255 0 0
      expect_pixel 405 305 255 255 0
      kill -TERM "$app_pid"
      expect_exit_0 5
    done
    # Without --fit the stored size shows as before.
    start_app --root --screens every
    sleep 2
    expect_running "--screens every: the saver ended: $(tail -n 2 "$work/app.err")"
    take_shot
    [ "$(drawn_in 800x600+0+0)" = 8000 ] || fail "--screens every: not the picture alone at its size"
    [ "$(drawn_in 100x80+1+1)" = 8000 ] || fail "--screens every: the picture is at $(drawn_at), not at its anchor"
    kill -TERM "$app_pid"
    expect_exit_0 5
    cmp -s "$settings" "$work/stored.reg" || fail "the stored design changed"
    ;;
  option_errors)
    # A value the saver does not take is a usage error: status 2, the reason and the usage text,
    # before any display is needed.
    while IFS='|' read -r label args message; do
      rc=0
      read -ra argv <<<"$args"
      env -u DISPLAY timeout 10 "$brisolet" "${argv[@]}" >"$work/x.out" 2>"$work/x.err" || rc=$?
      [ "$rc" = 2 ] || fail "$label: status $rc, expected 2"
      grep -qxF "brisolet: $message" "$work/x.err" || fail "$label: not '$message': $(cat "$work/x.err")"
      grep -q '^Usage: brisolet' "$work/x.err" || fail "$label: no usage text"
    done <<'ROWS'
unknown anchor|--root --anchor middle|--anchor: no anchor is called "middle" (top-left, bottom-left, centre, top-right or bottom-right)
unknown effect|/s --effect=bouncing|--effect: no effect is called "bouncing" (none, floating or circle)
no value|-root --anchor|--anchor needs a value
unknown screens|-root --screens all|--screens: no choice of screens is called "all" (primary, every or across)
unknown fit|/s --fit=stretch|--fit: no fit is called "stretch" (stored, whole, fill or own)
no screens|/s --screens|--screens needs a value
the designer's|--effect none|--design, --fps, --anchor, --effect, --screens and --fit are for the saver (/s, -root, -window-id)
the designer's fit|--fit own|--design, --fps, --anchor, --effect, --screens and --fit are for the saver (/s, -root, -window-id)
ROWS
    ;;
  host_dialog_options)
    # Every choice of the host's settings dialog, after the host's own --root, is understood: each
    # option's words, then --version, which the program answers once it has read them all.
    xml=$(dirname "$0")/../../tools/install/brisolet.xml
    mapfile -t choices < <(grep -o 'arg\(-set\)\?="[^"]*"' "$xml" | sed 's/^[^"]*"//; s/"$//; s/%/saved.bri/')
    [ "${#choices[@]}" -ge 18 ] || fail "only ${#choices[@]} options in $xml"
    for option in --design --anchor --effect --screens --fit --fps; do
      printf '%s\n' "${choices[@]}" | grep -q -- "^$option" || fail "the dialog offers no $option"
    done
    for choice in "${choices[@]}"; do
      rc=0
      read -ra argv <<<"$choice"
      env -u DISPLAY "$brisolet" "${argv[@]}" --version >"$work/x.out" 2>"$work/x.err" || rc=$?
      [ "$rc" = 0 ] || fail "'$choice': status $rc: $(head -n 1 "$work/x.err")"
      grep -q '^brisolet (Brisolet Screen Saver Designer)' "$work/x.out" || fail "'$choice': no version"
    done
    ;;
  *)
    fail "no such case"
    ;;
esac
