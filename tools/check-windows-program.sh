#!/usr/bin/env bash
# tools/check-windows-program.sh [DIST]: starts the Windows program under Wine from the folder it is
# deployed to (default: builds it with tools/build-windows.sh) and checks that it runs there with
# the Qt DLLs and plugins beside it:
#   /c   the designer (ConfigForm), drawn by Qt, ends with 0 on Escape (its Cancel);
#   /s   the saver (SaverForm) covers the screen, draws a GIF design from the registry (so an
#        image-format plugin loaded) at its corner, and ends with 0 on a key;
#   /s   with a video design, in a build without the media module: the player's message.
# Wine runs in a fresh prefix of its own on an Xvfb of its own, and nothing is left running.
# BRISOLET_WINDOWS_SHOTS names a folder that keeps a screenshot of the designer and of the saver.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Wine, the X server and the tools that look at its screen, installed by setup.sh when missing.
"$top/tools/setup.sh" wine wine64 xvfb xdotool x11-utils imagemagick >&2
if [ $# -gt 0 ]; then dist=$(cd "$1" && pwd); else dist=$("$top/tools/build-windows.sh" | tail -n 1); fi
[ -f "$dist/brisolet.exe" ] || { echo "check-windows-program: no brisolet.exe in $dist" >&2; exit 1; }

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
# Without address-space randomisation, as the tests (see cmake/mingw-w64-x86_64.cmake).
norandom=(setarch x86_64 -R)

work=$(mktemp -d "${TMPDIR:-/tmp}/brisolet-wine-check-XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Qt looks for its plugins beside the executable, and nowhere else here.
unset QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH QT_QPA_PLATFORM WAYLAND_DISPLAY
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/brisolet.out" ] && { echo "--- brisolet.exe said:" >&2; tail -n 20 "$work/brisolet.out" >&2; }
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.out" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
mkdir -p "$WINEPREFIX"
# The server and the prefix first: a first program that has to make them itself can hang.
"$wineserver" -p
start=$SECONDS
timeout 180 "${norandom[@]}" "$wine" cmd /c exit >/dev/null 2>&1 || true
echo "check-windows-program: a fresh Wine prefix in $((SECONDS - start)) s"

run() {  # ARG...: starts brisolet.exe with the arguments, its pid in $app
  "${norandom[@]}" "$wine" "$dist/brisolet.exe" "$@" >"$work/brisolet.out" 2>&1 &
  app=$!
}
wait_window() {  # NAME SECONDS: the id of the visible window named NAME
  local id=""
  for _ in $(seq $(($2 * 10))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$app" 2>/dev/null || fail "brisolet.exe ended before its window $1 came"
    sleep 0.1
  done
  fail "no window $1 within $2 s"
}
expect_exit_0() {  # SECONDS
  for _ in $(seq $(($1 * 10))); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "brisolet.exe still runs after $1 s"
  local rc=0
  wait "$app" || rc=$?
  app=""
  [ "$rc" -eq 0 ] || fail "brisolet.exe exit code $rc"
}
colours() {  # WINDOW: how many colours a screenshot of it has
  import -window "$1" "$work/shot.png" 2>/dev/null || fail "no screenshot of $1"
  convert "$work/shot.png" -format '%k' info:
}
keep_shot() {  # NAME: the last screenshot kept as $BRISOLET_WINDOWS_SHOTS/NAME.png, when that is set
  [ -n "${BRISOLET_WINDOWS_SHOTS:-}" ] || return 0
  mkdir -p "$BRISOLET_WINDOWS_SHOTS" && cp "$work/shot.png" "$BRISOLET_WINDOWS_SHOTS/$1.png"
}
geometry() {  # WINDOW: "X Y W H"
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^  Width/{w=$2} /^  Height/{h=$2} END{print x, y, w, h}'
}

# The designer: a window that Qt drew (its pages, buttons and texts are many colours), cancelled as
# a user cancels it.
start=$SECONDS
run /c
designer=$(wait_window ConfigForm 60)
echo "check-windows-program: /c showed the designer in $((SECONDS - start)) s"
sleep 2
n=$(colours "$designer")
[ "$n" -ge 8 ] || fail "the designer shows $n colours: Qt drew nothing"
keep_shot designer
echo "check-windows-program: the designer, $(geometry "$designer" | awk '{print $3 "x" $4}'), $n colours"
timeout 3 xdotool windowfocus --sync "$designer" 2>/dev/null || true
xdotool key Escape
expect_exit_0 20
echo "check-windows-program: /c ended with 0 on Escape (Cancel)"

# design VALUE...: the program's key in Wine's registry holds these values (REGEDIT4 lines) and the
# designer's defaults for the others.
design() {
  {
    printf 'REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\r\n'
    printf '%s\r\n' '"FileName"=""' '"Vsize"=dword:000000f0' '"Hsize"=dword:00000140' '"Pos"=dword:00000003' \
      '"Effect"=dword:00000000' '"EffectSpeed"=dword:00000064' '"HstepF"=dword:00000001' \
      '"VstepF"=dword:00000001' '"CircleCenterNo"=dword:00000001' '"DiaMeter"=dword:00000032' \
      '"DiaMeter1"=dword:00000032' '"CircleCenterEnabled"=dword:00000000' '"ElipseEnabled"=dword:00000000' \
      '"VideoImage"=dword:00000001' '"ImageFile"=""' '"ImageWidth"=dword:00000000' '"ImageHeight"=dword:00000000' \
      "$@"
  } > "$WINEPREFIX/drive_c/design.reg"
  timeout 60 "${norandom[@]}" "$wine" regedit /s 'C:\design.reg' >/dev/null 2>&1 || fail "regedit did not take the design"
}

# The saver with a picture: a GIF, which only an image-format plugin reads, at 200 x 160 in the
# bottom-right corner; over the whole screen, still there after a while, ended by a key.
convert -size 100x80 xc:black -fill '#ff0000' -draw 'rectangle 0,0 49,39' -fill '#00ff00' \
  -draw 'rectangle 50,0 99,39' -fill '#0000ff' -draw 'rectangle 0,40 49,79' -fill '#ffff00' \
  -draw 'rectangle 50,40 99,79' "$WINEPREFIX/drive_c/pic.gif"
design '"VideoImage"=dword:00000000' '"ImageFile"="C:\\pic.gif"' '"ImageWidth"=dword:000000c8' \
  '"ImageHeight"=dword:000000a0' '"Pos"=dword:00000005'
start=$SECONDS
run /s
saver=$(wait_window SaverForm 60)
echo "check-windows-program: /s showed the saver in $((SECONDS - start)) s"
sleep 3
kill -0 "$app" 2>/dev/null || fail "the saver ended by itself"
[ "$(geometry "$saver")" = "0 0 1024 768" ] || fail "the saver covers $(geometry "$saver"), not the screen"
import -window root "$work/shot.png" 2>/dev/null || fail "no screenshot"
keep_shot saver
box=$(convert "$work/shot.png" -format '%@' info:)
[ "$box" = "200x160+824+608" ] || fail "the picture covers $box, not 200x160+824+608"
for at in 874,648:ff0000 974,648:00ff00 874,728:0000ff 974,728:ffff00; do
  got=$(convert "$work/shot.png" -format "%[hex:p{${at%:*}}]" info: | cut -c1-6 | tr 'A-F' 'a-f')
  [ "$got" = "${at#*:}" ] || fail "the picture has $got at ${at%:*}, not ${at#*:}"
done
timeout 3 xdotool windowfocus --sync "$saver" 2>/dev/null || true
xdotool key a
expect_exit_0 20
echo "check-windows-program: /s drew the GIF at the corner over the whole screen and ended with 0 on a key"

# The saver with a video, in a build without the media module: the player's message, then the end.
if [ ! -f "$dist/libbrisolet_media.dll" ]; then
  : > "$WINEPREFIX/drive_c/clip.avi"
  design '"VideoImage"=dword:00000001' '"FileName"="C:\\clip.avi"'
  run /s
  wait_window SaverForm 60 >/dev/null
  for _ in $(seq 100); do grep -q 'could not be loaded' "$work/brisolet.out" && break; sleep 0.1; done
  grep -q 'The video player could not be loaded: libbrisolet_media.dll is in none of' "$work/brisolet.out" ||
    fail "no word that the video player is missing"
  echo "check-windows-program: without the media module /s says: $(grep -m1 'could not be loaded' "$work/brisolet.out" | tr -d '\r')"
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
fi
