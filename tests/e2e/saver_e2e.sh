#!/usr/bin/env bash
# tests/e2e/saver_e2e.sh CASE BRISOLET [XHOST [DIRECT_PUT_TESTS]]: one end-to-end case of the saver
# window. The built program runs as "brisolet /s" (or inside a stand-in host's window, XHOST being
# tests/e2e/StandInHost.cpp) under an Xvfb of its own (-displayfd picks a free display) with a settings
# file written here, on pictures and videos made here (ImageMagick, ffmpeg); the screen is checked
# pixel by pixel in screenshots (import -window root), and a key press ends the saver with exit 0.
# DIRECT_PUT_TESTS (tests/saver/DirectPutOnX.cpp) run on that X server in case direct_put_on_x.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"

case_name=${1:?case}
brisolet=${2:?brisolet}
xhost=${3:-}
direct_put_tests=${4:-}

e2e_begin

# --- X server ------------------------------------------------------------------------------------
screen_w=1024
screen_h=768

# --- settings ------------------------------------------------------------------------------------
use_config_home

# --- the program ---------------------------------------------------------------------------------

start_saver() {
  start_x
  xdotool mousemove 500 400
  start_app /s
  saver=$(wait_window SaverForm)
}

end_saver_with_key() {
  timeout 3 xdotool windowfocus --sync "$saver" 2>/dev/null || true
  xdotool key a
  expect_exit_0 5
}

# --- the screen ----------------------------------------------------------------------------------
# The bounding box of everything that is not black, as WxH+X+Y.
drawn_box() { convert "$shot" -format '%@' info: 2>/dev/null; }
# How many pixels are not black, within WxH+X+Y (default: the whole screen).
drawn_pixels() {
  local crop=()
  [ -n "${1:-}" ] && crop=(-crop "$1" +repage)
  convert "$shot" "${crop[@]}" -fill white +opaque black -colorspace gray \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
colour_name() {  # X Y: red, blue, black or other, for pictures that went through a lossy codec
  local r g b
  read -r r g b <<<"$(pixel_of "$shot" "$1" "$2")"
  if [ "$r" -gt 200 ] && [ "$g" -lt 60 ] && [ "$b" -lt 60 ]; then echo red
  elif [ "$b" -gt 200 ] && [ "$r" -lt 60 ] && [ "$g" -lt 60 ]; then echo blue
  elif [ "$r" -lt 20 ] && [ "$g" -lt 20 ] && [ "$b" -lt 20 ]; then echo black
  else echo "other($r,$g,$b)"
  fi
}

# expect_screen PICTURE WHAT: fails unless the screenshot equals PICTURE in every pixel.
expect_screen() {
  local differ
  differ=$(compare -metric AE "$1" "$shot" null: 2>&1) || true
  [ "$differ" = "0" ] || { cp "$shot" "$work/failed-shot.png"; fail "$differ pixels differ from $2"; }
}
# The test bitmap as the saver shows it at 200 x 160: each of its pixels doubled.
stretched_picture() { convert "$work/pic.bmp" -sample '200x160!' "$work/stretched.png"; }

# --- a screen-saver host's window (magenta where our program does not draw) --------------------

# --- the cases -----------------------------------------------------------------------------------
case "$case_name" in
  image_at_anchor)
    # 100 x 80 shown at 200 x 160 at the bottom-right anchor: (824, 608) on 1024 x 768.
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos=5
    start_saver
    sleep 1
    take_shot
    [ "$(drawn_box)" = "200x160+824+608" ] || fail "the picture covers $(drawn_box)"
    [ "$(drawn_pixels)" = "32000" ] || fail "$(drawn_pixels) pixels drawn, expected the 200 x 160 picture"
    # Stretched: each quadrant is 100 x 80 on the screen.
    expect_pixel 824 608 255 0 0
    expect_pixel 923 687 255 0 0
    expect_pixel 924 608 0 255 0
    expect_pixel 824 688 0 0 255
    expect_pixel 1023 767 255 255 0
    end_saver_with_key
    ;;
  image_floats)
    # From the centre (412, 304), 4 and 3 pixels a tick every 50 ms.
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos=3 \
      Effect=1 HstepF=4 VstepF=3 EffectSpeed=50
    start_saver
    sleep 0.5
    take_shot
    first=$(drawn_box)
    [ "$(drawn_pixels)" = "32000" ] || fail "$(drawn_pixels) pixels drawn in the first shot"
    sleep 1
    take_shot
    second=$(drawn_box)
    [ "$(drawn_pixels)" = "32000" ] || fail "$(drawn_pixels) pixels drawn in the second shot"
    [ "${first%%+*}" = "200x160" ] && [ "${second%%+*}" = "200x160" ] || fail "boxes $first, $second"
    [ "$first" != "$second" ] || fail "the picture did not move: $first"
    IFS=+ read -r _ x1 y1 <<<"$first"
    IFS=+ read -r _ x2 y2 <<<"$second"
    dx=$((x2 - x1)) dy=$((y2 - y1))
    # About 20 ticks in the second between the shots; both steps keep their ratio.
    [ "$dx" -ge 40 ] && [ "$dx" -le 120 ] && [ $((dy * 4)) -eq $((dx * 3)) ] ||
      fail "moved by ($dx, $dy) between the shots"
    end_saver_with_key
    ;;
  image_floats_within_margin)
    # From the centre (412, 304) by 10 and 7 pixels a tick, every 100 ms: the largest steps the
    # designer offers stay within the 10-pixel margin that each tick erases, so after many ticks
    # the screen shows the picture where the motion has put it, in every pixel, and nothing else.
    make_bitmap "$work/pic.bmp"
    stretched_picture
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos=3 \
      Effect=1 HstepF=10 VstepF=7 EffectSpeed=100
    start_saver
    last=0
    for wait in 1 1.5; do
      sleep "$wait"
      take_shot
      box=$(drawn_box)
      IFS=+ read -r size x y <<<"$box"
      [ "$size" = "200x160" ] || fail "the screen shows something at $box"
      # k ticks from the centre, before the first bounce (at the right edge, after 41 ticks).
      ticks=$(((x - 412) / 10))
      [ $((412 + 10 * ticks)) -eq "$x" ] && [ $((304 + 7 * ticks)) -eq "$y" ] ||
        fail "the picture stands at ($x, $y), where no tick from the centre puts it"
      [ "$ticks" -gt "$last" ] || fail "after $ticks ticks the picture has not moved on (had $last)"
      last=$ticks
      convert -size "${screen_w}x${screen_h}" xc:black "$work/stretched.png" -geometry "+$x+$y" -composite \
        "$work/expected.png"
      expect_screen "$work/expected.png" "the picture alone at ($x, $y) after $ticks ticks"
    done
    [ "$last" -ge 5 ] || fail "only $last ticks in 2.5 s"
    end_saver_with_key
    ;;
  image_floats_beyond_margin)
    # From the top-left anchor (1, 1) by 14 pixels a tick to the right, every 100 ms: a step of 4
    # pixels more than the margin that a tick erases, so every position leaves the picture's 4
    # left-most columns behind (red above, blue below), 10 black columns, and then the next.
    make_bitmap "$work/pic.bmp"
    stretched_picture
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos=1 \
      Effect=1 HstepF=14 VstepF=0 EffectSpeed=100
    start_saver
    sleep 1.5
    take_shot
    box=$(drawn_box)
    IFS=x+ read -r w h x y <<<"$box"
    # Each tick steps before it draws: the positions are 15, 29, 43 and so on; the latest is where
    # the box ends, and the first bounce comes after 58 ticks. The system repaints the window black
    # once or twice while it comes on the screen, which may take with it what the first ticks left.
    [ "$y" -eq 1 ] && [ "$h" -eq 160 ] && [ $(((x - 1) % 14)) -eq 0 ] && [ "$x" -gt 1 ] ||
      fail "the screen shows something at $box"
    first=$(((x - 1) / 14))
    latest=$((x + w - 200))
    ticks=$(((latest - 1) / 14))
    [ $((1 + 14 * ticks)) -eq "$latest" ] || fail "the picture stands at $latest, where no tick puts it"
    [ $((ticks - first)) -ge 3 ] && [ "$ticks" -lt 58 ] || fail "strips from tick $first to tick $ticks in 1.5 s"
    draw=()
    for ((k = first; k < ticks; k++)); do
      left=$((1 + 14 * k))
      draw+=(-fill '#ff0000' -draw "rectangle $left,1 $((left + 3)),80"
        -fill '#0000ff' -draw "rectangle $left,81 $((left + 3)),160")
    done
    convert -size "${screen_w}x${screen_h}" xc:black "${draw[@]}" "$work/stretched.png" -geometry "+$latest+1" \
      -composite "$work/expected.png"
    expect_screen "$work/expected.png" "$((ticks - 1)) strips and the picture at ($latest, 1)"
    end_saver_with_key
    ;;
  image_in_host_window)
    # The X screen savers' host: the design is drawn at the size of the host's 400 x 300 window,
    # the picture at its bottom-right anchor (200, 140), and the rest of the window black.
    make_bitmap "$work/pic.bmp"
    write_design VideoImage=0 ImageFile="$work/pic.bmp" ImageWidth=200 ImageHeight=160 Pos=5
    start_x
    start_host_window 400 300
    start_app -window-id "$(printf '0x%x' "$host_id")"
    for _ in $(seq 50); do
      import -window "$host_id" "$shot" 2>/dev/null || fail "no screenshot of the host window"
      [ "$(drawn_box)" = "200x160+200+140" ] && break
      sleep 0.2
    done
    [ "$(drawn_box)" = "200x160+200+140" ] || fail "the host window shows something at $(drawn_box)"
    [ "$(drawn_pixels)" = "32000" ] || fail "$(drawn_pixels) pixels drawn in the host window"
    expect_pixel 200 140 255 0 0
    expect_pixel 399 299 255 255 0
    kill -TERM "$app_pid"
    expect_exit_0 3
    ;;
  preview_banner_in_host)
    # "/p" in a 200 x 150 host window: the first banner (305 x 99) enters from the right at top 26
    # over the desktop colour, teal.
    start_x
    start_host_window 200 150
    start_app /p "$host_id"
    sleep 3
    import -window "$host_id" "$shot" 2>/dev/null || fail "no screenshot of the host window"
    expect_pixel 0 0 0 128 128
    expect_pixel 199 25 0 128 128
    expect_pixel 199 125 0 128 128
    expect_pixel 0 75 0 128 128
    # The banner's rows, at the right edge where it has entered.
    banner=$(convert "$shot" -crop 1x99+199+26 +repage -fill black -opaque 'rgb(0,128,128)' \
      -fill white +opaque black -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:)
    [ "$banner" -ge 90 ] || fail "only $banner of the banner's 99 rows show at the right edge"
    echo destroy >&7
    expect_exit_0 5
    ;;
  video_plays_and_loops)
    # 160 x 120 stretched into a 320 x 240 panel at the top-left anchor (1, 1).
    make_video "$work/clip.avi"
    write_design VideoImage=1 FileName="$work/clip.avi" Hsize=320 Vsize=240 Pos=1
    start_saver
    seen=""
    start=$(date +%s%N)
    while :; do
      take_shot
      box=$(drawn_box)
      case "$box" in
        320x240+1+1) ;;
        0x0+*) ;;  # not playing yet
        *) fail "the screen shows something at $box" ;;
      esac
      c=$(colour_name 160 120)
      [ "${seen##* }" = "$c" ] || seen="$seen $c"
      ms=$((($(date +%s%N) - start) / 1000000))
      # Red, blue, then red again: the video was played again from its start.
      [[ "$seen" == *"red blue red"* ]] && break
      [ "$ms" -lt 15000 ] || fail "after ${ms} ms the panel showed:$seen"
      sleep 0.1
    done
    c=$(colour_name 0 0)
    [ "$c" = black ] || fail "the corner is $c"
    c=$(colour_name 321 241)
    [ "$c" = black ] || fail "beside the panel is $c"
    end_saver_with_key
    ;;
  video_shown_again_when_uncovered)
    # A video standing still goes straight onto a window that paints nothing through Qt: covered by
    # another window and uncovered again, the panel shows the picture again at once, not only when
    # the next frame comes (a frame every 2 s here), and black around it.
    ffmpeg -v error -y -f lavfi -i "color=c=red:s=160x120:r=0.5:d=4" -f lavfi -i "color=c=blue:s=160x120:r=0.5:d=4" \
      -filter_complex '[0:v][1:v]concat=n=2:v=1[v]' -map '[v]' -c:v mjpeg -q:v 2 "$work/slow.avi" \
      >"$work/ffmpeg.out" 2>&1 || fail "no video"
    write_design VideoImage=1 FileName="$work/slow.avi" Hsize=320 Vsize=240 Pos=3
    start_saver
    for _ in $(seq 50); do
      take_shot
      c=$(colour_name 512 384)
      [ "$c" = red ] || [ "$c" = blue ] && break
      sleep 0.1
    done
    [ "$c" = red ] || [ "$c" = blue ] || fail "the panel shows $c"
    start_host_window "$screen_w" "$screen_h"
    sleep 0.5
    take_shot
    is_colour "$shot" 512 384 255 0 255 || fail "the covering window is not over the saver"
    echo destroy >&7
    sleep 0.3
    take_shot
    c=$(colour_name 512 384)
    [ "$c" = red ] || [ "$c" = blue ] || fail "uncovered, the panel shows $c"
    c=$(colour_name 5 5)
    [ "$c" = black ] || fail "uncovered, the corner is $c"
    end_saver_with_key
    ;;
  video_floats)
    # The panel moving 3 and 2 pixels every 20 ms while the frames go straight onto the screen: the
    # screen shows the panel alone where it is now, nothing left behind where it was. A shot may
    # catch the X server between the parts of one move, so not every shot need be clean; a piece of
    # old picture left behind would spoil every shot after it.
    make_video "$work/clip.avi"
    write_design VideoImage=1 FileName="$work/clip.avi" Hsize=320 Vsize=240 Pos=3 \
      Effect=1 HstepF=3 VstepF=2 EffectSpeed=20
    start_saver
    sleep 1
    clean=0 boxes=""
    for _ in 1 2 3 4 5 6; do
      take_shot
      box=$(drawn_box)
      boxes="$boxes $box"
      [ "${box%%+*}" = "320x240" ] && [ "$(drawn_pixels)" = "76800" ] && clean=$((clean + 1))
      sleep 0.25
    done
    [ "$clean" -ge 4 ] || fail "only $clean of 6 shots show the panel alone:$boxes"
    [ "$(echo "$boxes" | tr ' ' '\n' | sort -u | grep -c .)" -ge 4 ] || fail "the panel did not move:$boxes"
    end_saver_with_key
    ;;
  video_shown_small)
    # A 1280 x 960 Motion JPEG in a 320 x 240 panel is decoded at a quarter of its size: the panel
    # must show what the whole decode shows stretched to it (ImageMagick's -sample, nearest pixel)
    # within the stretch's own tolerance: no more pixels apart than between two stretches of the
    # whole decode that pick other pixels under the same shown ones (the source moved by up to half
    # a shown pixel), while a picture shifted by one shown pixel is further apart.
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=1280x960:rate=1:duration=1" -frames:v 1 "$work/still.png"
    ffmpeg -v error -y -loop 1 -i "$work/still.png" -t 3 -r 25 -c:v mjpeg -q:v 2 -pix_fmt yuvj420p "$work/big.avi"
    ffmpeg -v error -y -i "$work/big.avi" -frames:v 1 "$work/whole.png"
    convert "$work/whole.png" -sample '320x240!' "$work/expected.png"
    apart() { compare -metric AE -fuzz 12% "$1" "$2" null: 2>&1 || true; }
    tolerance=0
    for roll in +2+0 -2+0 +0+2 +0-2 +2+2 -2-2 +2-2 -2+2; do
      convert "$work/whole.png" -roll "$roll" -sample '320x240!' "$work/phase.png"
      n=$(apart "$work/expected.png" "$work/phase.png")
      [ "$n" -gt "$tolerance" ] && tolerance=$n
    done
    convert "$work/expected.png" -roll +1+1 "$work/shifted.png"
    shifted=$(apart "$work/expected.png" "$work/shifted.png")
    [ "$shifted" -gt "$tolerance" ] || fail "a shift by one shown pixel ($shifted) is within the tolerance ($tolerance)"
    write_design VideoImage=1 FileName="$work/big.avi" Hsize=320 Vsize=240 Pos=1
    start_saver
    for _ in $(seq 50); do
      take_shot
      [ "$(drawn_box)" = "320x240+1+1" ] && break
      sleep 0.1
    done
    [ "$(drawn_box)" = "320x240+1+1" ] || fail "the panel shows nothing at 320x240+1+1: $(drawn_box)"
    convert "$shot" -crop 320x240+1+1 +repage "$work/panel.png"
    far=$(apart "$work/expected.png" "$work/panel.png")
    [ "$far" -le "$tolerance" ] || {
      cp "$work/panel.png" "$work/failed-panel.png"
      fail "$far pixels differ from the whole decode stretched (the stretch's tolerance: $tolerance)"
    }
    end_saver_with_key
    ;;
  video_missing)
    write_design VideoImage=1 FileName="$work/gone.avi" Effect=1
    start_saver
    box=$(wait_window "Brisolet Screen Saver Designer")
    grep -q "gone.avi.*\.$" "$work/app.err" || fail "the error does not name the video"
    # Beside the box the saver's screen is black.
    take_shot
    read -r bw bh bx by <<<"$(xwininfo -id "$box" | awk '/Absolute upper-left X/{x=$4}
      /Absolute upper-left Y/{y=$4} /^  Width/{w=$2} /^  Height/{h=$2} END{print w, h, x, y}')"
    [ "$(drawn_pixels "${screen_w}x${by}+0+0")" = "0" ] || fail "something drawn above the error box"
    timeout 3 xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    sleep 0.5
    take_shot
    [ "$(drawn_pixels)" = "0" ] || fail "the screen is not black after the error box"
    end_saver_with_key
    ;;
  no_settings)
    # No settings file at all, before anybody has configured the saver: it shows what the designer
    # would store on a first OK, a video saver with no video: a black screen, no error box.
    start_saver
    sleep 1.5
    [ -z "$(visible "Brisolet Screen Saver Designer")" ] || fail "an error box came: $(cat "$work/app.err")"
    ! grep -q '^brisolet:' "$work/app.err" || fail "the saver reported: $(grep '^brisolet:' "$work/app.err")"
    take_shot
    [ "$(drawn_pixels)" = "0" ] || fail "the screen is not black"
    end_saver_with_key
    ;;
  direct_put_on_x)
    [ -x "$direct_put_tests" ] || fail "no direct put tests given"
    start_x
    QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none "$direct_put_tests" >"$work/tests.out" 2>"$work/tests.err" ||
      fail "the direct put tests failed: $(grep -E 'Failure|FAILED|expected' "$work/tests.out" | head -n 20)"
    grep -q "PASSED" "$work/tests.out" || fail "the direct put tests did not run"
    ! grep -q "SKIPPED" "$work/tests.out" || fail "direct put tests were skipped: $(grep SKIPPED "$work/tests.out")"
    ;;
  *)
    fail "no such case"
    ;;
esac
