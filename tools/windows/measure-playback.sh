#!/usr/bin/env bash
# tools/windows/measure-playback.sh LINUX_BUILD WINDOWS_DIST [SECONDS]: what a 1920 x 1080 H.264 video
# at 30 fps, shown full screen at its own size by "/s", costs the Windows program under Wine against
# the Linux program, side by side in the same run (these machines are shared: one after the other,
# the two would meet different loads). LINUX_BUILD is a Linux build folder (its app/brisolet),
# WINDOWS_DIST the Windows program's folder (tools/build-windows.sh's dist/windows). Each runs on an
# Xvfb of its own at 1920 x 1080 (Wine's virtual desktop at that size), plays the same file for 5 s,
# then is measured over SECONDS (default 20): CPU seconds a second of the program, of its X server,
# and under Wine of the wineserver. Prints one line per program and their ratio.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
linux=$(cd "${1:?usage: measure-playback.sh LINUX_BUILD WINDOWS_DIST [SECONDS]}" && pwd)/app/brisolet
dist=$(cd "${2:?usage: measure-playback.sh LINUX_BUILD WINDOWS_DIST [SECONDS]}" && pwd)
secs=${3:-20}
[ -x "$linux" ] || { echo "measure-playback: no $linux" >&2; exit 1; }
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH QT_QPA_PLATFORM WAYLAND_DISPLAY

work=$(mktemp -d "${TMPDIR:-/tmp}/brisolet-measure-XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
runtime_ns() {  # PID: nanoseconds all its threads have run
  local total=0 ns
  for f in /proc/"$1"/task/*/schedstat; do
    { read -r ns _ <"$f"; } 2>/dev/null || continue
    total=$((total + ns))
  done
  echo "$total"
}
xvfb() {  # NAME: an X server at 1920 x 1080; sets xpid and xdisplay
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/$1.display" >/dev/null 2>&1 &
  xpid=$!
  pids+=("$xpid")
  for _ in $(seq 100); do [ -s "$work/$1.display" ] && break; sleep 0.1; done
  xdisplay=":$(head -n 1 "$work/$1.display")"
}

ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=20" -c:v libx264 -preset medium \
  -pix_fmt yuv420p -g 60 "$work/hd.mp4"

# The Linux program, its design in a settings file of its own.
mkdir -p "$work/config/brisolet"
design_values() {  # FILE: the seventeen values, the video FILE full screen at the centre
  printf '%s\n' "\"FileName\"=\"$1\"" '"Vsize"=dword:00000438' '"Hsize"=dword:00000780' '"Pos"=dword:00000003' \
    '"Effect"=dword:00000000' '"EffectSpeed"=dword:00000064' '"HstepF"=dword:00000001' '"VstepF"=dword:00000001' \
    '"CircleCenterNo"=dword:00000001' '"DiaMeter"=dword:00000032' '"DiaMeter1"=dword:00000032' \
    '"CircleCenterEnabled"=dword:00000000' '"ElipseEnabled"=dword:00000000' '"VideoImage"=dword:00000001' \
    '"ImageFile"=""' '"ImageWidth"=dword:00000000' '"ImageHeight"=dword:00000000'
}
{ printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\n'; design_values "$work/hd.mp4"; } > "$work/config/brisolet/user.reg"

# The Windows program, run from its folder in a prefix with the virtual desktop at the screen's size.
export WINEPREFIX=$work/prefix
mkdir -p "$WINEPREFIX"
timeout 180 setarch x86_64 -R "$wine" cmd /c exit >/dev/null 2>&1 || true
timeout 60 setarch x86_64 -R "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
timeout 60 setarch x86_64 -R "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1920x1080 /f >/dev/null 2>&1
cp -r "$dist" "$WINEPREFIX/drive_c/brisolet"
cp "$work/hd.mp4" "$WINEPREFIX/drive_c/hd.mp4"
{ printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\r\n'; design_values 'C:\\hd.mp4' | sed 's/$/\r/'; } > "$WINEPREFIX/drive_c/design.reg"
timeout 60 setarch x86_64 -R "$wine" regedit /s 'C:\design.reg' >/dev/null 2>&1
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true

xvfb linux
linux_x=$xpid
linux_display=$xdisplay
DISPLAY=$xdisplay XDG_CONFIG_HOME=$work/config QT_XCB_GL_INTEGRATION=none "$linux" /s >"$work/linux.out" 2>&1 &
linux_app=$!
pids+=("$linux_app")
xvfb wine
wine_x=$xpid
"$wineserver" -p
DISPLAY=$xdisplay setarch x86_64 -R "$wine" 'C:\brisolet\brisolet.exe' /s >"$work/wine.out" 2>&1 &
wine_app=$!
pids+=("$wine_app")
sleep 5
kill -0 "$linux_app" 2>/dev/null || { echo "measure-playback: the Linux program ended: $(tail -n 3 "$work/linux.out")" >&2; exit 1; }
kill -0 "$wine_app" 2>/dev/null || { echo "measure-playback: the Windows program ended: $(tail -n 3 "$work/wine.out")" >&2; exit 1; }
# This prefix's wineserver (others may run on the machine).
ws=""
for p in $(pgrep -x wineserver || true); do
  tr '\0' '\n' < /proc/"$p"/environ 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && ws=$p
done
# Both show the video: the middle of each screen is not black.
for d in "$linux_display" "$xdisplay"; do
  shown=$(DISPLAY=$d import -window root -crop 400x300+760+390 +repage -resize 1x1\! -format '%[fx:int(255*maxima)]' info: 2>/dev/null || echo 0)
  [ "${shown:-0}" -gt 40 ] || { echo "measure-playback: the screen $d shows no video" >&2; exit 1; }
done
sample() { for p in "$linux_app" "$linux_x" "$wine_app" "$wine_x" ${ws:+"$ws"}; do runtime_ns "$p"; done; }
mapfile -t a < <(sample)
sleep "$secs"
mapfile -t b < <(sample)
persec() { awk -v d=$(($2 - $1)) -v t="$secs" 'BEGIN { printf "%.3f", d / 1e9 / t }'; }
lp=$(persec "${a[0]}" "${b[0]}"); lx=$(persec "${a[1]}" "${b[1]}")
wp=$(persec "${a[2]}" "${b[2]}"); wx=$(persec "${a[3]}" "${b[3]}")
wsv=0
[ -n "$ws" ] && wsv=$(persec "${a[4]}" "${b[4]}")
echo "load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors, measured over $secs s"
echo "Linux build:        program $lp + X server $lx CPU s per s"
echo "Windows under Wine: program $wp + X server $wx + wineserver $wsv CPU s per s"
awk -v w="$wp" -v l="$lp" -v wt="$(awk -v a="$wp" -v b="$wx" -v c="$wsv" 'BEGIN { print a + b + c }')" \
  -v lt="$(awk -v a="$lp" -v b="$lx" 'BEGIN { print a + b }')" \
  'BEGIN { printf "Wine / Linux: program %.2f, with its X server (and wineserver) %.2f\n", w / l, wt / lt }'
