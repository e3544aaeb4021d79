#!/usr/bin/env bash
# tools/check-windows-program.sh [SETUP]: checks the Windows program under Wine as a Windows user gets
# it: installed by its setup program (SETUP, default: built by tools/build-windows.sh). Each case runs
# on a fresh Wine prefix (a copy of one made for this run) with Wine's virtual desktop, 1024 x 768,
# on an Xvfb of its own, and starts the program the setup program installed:
#
#   install    the setup program installs silently: files, Start-menu entry, uninstall entry and the
#              screen saver; the uninstaller removes them and gives back the screen saver set before
#   designer   /c shows the designer (its client area 373 x 440, with its pages' tabs); Escape stores
#              nothing; Return stores the seventeen values with their types and the defaults
#   owner      /c:HWND with a host window of another program: the designer is owned by it
#   saver      /s with a stored bitmap at the top-left and at the bottom-right anchor: the picture
#              there on black; the saver ends with 0 on a key, and on a mouse movement beyond the
#              threshold (not on a smaller one)
#   video      /s with a Motion JPEG AVI of two seconds (one red, one blue) at the bottom-right anchor,
#              through the FFmpeg back end: its colours in its panel there, and both again after its
#              length (it loops)
#   preview    /p HWND: our window becomes the host window's child at its client size, and the program
#              ends within a second of the host window's destruction
#   damaged    Vsize stored as REG_SZ "240": the error box says "Invalid data type", exit 0
#   image      Choose an Image through the real open dialog, then OK: ImageFile is stored as the
#              system writes paths (C:\pic.bmp), with the picture's size
#   file       the File page saves the design to a file with a Cyrillic name through the real save
#              dialog, and loads a changed copy of it through the real open dialog; OK stores what
#              was loaded
#   names      a table of names (an accent, Cyrillic, CJK, an emoji outside the BMP, scripts no ANSI
#              code page holds together), stored with "reg add": /s plays the video by each name and
#              shows the picture by each name; the File page saves a design by each name and loads
#              it back, with its video by such a name opening without a word; a design naming a
#              missing video gives one box
#   mending    Vsize stored as REG_SZ, then a key holding only FileName: /c shows the box, then the
#              designer opens on the defaults with the note in its status bar; the key is untouched
#              until OK, which stores the defaults in place of the unreadable values
#   dialogs    the File page's save dialog (the system's): over C:\important.bri it asks, No keeps
#              the file and shows the dialog again, Yes replaces it; "mydesign" is saved as
#              mydesign.bri
#   fonts      the designer where the host's Liberation fonts are hidden draws its five pages pixel
#              for pixel as where they are there (the face comes with the program)
#   resources  Windows reads the saver's name ("Brisolet"), icon and version block from brisolet.scr
#              and brisolet.exe, windres finds them, the setup program has a version block; /? and a
#              bad option without standard streams show the usage in a box, in Windows' words
#   decoders   every container and codec of the Windows FFmpeg decodes as this machine's FFmpeg does
#   formats    a WMV and an Ogg Theora video play; an AV1 one gets the message that says why not
#   upgrade    install, choose another saver, install again (first while the designer runs: refused),
#              uninstall: the saver chosen in between is given back, ScreenSaveActive not left;
#              the uninstall entry's size and version, the licences, the .bri type
#   association  the .bri type's command opens the designer with the design file loaded
#   screens    two monitors of different sizes (tests/windows/two_monitors.conf, Xorg's dummy driver
#              with Xinerama, no virtual desktop), as Windows reports them to the program
#              (tests/windows/wine_monitors.c): with a stored bitmap, Screens 0 shows it at the
#              anchor of the primary monitor and blacks out the other, 1 at the anchor of each
#              monitor, 2 at the anchor of the rectangle that bounds them; a video on Screens 1
#              plays, and loops, at the bottom-right of both monitors
#
# The program's windows are inside the virtual desktop, so tests/windows/wine_probe.c (built here)
# finds them, types into them and plays the host window. BRISOLET_WINDOWS_CASES picks cases (names
# separated by spaces); BRISOLET_WINDOWS_SHOTS names a folder that keeps the screenshots.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" wine wine64 xvfb x11-utils imagemagick ffmpeg g++-mingw-w64-x86-64-posix \
  xserver-xorg-core xserver-xorg-video-dummy >&2
if [ $# -gt 0 ]; then setup=$(realpath "$1"); else setup=$("$top/tools/build-windows.sh" | tail -n 1); fi
[ -f "$setup" ] || { echo "check-windows-program: no setup program $setup" >&2; exit 1; }
cases=${BRISOLET_WINDOWS_CASES:-install designer owner saver video preview damaged image file names mending dialogs fonts resources decoders formats upgrade association screens}

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
# Without address-space randomisation, as the tests (see cmake/mingw-w64-x86_64.cmake).
norandom=(setarch x86_64 -R)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Command lines in UTF-8, as Wine takes them from the locale (the File case types a Cyrillic name).
export LC_ALL=C.UTF-8
# Qt looks for its plugins beside the executable, and nowhere else here.
unset QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH QT_QPA_PLATFORM WAYLAND_DISPLAY DISPLAY

work=$(mktemp -d "${TMPDIR:-/tmp}/brisolet-wine-check-XXXXXX")
trap 'rm -rf "$work"' EXIT
x86_64-w64-mingw32-gcc-posix -municode -O2 -Wall -Wextra -Werror -static \
  "$top/tests/windows/wine_probe.c" -o "$work/wine_probe.exe" -luser32 -lgdi32 -lversion
x86_64-w64-mingw32-gcc-posix -municode -O2 -Wall -Wextra -Werror -static \
  "$top/tests/windows/wine_monitors.c" -o "$work/wine_monitors.exe" -luser32

# The prefix every case starts from: made once, with the virtual desktop, and never run in again.
start=$SECONDS
export WINEPREFIX=$work/template
mkdir -p "$WINEPREFIX"
"$wineserver" -p
timeout 180 "${norandom[@]}" "$wine" cmd /c exit >/dev/null 2>&1 || true
timeout 60 "${norandom[@]}" "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
timeout 60 "${norandom[@]}" "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
echo "check-windows-program: a fresh Wine prefix in $((SECONDS - start)) s"

user=$(ls "$work/template/drive_c/users" | grep -vx Public | head -n 1)
home_win="C:\\users\\$user"
install_win="$home_win\\AppData\\Local\\Programs\\Brisolet"

# --- What each case has: its prefix, its X server, the program and the probe. ---------------------
case_dir="" xvfb="" app=""
begin() {  # NAME: a fresh prefix and X server for the case NAME
  case_name=$1
  case_dir=$work/$1
  mkdir -p "$case_dir"
  cp -a "$work/template" "$case_dir/prefix"
  export WINEPREFIX=$case_dir/prefix
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$case_dir/display" >"$case_dir/xvfb.out" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$case_dir/display" ] && break; sleep 0.1; done
  [ -s "$case_dir/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$case_dir/display")"
  "$wineserver" -p
  case_start=$SECONDS
  installdir=$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/Brisolet
}
end_case() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  xvfb="" app=""
  echo "check-windows-program: $case_name passed in $((SECONDS - case_start)) s"
  rm -rf "$case_dir"
}
fail() {
  echo "FAIL ($case_name): $*" >&2
  [ -s "$case_dir/brisolet.out" ] && { echo "--- brisolet.exe said:" >&2; tail -n 20 "$case_dir/brisolet.out" >&2; }
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  exit 1
}
w() { timeout 120 "${norandom[@]}" "$wine" "$@"; }   # a Windows program, to its end
probe() { w "$work/wine_probe.exe" "$@" | tr -d '\r'; }
install() {  # the setup program, silently, as a user starts it
  cp "$setup" "$WINEPREFIX/drive_c/brisolet-setup.exe"
  w 'C:\brisolet-setup.exe' /S >/dev/null 2>&1 || fail "the setup program failed"
  [ -f "$installdir/brisolet.exe" ] || fail "the setup program installed no brisolet.exe"
}
hidden=()  # a command that brisolet.exe runs under (the fonts case's)
run() {  # ARG...: the installed brisolet.exe with the arguments, its pid in $app
  "${hidden[@]}" "${norandom[@]}" "$wine" "$installdir/brisolet.exe" "$@" >"$case_dir/brisolet.out" 2>&1 &
  app=$!
}
window() {  # TITLE SECONDS: what the probe says of the program's window TITLE
  local got
  got=$(probe find "$1" "$2") || fail "no window $1 within $2 s"
  kill -0 "$app" 2>/dev/null || fail "brisolet.exe ended"
  echo "$got"
}
expect_exit() {  # SECONDS: brisolet.exe ends within SECONDS with 0
  for _ in $(seq $(($1 * 10))); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "brisolet.exe still runs after $1 s"
  local rc=0
  wait "$app" || rc=$?
  app=""
  [ "$rc" -eq 0 ] || fail "brisolet.exe exit code $rc"
}
still_runs() { kill -0 "$app" 2>/dev/null || fail "brisolet.exe ended: $*"; }
shot() {  # NAME [GEOMETRY]: a screenshot of the screen (or of GEOMETRY, WxH+X+Y) in $case_dir/NAME.png
  import -window root "$case_dir/screen.png" 2>/dev/null || fail "no screenshot"
  if [ -n "${2:-}" ]; then convert "$case_dir/screen.png" -crop "$2" +repage "$case_dir/$1.png"
  else cp "$case_dir/screen.png" "$case_dir/$1.png"; fi
  [ -z "${BRISOLET_WINDOWS_SHOTS:-}" ] || { mkdir -p "$BRISOLET_WINDOWS_SHOTS"; cp "$case_dir/$1.png" "$BRISOLET_WINDOWS_SHOTS/"; }
}
pixel() {  # IMAGE X Y: rrggbb
  convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | tr 'A-F' 'a-f'
}
query() {  # KEY [VALUE]: "wine reg query"'s lines for the key (or one value of it), or nothing
  w reg query "$@" 2>/dev/null | tr -d '\r' | sed -n 's/^    //p' || true
}
design() {  # VALUE...: the program's key holds these values (REGEDIT4 lines) and the defaults for the rest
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
  w regedit /s 'C:\design.reg' >/dev/null 2>&1 || fail "regedit did not take the design"
}
avi_key='HKCU\Software\Quorvel\Avi'
desktop_key='HKCU\Control Panel\Desktop'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brisolet'

# --- The cases. -------------------------------------------------------------------------------------
case_install() {
  begin install
  # A screen saver set before ours, which the uninstaller must give back.
  w reg add "$desktop_key" /v SCRNSAVE.EXE /d 'C:\windows\system32\before.scr' /f >/dev/null 2>&1
  w reg add "$desktop_key" /v ScreenSaveActive /d 0 /f >/dev/null 2>&1
  install
  for f in brisolet.exe brisolet.scr uninstall.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll \
           platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qgif.dll; do
    [ -f "$installdir/$f" ] || fail "no $f in the install folder"
  done
  cmp -s "$installdir/brisolet.exe" "$installdir/brisolet.scr" || fail "brisolet.scr is not brisolet.exe"
  local lnk="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Brisolet Screen Saver Designer.lnk"
  [ -f "$lnk" ] || fail "no Start-menu entry \"Brisolet Screen Saver Designer\""
  strings -e l "$lnk" | grep -qi 'Brisolet\\brisolet.exe' || fail "the Start-menu entry does not start brisolet.exe"
  strings -n 2 -e l "$lnk" | grep -qx '/c' || fail "the Start-menu entry does not open the designer (/c)"
  # SCRNSAVE.EXE: the .scr's short path, as Windows itself names it.
  local short
  short=$(probe short "$install_win\\brisolet.scr")
  [ -n "$short" ] || fail "no short path of the installed brisolet.scr"
  query "$desktop_key" /v SCRNSAVE.EXE | grep -qixF "SCRNSAVE.EXE    REG_SZ    $short" ||
    fail "SCRNSAVE.EXE is $(query "$desktop_key" /v SCRNSAVE.EXE), not $short"
  query "$desktop_key" /v ScreenSaveActive | grep -qx 'ScreenSaveActive    REG_SZ    1' || fail "ScreenSaveActive is not 1"
  query "$uninstall_key" /v UninstallString | grep -qiF "$install_win\\uninstall.exe" || fail "no uninstall entry"
  query "$uninstall_key" /v DisplayName | grep -qF 'Brisolet Screen Saver Designer' || fail "the uninstall entry has no name"
  # The uninstaller copies itself away and runs from there; its end is the end of its copy, which
  # leaves the install folder empty.
  w "$installdir/uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
  for _ in $(seq 100); do [ -e "$installdir" ] || break; sleep 0.1; done
  [ -e "$installdir" ] && fail "the uninstaller left $(find "$installdir" | head -n 5 | tr '\n' ' ')"
  [ -e "$lnk" ] && fail "the uninstaller left the Start-menu entry"
  [ -z "$(query "$uninstall_key")" ] || fail "the uninstaller left its uninstall entry"
  [ -z "$(query 'HKCU\Software\Brisolet')" ] || fail "the uninstaller left its own key"
  query "$desktop_key" /v SCRNSAVE.EXE | grep -qxF 'SCRNSAVE.EXE    REG_SZ    C:\windows\system32\before.scr' ||
    fail "the uninstaller gave back $(query "$desktop_key" /v SCRNSAVE.EXE), not the screen saver before"
  query "$desktop_key" /v ScreenSaveActive | grep -qx 'ScreenSaveActive    REG_SZ    0' || fail "ScreenSaveActive was not given back"
  end_case
}

case_designer() {
  begin designer
  install
  local d
  # Escape (Cancel) stores nothing.
  run /c
  d=$(window ConfigForm 60)
  sleep 2
  read -r _ _ _ _ _ cx cy cw ch _ _ <<<"$d"
  [ "${cw}x$ch" = 373x440 ] || fail "the designer's client area is ${cw}x$ch, not 373x440"
  shot designer "${cw}x$ch+$cx+$cy"
  # The pages' tabs: a strip of the dialog's grey face at the top with the tab labels drawn in it.
  local n
  n=$(convert "$case_dir/designer.png" -crop 373x30+0+0 -format '%k' info:)
  [ "$n" -ge 4 ] || fail "the designer's top strip has $n colours: no tabs drawn"
  n=$(convert "$case_dir/designer.png" -format '%k' info:)
  [ "$n" -ge 8 ] || fail "the designer shows $n colours: Qt drew nothing"
  probe key ConfigForm 27 || fail "no Escape"
  expect_exit 20
  [ -z "$(query "$avi_key")" ] || fail "Escape stored $(query "$avi_key")"
  # Return (OK) stores the seventeen values.
  run /c
  window ConfigForm 60 >/dev/null
  sleep 2
  probe key ConfigForm 13 || fail "no Return"
  expect_exit 20
  # wine reg lists a key's values in the order of their names.
  query "$avi_key" | LC_ALL=C sort > "$case_dir/stored"
  LC_ALL=C sort <<'TXT' | diff -u - "$case_dir/stored" || fail "OK stored other values than the designer's defaults"
FileName    REG_SZ    
Vsize    REG_DWORD    0xf0
Hsize    REG_DWORD    0x140
Pos    REG_DWORD    0x3
Effect    REG_DWORD    0x0
EffectSpeed    REG_DWORD    0x64
HstepF    REG_DWORD    0x1
VstepF    REG_DWORD    0x1
CircleCenterNo    REG_DWORD    0x1
DiaMeter    REG_DWORD    0x32
DiaMeter1    REG_DWORD    0x32
CircleCenterEnabled    REG_DWORD    0x0
ElipseEnabled    REG_DWORD    0x0
VideoImage    REG_DWORD    0x1
ImageFile    REG_SZ    
ImageWidth    REG_DWORD    0x0
ImageHeight    REG_DWORD    0x0
TXT
  echo "check-windows-program: Escape stored nothing, Return the seventeen values"
  end_case
}

case_owner() {
  begin owner
  install
  "${norandom[@]}" "$wine" "$work/wine_probe.exe" host 500 400 60 >"$case_dir/host.out" 2>&1 &
  local host_pid=$! host="" d owner
  for _ in $(seq 300); do host=$(head -n 1 "$case_dir/host.out" | tr -d '\r' | cut -d' ' -f1); [ -n "$host" ] && break; sleep 0.1; done
  [ -n "$host" ] || fail "the host window did not come"
  run "/c:$host"
  d=$(window ConfigForm 60)
  read -r _ _ _ _ _ _ _ _ _ owner _ <<<"$d"
  [ "$owner" = "$host" ] || fail "the designer's owner is $owner, not the host window $host"
  probe key ConfigForm 27 || fail "no Escape"
  expect_exit 20
  kill "$host_pid" 2>/dev/null || true
  end_case
}

case_saver() {
  begin saver
  install
  # 100 x 80 in four colours, shown at 200 x 160.
  convert -size 100x80 xc:black -fill '#ff0000' -draw 'rectangle 0,0 49,39' -fill '#00ff00' \
    -draw 'rectangle 50,0 99,39' -fill '#0000ff' -draw 'rectangle 0,40 49,79' -fill '#ffff00' \
    -draw 'rectangle 50,40 99,79' -type TrueColor "BMP3:$WINEPREFIX/drive_c/pic.bmp"
  local pos x y s how
  for anchor in "1 1 1" "5 824 608"; do
    read -r pos x y <<<"$anchor"
    design '"VideoImage"=dword:00000000' '"ImageFile"="C:\\pic.bmp"' '"ImageWidth"=dword:000000c8' \
      '"ImageHeight"=dword:000000a0' "\"Pos\"=dword:0000000$pos"
    probe move 512 384 || true
    run /s
    s=$(window SaverForm 60)
    read -r _ sx sy sw sh _ <<<"$s"
    [ "$sx $sy $sw $sh" = "0 0 1024 768" ] || fail "the saver covers $sx $sy $sw $sh, not the screen"
    sleep 3
    still_runs "by itself"
    shot "saver-pos$pos"
    box=$(convert "$case_dir/saver-pos$pos.png" -format '%@' info:)
    [ "$box" = "200x160+$x+$y" ] || fail "at Pos $pos the picture covers $box, not 200x160+$x+$y"
    for at in "50 40 ff0000" "150 40 00ff00" "50 120 0000ff" "150 120 ffff00"; do
      read -r px py want <<<"$at"
      got=$(pixel "$case_dir/saver-pos$pos.png" $((x + px)) $((y + py)))
      [ "$got" = "$want" ] || fail "at Pos $pos the picture has $got at $((x + px)),$((y + py)), not $want"
    done
    if [ "$pos" = 1 ]; then
      how="a key"
      probe key SaverForm 65 || fail "no key"
    else
      # Normal sensitivity: 25 pixels. Ten are not enough, a hundred are.
      probe move 522 384 || fail "no mouse movement"
      sleep 2
      still_runs "on a mouse movement of 10 pixels"
      how="a mouse movement of 100 pixels"
      probe move 612 384 || fail "no mouse movement"
    fi
    expect_exit 20
    echo "check-windows-program: /s drew the bitmap at Pos $pos ($x, $y) on black and ended with 0 on $how"
  done
  end_case
}

case_video() {
  begin video
  install
  ffmpeg -v error -f lavfi -i 'color=c=red:s=160x120:r=25:d=1' -f lavfi -i 'color=c=blue:s=160x120:r=25:d=1' \
    -filter_complex '[0:v][1:v]concat=n=2:v=1' -c:v mjpeg -q:v 3 -pix_fmt yuvj420p \
    "$WINEPREFIX/drive_c/clip.avi" || fail "no test video"
  # 320 x 240 at the bottom-right corner of 1024 x 768.
  design '"VideoImage"=dword:00000001' '"FileName"="C:\\clip.avi"' '"Pos"=dword:00000005'
  run /s
  window SaverForm 60 >/dev/null
  local seen="" t0=$SECONDS got box
  # What the panel shows, sampled twice a second from the third second on (after the first pass).
  sleep 3
  while [ $((SECONDS - t0)) -lt 12 ]; do
    still_runs "while its video plays"
    shot video
    got=$(convert "$case_dir/video.png" -crop 300x220+714+538 -resize 1x1\! -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
    read -r r g b <<<"$got"
    if [ "$r" -gt 180 ] && [ "$g" -lt 70 ] && [ "$b" -lt 70 ]; then seen="$seen red"; fi
    if [ "$b" -gt 180 ] && [ "$r" -lt 70 ] && [ "$g" -lt 70 ]; then seen="$seen blue"; fi
    sleep 0.5
  done
  box=$(convert "$case_dir/video.png" -fuzz 10% -format '%@' info:)
  [ "$box" = "320x240+704+528" ] || fail "the video covers $box, not 320x240+704+528"
  [[ $seen == *red* && $seen == *blue* ]] || fail "after its length the video showed only:${seen:- nothing}"
  echo "check-windows-program: /s played the video at 320x240+704+528 and looped (after its length: red $(grep -o red <<<"$seen" | wc -l), blue $(grep -o blue <<<"$seen" | wc -l) of the samples)"
  probe key SaverForm 65 || fail "no key"
  expect_exit 20
  end_case
}

case_preview() {
  begin preview
  install
  design '"VideoImage"=dword:00000000'
  # Wine draws no child window of another process, so what the preview shows is not looked at here;
  # that it is the host's child, at its size, and ends with it, is.
  "${norandom[@]}" "$wine" "$work/wine_probe.exe" host 152 112 15 >"$case_dir/host.out" 2>&1 &
  local host_pid=$! host="" pid child
  for _ in $(seq 300); do host=$(head -n 1 "$case_dir/host.out" | tr -d '\r' | cut -d' ' -f1); [ -n "$host" ] && break; sleep 0.1; done
  [ -n "$host" ] || fail "the host window did not come"
  run /p "$host"
  wait "$host_pid" || fail "the host program failed"
  still_runs "before the host window was destroyed"
  child=$(tr -d '\r' < "$case_dir/host.out" | grep '^child ' || true)
  [ "$(wc -l <<<"$child")" = 1 ] && [ -n "$child" ] || fail "the host window has children: ${child:-none}"
  read -r _ _ pid cw ch <<<"$child"
  [ "$pid" != "$(head -n 1 "$case_dir/host.out" | tr -d '\r' | cut -d' ' -f2)" ] || fail "the host's child is its own"
  [ "${cw}x$ch" = 152x112 ] || fail "our window is ${cw}x$ch, not the host's 152x112"
  expect_exit 1
  echo "check-windows-program: /p made a child of the host at 152x112 that ended with the host window"
  end_case
}

case_damaged() {
  begin damaged
  install
  design '"Vsize"="240"'
  run /s
  local box
  for _ in $(seq 300); do
    box=$(probe find 'Brisolet Screen Saver Designer' 1 2>/dev/null || true)
    [ -n "$box" ] && break
    kill -0 "$app" 2>/dev/null || fail "brisolet.exe ended without an error box"
  done
  [ -n "$box" ] || fail "no error box"
  shot damaged
  # The box's text, as Ctrl+C copies it from a message box.
  probe copy 'Brisolet Screen Saver Designer' > "$case_dir/text" || fail "nothing copied from the error box"
  grep -q 'Invalid data type' "$case_dir/text" || fail "the error box says: $(cat "$case_dir/text")"
  echo "check-windows-program: the error box says: $(grep -m1 'Invalid data type' "$case_dir/text")"
  probe key 'Brisolet Screen Saver Designer' 13 || fail "no Return"
  expect_exit 20
  end_case
}

# The designer's controls, on its client area: the pages' tabs and the buttons on them (the pages
# start 7 pixels right of and 23 below the client area's corner). A button with the focus takes
# Return for itself, so OK is clicked.
page_x=7 page_y=23
designer_at() {  # X Y: clicks the designer (client rectangle in $cx $cy) at X, Y of its client area
  probe click $((cx + $1)) $((cy + $2)) || fail "no click at $1, $2"
  sleep 1
}
open_designer() {
  run /c
  read -r _ _ _ _ _ cx cy _ _ _ _ <<<"$(window ConfigForm 60)"
  sleep 2
}
dialog_types() {  # TEXT: the open or save dialog has come; TEXT goes into its name field, then Return
  local title=$1 text=$2
  probe find "$title" 20 >/dev/null || { shot "no-dialog"; fail "no dialog $title"; }
  sleep 1
  probe type "$text" || fail "could not type $text"
  sleep 1
}

case_image() {
  begin image
  install
  convert -size 60x40 xc:'#336699' -type TrueColor "BMP3:$WINEPREFIX/drive_c/pic.bmp"
  open_designer
  designer_at 185 12                             # the Image tab
  designer_at $((page_x + 132)) $((page_y + 332))  # Choose an Image
  dialog_types Open 'C:\pic.bmp'
  shot image-page
  designer_at 247 406                            # OK
  expect_exit 20
  query "$avi_key" /v ImageFile | grep -qxF 'ImageFile    REG_SZ    C:\pic.bmp' ||
    fail "ImageFile is stored as $(query "$avi_key" /v ImageFile), not C:\pic.bmp"
  query "$avi_key" /v ImageWidth | grep -qx 'ImageWidth    REG_DWORD    0x3c' || fail "ImageWidth is $(query "$avi_key" /v ImageWidth)"
  echo "check-windows-program: Choose an Image stored $(query "$avi_key" /v ImageFile | awk '{print $3}')"
  end_case
}

case_file() {
  begin file
  install
  local name='дизайн.bri' f
  f=$WINEPREFIX/drive_c/$name
  open_designer
  designer_at 300 12                             # the File tab
  designer_at $((page_x + 133)) $((page_y + 340))  # Save
  dialog_types 'Save As' "C:\\$name"
  [ -f "$f" ] || { shot file-page; fail "no C:\\$name after Save"; }
  grep -q '^240' <(tr -d '\r' < "$f") || fail "the saved design has no Vsize 240: $(head -c 300 "$f")"
  # A changed copy: Vsize 240 becomes 300.
  tr -d '\r' < "$f" | sed '0,/^240$/s//300/' | sed 's/$/\r/' > "$f.new" && mv "$f.new" "$f"
  designer_at $((page_x + 45)) $((page_y + 340))   # Load
  dialog_types Open "C:\\$name"
  shot file-page
  designer_at 247 406                            # OK
  expect_exit 20
  query "$avi_key" /v Vsize | grep -qx 'Vsize    REG_DWORD    0x12c' ||
    fail "after loading the changed $name, Vsize is $(query "$avi_key" /v Vsize), not 300"
  echo "check-windows-program: the File page saved and loaded $name"
  end_case
}

# --- Names as people name files, a damaged store that the designer mends, the system's dialogs. ----
# The names of the names case: an accent (in the ANSI code page), Cyrillic, CJK, an emoji outside the
# BMP (a surrogate pair in UTF-16), and Greek, Hebrew and Arabic together, which no ANSI code page
# holds.
unusual_names=('café' 'видео' '動画' '🐟fish' 'αאع')
mean_colour() {  # IMAGE GEOMETRY: "R G B" of the mean of that part, 0 to 255
  convert "$1" -crop "$2" -resize 1x1\! -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:
}
no_box() {  # SECONDS: no error box comes within SECONDS
  if probe find 'Brisolet Screen Saver Designer' "$1" >/dev/null 2>&1; then
    probe copy 'Brisolet Screen Saver Designer' >"$case_dir/box" 2>/dev/null || true
    fail "an error box came: $(tr -d '\r' <"$case_dir/box" | head -n 5)"
  fi
}
box_says() {  # TEXT: an error box comes that says TEXT; Return answers it
  probe find 'Brisolet Screen Saver Designer' 30 >/dev/null || fail "no error box (expected: $1)"
  probe copy 'Brisolet Screen Saver Designer' >"$case_dir/box" || fail "nothing copied from the error box"
  grep -qF "$1" "$case_dir/box" || fail "the error box says: $(tr -d '\r' <"$case_dir/box" | head -n 5), not $1"
  probe key 'Brisolet Screen Saver Designer' 13 || fail "no Return for the error box"
  sleep 1
}

case_names() {
  begin names
  install
  mkdir -p "$WINEPREFIX/drive_c/vids" "$WINEPREFIX/drive_c/pics"
  ffmpeg -v error -f lavfi -i 'color=c=red:s=160x120:r=25:d=4' -c:v mjpeg -q:v 3 -pix_fmt yuvj420p \
    "$case_dir/red.avi" || fail "no test video"
  convert -size 100x80 xc:'#00ff00' -type TrueColor "BMP3:$case_dir/green.bmp"
  local name got r g b box i=0 f
  for name in "${unusual_names[@]}"; do
    cp "$case_dir/red.avi" "$WINEPREFIX/drive_c/vids/$name.avi"
    cp "$case_dir/green.bmp" "$WINEPREFIX/drive_c/pics/$name.bmp"
    # The video, at the bottom-right anchor (320 x 240 at 704, 528).
    design '"VideoImage"=dword:00000001' '"Pos"=dword:00000005'
    w reg add "$avi_key" /v FileName /d "C:\\vids\\$name.avi" /f >/dev/null 2>&1 || fail "reg add refused $name"
    run /s
    window SaverForm 60 >/dev/null
    sleep 3
    still_runs "with the video $name.avi"
    shot "names-video-$i"
    read -r r g b <<<"$(mean_colour "$case_dir/names-video-$i.png" 300x220+714+538)"
    [ "$r" -gt 180 ] && [ "$g" -lt 70 ] && [ "$b" -lt 70 ] ||
      { no_box 1; fail "/s does not show the video $name.avi (the panel's mean is $r $g $b)"; }
    probe key SaverForm 65 || fail "no key"
    expect_exit 20
    # The picture, at the top-left anchor.
    design '"VideoImage"=dword:00000000' '"ImageWidth"=dword:00000064' '"ImageHeight"=dword:00000050' \
      '"Pos"=dword:00000001'
    w reg add "$avi_key" /v ImageFile /d "C:\\pics\\$name.bmp" /f >/dev/null 2>&1 || fail "reg add refused $name"
    run /s
    window SaverForm 60 >/dev/null
    sleep 3
    still_runs "with the picture $name.bmp"
    shot "names-picture-$i"
    box=$(convert "$case_dir/names-picture-$i.png" -format '%@' info:)
    got=$(pixel "$case_dir/names-picture-$i.png" 50 40)
    [ "$box" = "100x80+1+1" ] && [ "$got" = 00ff00 ] || { no_box 1; fail "/s does not show the picture $name.bmp ($box, $got)"; }
    probe key SaverForm 65 || fail "no key"
    expect_exit 20
    echo "check-windows-program: /s played $name.avi and showed $name.bmp"
    i=$((i + 1))
  done
  # A design file by each name, through the File page's dialogs; the design names the video by
  # the same name, which the Load opens into the preview without a word.
  i=0
  for name in "${unusual_names[@]}"; do
    design '"VideoImage"=dword:00000001'
    w reg add "$avi_key" /v FileName /d "C:\\vids\\$name.avi" /f >/dev/null 2>&1 || fail "reg add refused $name"
    f=$WINEPREFIX/drive_c/$name.bri
    open_designer
    designer_at 300 12                               # the File tab
    designer_at $((page_x + 133)) $((page_y + 340))  # Save
    dialog_types 'Save As' "C:\\$name.bri"
    [ -f "$f" ] || { shot names-file; fail "no C:\\$name.bri after Save"; }
    grep -qF "C:\\vids\\$name.avi" <(tr -d '\r' <"$f") || fail "$name.bri does not name the video"
    # A changed copy: Vsize 240 becomes 100 + the row's number.
    tr -d '\r' <"$f" | sed "0,/^240\$/s//$((100 + i))/" | sed 's/$/\r/' >"$f.new" && mv "$f.new" "$f"
    designer_at $((page_x + 45)) $((page_y + 340))   # Load
    dialog_types Open "C:\\$name.bri"
    no_box 3
    designer_at 247 406                              # OK
    expect_exit 20
    query "$avi_key" /v Vsize | grep -qx "Vsize    REG_DWORD    0x$(printf '%x' $((100 + i)))" ||
      fail "after loading $name.bri, Vsize is $(query "$avi_key" /v Vsize), not $((100 + i))"
    echo "check-windows-program: the File page saved and loaded $name.bri, its video opened"
    i=$((i + 1))
  done
  # A design naming a video that is not there: one box, and only one.
  design '"VideoImage"=dword:00000001'
  printf 'Quorvel Brisolet ScreenSaver File\r\nC:\\vids\\gone.avi\r\n240\r\n320\r\n3\r\n0\r\n100\r\n1\r\n1\r\n1\r\n50\r\n50\r\nfalse\r\nfalse\r\ntrue\r\n\r\n0\r\n0\r\n' \
    >"$WINEPREFIX/drive_c/gone.bri"
  open_designer
  designer_at 300 12
  designer_at $((page_x + 45)) $((page_y + 340))     # Load
  dialog_types Open 'C:\gone.bri'
  box_says 'The video file C:\vids\gone.avi does not exist'
  no_box 3
  designer_at 247 406                                # OK
  expect_exit 20
  echo "check-windows-program: a design naming a missing video gave one box"
  end_case
}

case_mending() {
  begin mending
  install
  local said cw ch top intact width
  status_width() {  # IMAGE: how far the status bar's text reaches, in pixels
    convert "$1" -crop 360x15+4+423 +repage -colorspace gray -threshold 50% -negate -trim -format '%w' info: 2>/dev/null || echo 0
  }
  # The status bar of an intact design, to tell the note from the title.
  design
  open_designer
  shot mending-intact "373x440+$cx+$cy"
  intact=$(status_width "$case_dir/mending-intact.png")
  probe key ConfigForm 27 || fail "no Escape"
  expect_exit 20
  for damage in text partial; do
    if [ "$damage" = text ]; then
      design '"Vsize"="300"' '"Hsize"=dword:00000190'
      said="Invalid data type for 'Vsize'."
    else
      printf 'REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\r\n"FileName"=""\r\n' \
        >"$WINEPREFIX/drive_c/design.reg"
      w regedit /s 'C:\design.reg' >/dev/null 2>&1 || fail "regedit did not take the key"
      said="Failed to get data for 'Vsize'."
    fi
    query "$avi_key" | LC_ALL=C sort >"$case_dir/before"
    run /c
    box_says "$said"
    read -r _ _ _ _ _ cx cy cw ch _ _ <<<"$(window ConfigForm 60)"
    sleep 2
    [ "${cw}x$ch" = 373x440 ] || fail "the designer's client area is ${cw}x$ch"
    no_box 1
    shot "mending-$damage" "373x440+$cx+$cy"
    width=$(status_width "$case_dir/mending-$damage.png")
    [ "$width" -gt $((intact + 40)) ] ||
      fail "the status bar's text reaches $width pixels, the title's $intact: no note on the replaced values"
    query "$avi_key" | LC_ALL=C sort | diff -u "$case_dir/before" - || fail "the key changed before OK"
    probe key ConfigForm 13 || fail "no Return"
    expect_exit 20
    query "$avi_key" /v Vsize | grep -qx 'Vsize    REG_DWORD    0xf0' || fail "OK stored Vsize $(query "$avi_key" /v Vsize)"
    top=0x140
    [ "$damage" = text ] && top=0x190
    query "$avi_key" /v Hsize | grep -qx "Hsize    REG_DWORD    $top" || fail "OK stored Hsize $(query "$avi_key" /v Hsize)"
    [ "$(query "$avi_key" | grep -c REG_)" = 17 ] || fail "OK stored $(query "$avi_key" | grep -c REG_) values"
    echo "check-windows-program: $damage: the box said $said, the designer opened (status text $width px, the title's $intact px), OK stored the defaults"
  done
  end_case
}

case_dialogs() {
  begin dialogs
  install
  # The dialog's first filter is the design file's: a name typed with another extension gets
  # ".bri" from Wine's dialog too, so the file the question is about is a design file.
  local f=$WINEPREFIX/drive_c/important.bri
  printf 'important\r\n' >"$f"
  open_designer
  designer_at 300 12                               # the File tab
  designer_at $((page_x + 133)) $((page_y + 340))  # Save
  dialog_types 'Save As' 'C:\important.bri'
  probe find 'Confirm Save As' 20 >/dev/null || { shot dialogs; fail "no question before replacing C:\\important.bri (C:\\ holds: $(ls "$WINEPREFIX/drive_c" | tr "\n" " "))"; }
  probe copy 'Confirm Save As' >"$case_dir/question" || fail "nothing copied from the question"
  grep -qF 'important.bri already exists.' "$case_dir/question" || fail "the question says: $(tr -d '\r' <"$case_dir/question")"
  probe key 'Confirm Save As' 13 || fail "no Return"   # No, the default
  probe find 'Save As' 20 >/dev/null || fail "after No the save dialog did not come again"
  sleep 1
  probe key 'Save As' 27 || fail "no Escape"
  sleep 1
  [ "$(tr -d '\r' <"$f")" = important ] || fail "No replaced C:\\important.bri: $(head -c 100 "$f")"
  designer_at $((page_x + 133)) $((page_y + 340))  # Save
  dialog_types 'Save As' 'C:\important.bri'
  probe find 'Confirm Save As' 20 >/dev/null || fail "no question the second time"
  probe key 'Confirm Save As' 89 || fail "no Y"       # Yes
  for _ in $(seq 50); do head -n 1 "$f" | grep -q '^Quorvel' && break; sleep 0.1; done
  head -n 1 "$f" | grep -q '^Quorvel Brisolet ScreenSaver File' || fail "Yes did not replace C:\\important.bri"
  designer_at $((page_x + 133)) $((page_y + 340))  # Save
  dialog_types 'Save As' 'C:\mydesign'
  for _ in $(seq 50); do [ -s "$WINEPREFIX/drive_c/mydesign.bri" ] && break; sleep 0.1; done
  [ -s "$WINEPREFIX/drive_c/mydesign.bri" ] || { shot dialogs-mydesign; fail "mydesign was not saved as C:\\mydesign.bri (C:\\ holds: $(ls "$WINEPREFIX/drive_c" | tr "\n" " "))"; }
  [ ! -e "$WINEPREFIX/drive_c/mydesign" ] || fail "the design was saved as C:\\mydesign, without its extension"
  if probe find 'Confirm Save As' 2 >/dev/null 2>&1; then fail "asked before saving a new file"; fi
  probe key ConfigForm 27 || fail "no Escape"
  expect_exit 20
  echo "check-windows-program: the save dialog asked before replacing C:\\important.bri (No kept it, Yes replaced it) and saved mydesign as mydesign.bri"
  end_case
}

# --- A Windows user's first day: the face, the program's resources, the formats, the installer. ---
# The forms' face where the system lacks it: the designer started where the host's Liberation fonts
# are hidden (a mount namespace of its own with an empty folder over them, as a Windows has no such
# face) draws its five pages pixel for pixel as where they are there: the tab row and every text
# whole, in the face the program brings.
case_fonts() {
  local page shots=$work/fonts-reference liberation=/usr/share/fonts/truetype/liberation
  local hide=(unshare -m sh -c "mount -t tmpfs none $liberation && exec \"\$@\"" hide)
  if ! "${hide[@]}" true 2>/dev/null; then
    echo "check-windows-program: fonts NOT CHECKED: this machine lets no mount namespace hide $liberation (unshare -m needs root)"
    return 0
  fi
  mkdir -p "$shots"
  for where in host hidden; do
    begin "fonts-$where"
    [ "$where" = hidden ] && hidden=("${hide[@]}")
    "${hidden[@]}" "${norandom[@]}" "$wine" "$work/wine_probe.exe" fonts | tr -d '\r' > "$case_dir/families"
    if [ "$where" = host ]; then
      grep -qx 'Liberation Sans Narrow' "$case_dir/families" || fail "Wine sees no Liberation Sans Narrow of the host's"
    else
      grep -qx 'Liberation Sans Narrow' "$case_dir/families" && fail "the host's Liberation Sans Narrow is not hidden"
    fi
    install
    open_designer
    for page in "General 30" "Video 80" "Effects 135" "Image 185" "File 300"; do
      read -r name x <<<"$page"
      designer_at "$x" 12
      shot "$name" "373x440+$cx+$cy"
      if [ "$where" = host ]; then
        cp "$case_dir/$name.png" "$shots/$name.png"
      else
        local diff
        diff=$(compare -metric AE "$shots/$name.png" "$case_dir/$name.png" "$case_dir/$name-diff.png" 2>&1 || true)
        [ "$diff" = 0 ] || {
          [ -z "${BRISOLET_WINDOWS_SHOTS:-}" ] || cp "$case_dir/$name-diff.png" "$BRISOLET_WINDOWS_SHOTS/"
          fail "with the host's Liberation fonts hidden the $name page differs from the one with them in $diff pixels"
        }
      fi
    done
    probe key ConfigForm 27 || fail "no Escape"
    expect_exit 20
    hidden=()
    end_case
  done
  echo "check-windows-program: with the host's Liberation fonts hidden the five pages are drawn pixel for pixel as with them"
}

# The resources Screen Saver Settings and Explorer read: the saver's name, its icon, its version
# block (read by Windows under Wine, and by a PE tool, windres, from the files themselves); the
# setup program's version block; the usage text in a message box when there is no standard error.
case_resources() {
  begin resources
  install
  local f got
  for f in brisolet.scr brisolet.exe; do
    got=$(probe resources "$install_win\\$f")
    for want in "name Brisolet" "icon 256 256" "version ProductName Brisolet Screen Saver Designer" \
                "version FileDescription Brisolet Screen Saver Designer"; do
      grep -qxF "$want" <<<"$got" || fail "Windows reads no \"$want\" in $f: $got"
    done
    grep -qx 'version FileVersion [0-9][0-9.]*' <<<"$got" || fail "$f has no file version: $got"
    x86_64-w64-mingw32-windres -i "$installdir/$f" -O rc > "$case_dir/$f.rc" 2>/dev/null || fail "windres reads no resources from $f"
    grep -qF '1, "Brisolet"' "$case_dir/$f.rc" || fail "$f has no string 1 \"Brisolet\""
    grep -q 'VALUE "ProductName", "Brisolet Screen Saver Designer' "$case_dir/$f.rc" || fail "windres finds no product name in $f"
    grep -q 'RT_GROUP_ICON' "$case_dir/$f.rc" || fail "windres finds no icon in $f"
  done
  got=$(probe resources 'C:\brisolet-setup.exe')
  grep -qxF "version ProductName Brisolet Screen Saver Designer" <<<"$got" || fail "the setup program has no version block: $got"
  grep -qx 'version fixed [1-9][0-9]*\.[0-9.]*' <<<"$got" || fail "the setup program has no file version: $got"
  # /? and a command line it cannot read, started as Windows starts it (no standard streams): the
  # text in a box, in Windows' words; started with its output redirected, the text goes there.
  local args want status
  for row in "/?|/p HWND|0" "/x|unknown option: /x|2"; do
    IFS='|' read -r args want status <<<"$row"
    "${norandom[@]}" "$wine" "$work/wine_probe.exe" bare 60 "$install_win\brisolet.exe" "$args" >"$case_dir/bare.out" 2>&1 &
    app=$!
    probe find 'Brisolet Screen Saver Designer' 30 >/dev/null || fail "$args showed no box"
    probe texts 'Brisolet Screen Saver Designer' > "$case_dir/text" || fail "no texts in the box of $args"
    grep -qF "$want" "$case_dir/text" || fail "the box of $args says: $(cat "$case_dir/text")"
    grep -qE 'X window|-root|XSCREENSAVER_WINDOW' "$case_dir/text" && fail "the box of $args speaks of X: $(cat "$case_dir/text")"
    probe key 'Brisolet Screen Saver Designer' 13 || fail "no Return"
    expect_exit 30
    grep -qx "exit $status" <(tr -d '\r' < "$case_dir/bare.out") || fail "$args ended with $(cat "$case_dir/bare.out"), not $status"
  done
  w "$installdir/brisolet.exe" '/?' > "$case_dir/usage.txt" 2>/dev/null || fail "/? with its output redirected failed"
  grep -q '/p HWND' "$case_dir/usage.txt" || fail "/? wrote to its output: $(head -c 200 "$case_dir/usage.txt")"
  echo "check-windows-program: /? and /x showed the usage in a box without standard streams, and /? wrote it to a redirected output"
  echo "check-windows-program: brisolet.scr and brisolet.exe are named Brisolet, with the icon and version $(probe resources "$install_win\\brisolet.scr" | sed -n 's/^version FileVersion //p'); so is the setup program"
  end_case
}

# The video formats Windows users have, through the Windows build's FFmpeg: Windows Media (WMV 8 in
# ASF) and Theora in Ogg, each made here, red for a second then blue, play at the bottom-right.
plays() {  # FILE: /s plays FILE (C:\FILE) at 320 x 240 at the bottom-right, red and blue seen
  local file=$1 seen="" t0 got
  design '"VideoImage"=dword:00000001' "\"FileName\"=\"C:\\\\$file\"" '"Pos"=dword:00000005'
  run /s
  window SaverForm 60 >/dev/null
  t0=$SECONDS
  while [ $((SECONDS - t0)) -lt 10 ]; do
    still_runs "while $file plays"
    shot "video-$file"
    got=$(convert "$case_dir/video-$file.png" -crop 300x220+714+538 -resize 1x1\! -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
    read -r r g b <<<"$got"
    if [ "$r" -gt 180 ] && [ "$g" -lt 70 ] && [ "$b" -lt 70 ]; then seen="$seen red"; fi
    if [ "$b" -gt 180 ] && [ "$r" -lt 70 ] && [ "$g" -lt 70 ]; then seen="$seen blue"; fi
    [[ $seen == *red* && $seen == *blue* ]] && break
    sleep 0.3
  done
  [[ $seen == *red* && $seen == *blue* ]] || fail "$file showed only:${seen:- nothing} ($(tail -n 3 "$case_dir/brisolet.out" | tr '\n' ' '))"
  probe key SaverForm 65 || fail "no key"
  expect_exit 20
  echo "check-windows-program: /s played $file"
}
# Every container and codec the Windows build's FFmpeg reads (and this machine's ffmpeg writes),
# Windows Media, Microsoft's MPEG-4, Theora and ProRes among them, decoded under Wine by its DLLs
# frame for frame as this machine's FFmpeg decodes them (tests/windows/ffmpeg-decode.sh).
case_decoders() {
  case_name=decoders case_start=$SECONDS
  "$top/tests/windows/ffmpeg-decode.sh" > "$work/decoders.out" 2>&1 || { tail -n 20 "$work/decoders.out" >&2; fail "a decode differs"; }
  grep -q ' 0 failed,' "$work/decoders.out" || fail "decoders: $(tail -n 1 "$work/decoders.out")"
  echo "check-windows-program: the Windows FFmpeg decoded as this machine's: $(tail -n 1 "$work/decoders.out")"
  echo "check-windows-program: decoders passed in $((SECONDS - case_start)) s"
}

case_formats() {
  begin formats
  install
  local two=(-f lavfi -i 'color=c=red:s=160x120:r=25:d=1' -f lavfi -i 'color=c=blue:s=160x120:r=25:d=1'
             -filter_complex '[0:v][1:v]concat=n=2:v=1')
  ffmpeg -v error "${two[@]}" -c:v wmv2 -b:v 400k "$WINEPREFIX/drive_c/clip.wmv" || fail "no WMV"
  ffmpeg -v error "${two[@]}" -c:v libtheora -q:v 7 "$WINEPREFIX/drive_c/clip.ogv" || fail "no Ogg Theora"
  plays clip.wmv
  plays clip.ogv
  # AV1, which the Windows build cannot decode: the message says so.
  ffmpeg -v error -f lavfi -i 'color=c=red:s=160x120:r=25:d=1' -c:v libaom-av1 -cpu-used 8 \
    "$WINEPREFIX/drive_c/clip.mkv" || fail "no AV1 video"
  design '"VideoImage"=dword:00000001' '"FileName"="C:\\clip.mkv"' '"Pos"=dword:00000005'
  run /s
  probe find 'Brisolet Screen Saver Designer' 60 >/dev/null || fail "no message for the AV1 video"
  probe copy 'Brisolet Screen Saver Designer' > "$case_dir/text" || fail "nothing copied from the message"
  grep -q 'uses the AV1 codec, which this build cannot decode (the Windows build decodes no AV1' "$case_dir/text" || fail "for AV1 the message says: $(cat "$case_dir/text")"
  echo "check-windows-program: for an AV1 video: $(grep -m1 -o 'uses the.*' "$case_dir/text")"
  probe key 'Brisolet Screen Saver Designer' 13 || fail "no Return"
  sleep 1
  probe key SaverForm 65 || fail "no key"
  expect_exit 20
  end_case
}

# The installer over an earlier install: the saver the user chose in between is the one the
# uninstaller gives back, and ScreenSaveActive, which was not set before, is not left behind; a
# running designer keeps the setup program from replacing it; the uninstall entry's size and
# version, the licences beside the program and the design files' type.
case_upgrade() {
  begin upgrade
  w reg delete "$desktop_key" /v SCRNSAVE.EXE /f >/dev/null 2>&1 || true
  w reg delete "$desktop_key" /v ScreenSaveActive /f >/dev/null 2>&1 || true
  install
  w reg add "$desktop_key" /v SCRNSAVE.EXE /d 'C:\windows\system32\chosen.scr' /f >/dev/null 2>&1
  # Again, while the designer runs: refused, and nothing replaced.
  run /c
  window ConfigForm 60 >/dev/null
  local rc=0
  touch -d '2001-01-01' "$installdir/brisolet.exe"
  w 'C:\brisolet-setup.exe' /S >/dev/null 2>&1 || rc=$?
  [ "$rc" -ne 0 ] || fail "the setup program went on over a running designer"
  [ "$(stat -c %Y "$installdir/brisolet.exe")" = "$(date -d 2001-01-01 +%s)" ] || fail "the setup program replaced the running brisolet.exe"
  probe key ConfigForm 27 || fail "no Escape"
  expect_exit 20
  echo "check-windows-program: the setup program refused a running designer (exit $rc) and replaced nothing"
  w 'C:\brisolet-setup.exe' /S >/dev/null 2>&1 || fail "the setup program failed over the earlier install"
  [ "$(stat -c %Y "$installdir/brisolet.exe")" != "$(date -d 2001-01-01 +%s)" ] || fail "the upgrade left the old brisolet.exe"
  local size
  size=$(query "$uninstall_key" /v EstimatedSize | awk '{print $3}')
  [ -n "$size" ] && [ $((size)) -gt $(( $(du -sk "$installdir" | cut -f1) / 2 )) ] || fail "EstimatedSize is ${size:-missing} for $(du -sk "$installdir" | cut -f1) KB"
  query "$uninstall_key" /v DisplayVersion | grep -qx 'DisplayVersion    REG_SZ    [0-9][0-9.]*' || fail "no DisplayVersion"
  for f in LICENSE.txt THIRD-PARTY-NOTICES.txt licenses/LGPL-3.txt licenses/LGPL-2.1.txt licenses/qt6-base-copyright.txt \
           licenses/ffmpeg-copyright.txt fonts/LiberationSansNarrow-Regular.ttf fonts/LICENSE.txt; do
    [ -s "$installdir/$f" ] || fail "no $f in the install folder"
  done
  grep -q 'snapshot.debian.org/package/qt6-base/' "$installdir/THIRD-PARTY-NOTICES.txt" || fail "the notices do not say where Qt's sources are"
  grep -q 'snapshot.debian.org/package/ffmpeg/' "$installdir/THIRD-PARTY-NOTICES.txt" || fail "the notices do not say where FFmpeg's sources are"
  query 'HKCU\Software\Classes\.bri' | grep -qx '(Default)    REG_SZ    Brisolet.Design' || fail ".bri is $(query 'HKCU\Software\Classes\.bri')"
  query 'HKCU\Software\Classes\Brisolet.Design\shell\open\command' | grep -qiF "$install_win\\brisolet.exe\" /c \"%1\"" ||
    fail "a .bri opens with $(query 'HKCU\Software\Classes\Brisolet.Design\shell\open\command')"
  w "$installdir/uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
  for _ in $(seq 100); do [ -e "$installdir" ] || break; sleep 0.1; done
  [ -e "$installdir" ] && fail "the uninstaller left $(find "$installdir" | head -n 5 | tr '\n' ' ')"
  query "$desktop_key" /v SCRNSAVE.EXE | grep -qxF 'SCRNSAVE.EXE    REG_SZ    C:\windows\system32\chosen.scr' ||
    fail "after the upgrade the uninstaller gave back $(query "$desktop_key" /v SCRNSAVE.EXE), not the saver chosen in between"
  [ -z "$(query "$desktop_key" /v ScreenSaveActive)" ] || fail "the uninstaller left $(query "$desktop_key" /v ScreenSaveActive), which was not set before"
  [ -z "$(query 'HKCU\Software\Classes\.bri')" ] || fail "the uninstaller left the .bri type"
  echo "check-windows-program: after an upgrade the uninstaller gave back the saver chosen in between and left no ScreenSaveActive"
  end_case
}

# A design file opened as Explorer opens it: the command the setup program registered for the .bri
# type, with the file for its "%1" (Wine's ShellExecute reads no per-user file types, which Windows
# takes from HKCU\Software\Classes), brings the designer with that design loaded, and OK stores it.
case_association() {
  begin association
  install
  printf '%s\r\n' 'Quorvel Brisolet ScreenSaver File' '' 300 400 3 0 100 1 1 1 50 50 false false true '' 0 0 \
    > "$WINEPREFIX/drive_c/mine.bri"
  local command
  command=$(query 'HKCU\Software\Classes\Brisolet.Design\shell\open\command' | sed -n 's/^(Default)    REG_SZ    //p')
  [ "$command" = "\"$install_win\\brisolet.exe\" /c \"%1\"" ] || fail "a .bri opens with $command"
  run /c 'C:\mine.bri'
  read -r _ _ _ _ _ cx cy _ _ _ _ <<<"$(window ConfigForm 60)"
  sleep 2
  designer_at 247 406                            # OK
  expect_exit 20
  query "$avi_key" /v Vsize | grep -qx 'Vsize    REG_DWORD    0x12c' ||
    fail "after opening mine.bri, Vsize is $(query "$avi_key" /v Vsize), not the file's 300"
  query "$avi_key" /v Hsize | grep -qx 'Hsize    REG_DWORD    0x190' || fail "Hsize is $(query "$avi_key" /v Hsize), not 400"
  echo "check-windows-program: C:\\mine.bri opened in the designer with its design loaded; OK stored it"
  end_case
}

case_screens() {
  begin screens
  # Wine's X11 driver takes the X server's monitors only without the virtual desktop (one monitor),
  # and this Wine's XF86VidMode part fails on the dummy driver's second screen while it lists the
  # monitors (it frees what it did not allocate, and the rest go unlisted): without it Wine offers
  # each monitor's one mode and no other, and the saver changes no mode.
  w reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 || fail "the virtual desktop stays"
  w reg add 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /d N /f >/dev/null 2>&1 || fail "no UseXVidMode"
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  # The two monitors, with a white root: what the saver leaves uncovered shows white.
  rm -f "$case_dir/display"
  Xorg -displayfd 3 -config "$top/tests/windows/two_monitors.conf" -configdir "$case_dir/no-config.d" \
    -logfile "$case_dir/xorg.log" -nolisten tcp -noreset -wr 3>"$case_dir/display" >"$case_dir/xorg.out" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$case_dir/display" ] && break; sleep 0.1; done
  [ -s "$case_dir/display" ] || fail "Xorg did not start: $(tail -n 5 "$case_dir/xorg.out")"
  export DISPLAY=":$(head -n 1 "$case_dir/display")"
  "$wineserver" -p
  local seen
  seen=$(w "$work/wine_monitors.exe" 2>/dev/null | tr -d '\r' | grep -E '^(monitor|virtual) ') || true
  [ "$seen" = $'monitor 0 0 1920 1080 primary\nmonitor 1920 0 1280 1024\nvirtual 0 0 3200 1080' ] ||
    fail "Windows reports these monitors, not 1920 x 1080 (primary) and 1280 x 1024 to its right: $seen"
  install
  # 100 x 80 in four colours, shown at 200 x 160, as the saver case's.
  convert -size 100x80 xc:black -fill '#ff0000' -draw 'rectangle 0,0 49,39' -fill '#00ff00' \
    -draw 'rectangle 50,0 99,39' -fill '#0000ff' -draw 'rectangle 0,40 49,79' -fill '#ffff00' \
    -draw 'rectangle 50,40 99,79' -type TrueColor "BMP3:$WINEPREFIX/drive_c/pic.bmp"
  # Screens, Pos, the saver window's rectangle, and where the picture stands on each monitor (in
  # that monitor's own coordinates), "-" where the monitor is black.
  local monitors=("1920x1080+0+0" "1280x1024+1920+0")
  local rows=(
    "0 4 0,0,1920,1080 200x160+1720+1 -"
    "1 4 0,0,3200,1080 200x160+1720+1 200x160+1080+1"
    "1 5 0,0,3200,1080 200x160+1720+920 200x160+1080+864"
    "2 4 0,0,3200,1080 - 200x160+1080+1"
    "2 3 0,0,3200,1080 200x160+1500+460 -"
  )
  local row screens pos win left right s name box i want got x y px py c
  for row in "${rows[@]}"; do
    read -r screens pos win left right <<<"$row"
    design '"VideoImage"=dword:00000000' '"ImageFile"="C:\\pic.bmp"' '"ImageWidth"=dword:000000c8' \
      '"ImageHeight"=dword:000000a0' "\"Pos\"=dword:0000000$pos" "\"Screens\"=dword:0000000$screens"
    probe move 960 540 || true
    run /s
    s=$(window SaverForm 60)
    read -r _ sx sy sw sh _ <<<"$s"
    [ "$sx,$sy,$sw,$sh" = "$win" ] || fail "with Screens $screens the saver covers $sx,$sy,$sw,$sh, not $win"
    sleep 3
    still_runs "by itself"
    name="screens$screens-pos$pos"
    shot "$name"
    i=0
    for want in "$left" "$right"; do
      convert "$case_dir/$name.png" -crop "${monitors[$i]}" +repage "$case_dir/monitor.png"
      if [ "$want" = - ]; then
        got=$(convert "$case_dir/monitor.png" -format '%[fx:int(255*maxima)]' info:)
        [ "$got" = 0 ] || fail "with Screens $screens, Pos $pos monitor $i (${monitors[$i]}) is not black"
      else
        box=$(convert "$case_dir/monitor.png" -format '%@' info:)
        [ "$box" = "$want" ] ||
          fail "with Screens $screens, Pos $pos the picture covers $box on monitor $i (${monitors[$i]}), not $want"
        read -r x y <<<"$(echo "$want" | sed 's/^200x160+\([0-9]*\)+\([0-9]*\)$/\1 \2/')"
        for at in "50 40 ff0000" "150 40 00ff00" "50 120 0000ff" "150 120 ffff00"; do
          read -r px py c <<<"$at"
          got=$(pixel "$case_dir/monitor.png" $((x + px)) $((y + py)))
          [ "$got" = "$c" ] ||
            fail "with Screens $screens, Pos $pos monitor $i has $got at $((x + px)),$((y + py)), not $c"
        done
      fi
      i=$((i + 1))
    done
    probe key SaverForm 65 || fail "no key"
    expect_exit 20
    echo "check-windows-program: /s with Screens $screens at Pos $pos: $left on the primary monitor, $right on the other"
  done
  # A video (two seconds, one red, one blue) on each monitor, 320 x 240 at its bottom-right corner:
  # both panels play it, and loop.
  ffmpeg -v error -f lavfi -i 'color=c=red:s=160x120:r=25:d=1' -f lavfi -i 'color=c=blue:s=160x120:r=25:d=1' \
    -filter_complex '[0:v][1:v]concat=n=2:v=1' -c:v mjpeg -q:v 3 -pix_fmt yuvj420p \
    "$WINEPREFIX/drive_c/clip.avi" || fail "no test video"
  design '"VideoImage"=dword:00000001' '"FileName"="C:\\clip.avi"' '"Pos"=dword:00000005' '"Screens"=dword:00000001'
  probe move 960 540 || true
  run /s
  window SaverForm 60 >/dev/null
  local panels=("1920x1080+0+0 1600 840" "1280x1024+1920+0 960 784") seen=("" "") t0 r g b panel
  sleep 3
  t0=$SECONDS
  while [ $((SECONDS - t0)) -lt 9 ]; do
    still_runs "while its video plays"
    shot video
    for i in 0 1; do
      read -r panel x y <<<"${panels[$i]}"
      got=$(convert "$case_dir/video.png" -crop "$panel" +repage -crop "300x220+$((x + 10))+$((y + 10))" +repage \
        -resize 1x1\! -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
      read -r r g b <<<"$got"
      if [ "$r" -gt 180 ] && [ "$g" -lt 70 ] && [ "$b" -lt 70 ]; then seen[$i]="${seen[$i]} red"; fi
      if [ "$b" -gt 180 ] && [ "$r" -lt 70 ] && [ "$g" -lt 70 ]; then seen[$i]="${seen[$i]} blue"; fi
    done
    sleep 0.5
  done
  for i in 0 1; do
    read -r panel x y <<<"${panels[$i]}"
    box=$(convert "$case_dir/video.png" -crop "$panel" +repage -fuzz 10% -format '%@' info:)
    [ "$box" = "320x240+$x+$y" ] || fail "with Screens 1 the video covers $box on monitor $i ($panel), not 320x240+$x+$y"
    [[ ${seen[$i]} == *red* && ${seen[$i]} == *blue* ]] ||
      fail "with Screens 1 the video on monitor $i ($panel) showed only:${seen[$i]:- nothing}"
  done
  echo "check-windows-program: /s with Screens 1 played the video at the bottom-right of both monitors and looped"
  probe key SaverForm 65 || fail "no key"
  expect_exit 20
  end_case
}

for c in $cases; do "case_$c"; done
echo "check-windows-program: all cases passed ($cases)"
