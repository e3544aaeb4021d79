#!/usr/bin/env bash
# bench/soak.sh [BRISOLET] [MODE...]: long runs of the saver, the way a screen saver really runs: for
# hours, unattended. Each MODE runs "brisolet /s" under an Xvfb of its own for SOAK_MINUTES minutes
# (default 10):
#   video  a looping 320 x 240 Motion JPEG video of 4 seconds, floating (the player replays it about
#          150 times in 10 minutes);
#   image  a 200 x 160 bitmap on the circle spiral, ten ticks a second.
# The default is both, one after the other (SOAK_PARALLEL=1 runs them side by side).
#
# Every 10 seconds it samples the process's resident memory (VmRSS), its open files (/proc/PID/fd)
# and its threads. A run passes when the resident memory at the end is within 2 MB (SOAK_RSS_SLACK_KB)
# of what it was after the first minute, the open files have not grown, nothing was written to
# stderr, and a key press ends the saver with exit code 0. The samples go to SOAK_OUT (default
# build-soak/) as soak-MODE.csv, what the process holds (open files by kind, threads by name) after
# the first minute and at the end as soak-MODE-1min.txt and soak-MODE-end.txt; the summary line of
# each run goes to stdout.
# BRISOLET defaults to build-test/app/brisolet.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
brisolet=${1:-$top/build-test/app/brisolet}
shift || true
modes=("$@")
[ ${#modes[@]} -gt 0 ] || modes=(video image)
minutes=${SOAK_MINUTES:-10}
slack_kb=${SOAK_RSS_SLACK_KB:-2048}
out=${SOAK_OUT:-$top/build-soak}
[ -x "$brisolet" ] || { echo "soak: no program $brisolet (build it first)" >&2; exit 1; }
mkdir -p "$out"

# One run; called in a subshell of its own, whose exit cleans up after it.
soak() {
  mode=$1
  work=$(mktemp -d)
  xvfb="" app=""
  trap '[ -n "$app" ] && kill "$app" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
  fail() { echo "soak $mode: FAIL: $*" >&2; [ -s "$work/app.err" ] && tail -n 20 "$work/app.err" >&2; return 1; }

  export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$XDG_CONFIG_HOME/brisolet" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  local settings="$XDG_CONFIG_HOME/brisolet/user.reg"
  local d='dword:%08x'
  case "$mode" in
    video)
      ffmpeg -v error -y -f lavfi -i "testsrc=s=320x240:r=25:d=4" -c:v mjpeg -q:v 3 "$work/clip.avi" ||
        { fail "no video"; return 1; }
      # FileName, Vsize, Hsize, Pos, Effect, EffectSpeed, HstepF, VstepF, CircleCenterNo, DiaMeter,
      # DiaMeter1, CircleCenterEnabled, ElipseEnabled, VideoImage, ImageFile, ImageWidth, ImageHeight.
      local values=("$work/clip.avi" 240 320 3 1 40 3 2 1 50 50 0 0 1 "" 0 0)
      ;;
    image)
      convert -size 200x160 gradient:red-blue -type TrueColor "BMP3:$work/pic.bmp" || { fail "no bitmap"; return 1; }
      local values=("" 240 320 3 3 100 1 1 4 80 60 1 1 0 "$work/pic.bmp" 200 160)
      ;;
    *) fail "unknown mode $mode"; return 1 ;;
  esac
  local names=(FileName Vsize Hsize Pos Effect EffectSpeed HstepF VstepF CircleCenterNo DiaMeter DiaMeter1
    CircleCenterEnabled ElipseEnabled VideoImage ImageFile ImageWidth ImageHeight)
  {
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\n'
    local i
    for i in "${!names[@]}"; do
      case "${names[$i]}" in
        FileName | ImageFile) printf '"%s"="%s"\n' "${names[$i]}" "${values[$i]}" ;;
        *) printf "\"%s\"=$d\n" "${names[$i]}" "${values[$i]}" ;;
      esac
    done
  } >"$settings"

  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { fail "Xvfb did not start"; return 1; }
  export DISPLAY=":$(head -n 1 "$work/display")"
  unset XSCREENSAVER_WINDOW

  "$brisolet" /s >"$work/app.out" 2>"$work/app.err" &
  app=$!
  # What the process holds: its open files by kind and its threads by name.
  inventory() {
    echo "open files:"
    find "/proc/$app/fd" -mindepth 1 -maxdepth 1 -printf '%l\n' | sed 's/[0-9][0-9]*/N/g' | sort | uniq -c
    echo "threads:"
    cat "/proc/$app"/task/*/comm | sort | uniq -c
  }
  local csv="$out/soak-$mode.csv"
  echo "seconds,rss_kb,fds,threads" >"$csv"
  local start t rss fds threads rss1="" fds1="" pooled1="" peak=0
  # Qt's global thread pool (image conversion and scaling of video frames) starts workers as it
  # needs them, up to one a processor, each with the eventfd of its event dispatcher.
  pooled() { cat "/proc/$app"/task/*/comm | grep -c '^Thread (pooled)$' || true; }
  start=$(date +%s)
  while :; do
    sleep 10
    kill -0 "$app" 2>/dev/null || { fail "the saver ended by itself"; return 1; }
    t=$(($(date +%s) - start))
    rss=$(awk '/^VmRSS:/{print $2}' "/proc/$app/status")
    threads=$(awk '/^Threads:/{print $2}' "/proc/$app/status")
    fds=$(find "/proc/$app/fd" -mindepth 1 -maxdepth 1 | wc -l)
    echo "$t,$rss,$fds,$threads" >>"$csv"
    [ "$rss" -gt "$peak" ] && peak=$rss
    if [ -z "$rss1" ] && [ "$t" -ge 60 ]; then
      rss1=$rss fds1=$fds pooled1=$(pooled)
      inventory >"$out/soak-$mode-1min.txt"
    fi
    [ "$t" -ge $((minutes * 60)) ] && break
  done
  inventory >"$out/soak-$mode-end.txt"
  local pooled_end
  pooled_end=$(pooled)
  local saver
  saver=$(xdotool search --onlyvisible --name '^SaverForm$' | head -n 1)
  [ -n "$saver" ] || { fail "no saver window at the end"; return 1; }
  xdotool key a
  local rc=0
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && { fail "a key did not end the saver"; return 1; }
  wait "$app" || rc=$?
  app=""

  local growth=$((rss - rss1))
  echo "soak $mode: ${minutes} min; RSS after 1 min ${rss1} kB, at the end ${rss} kB (growth ${growth} kB," \
    "peak ${peak} kB); open files ${fds1} -> ${fds}; threads at the end ${threads}, of them Qt's pooled" \
    "workers ${pooled1} -> ${pooled_end}; stderr $(wc -c <"$work/app.err") bytes;" \
    "exit code $rc"
  local status=0
  [ "$rc" -eq 0 ] || { fail "exit code $rc"; status=1; }
  [ "$growth" -le "$slack_kb" ] || { fail "resident memory grew by ${growth} kB"; status=1; }
  # Open files may grow only by the eventfds of new pooled workers, and those stay within the pool's
  # bound; anything else that grows is a leak.
  local pool_growth=$((pooled_end > pooled1 ? pooled_end - pooled1 : 0))
  [ "$pooled_end" -le "$(nproc)" ] || { fail "$pooled_end pooled workers, more than the processors"; status=1; }
  if [ "$fds" -gt $((fds1 + pool_growth)) ]; then
    fail "open files grew from $fds1 to $fds (pooled workers $pooled1 -> $pooled_end)"
    diff "$out/soak-$mode-1min.txt" "$out/soak-$mode-end.txt" >&2 || true
    status=1
  fi
  [ ! -s "$work/app.err" ] || { fail "the saver wrote to stderr"; status=1; }
  return $status
}

status=0
if [ "${SOAK_PARALLEL:-0}" = 1 ]; then
  runs=()
  for m in "${modes[@]}"; do (soak "$m") & runs+=($!); done
  for r in "${runs[@]}"; do wait "$r" || status=1; done
else
  for m in "${modes[@]}"; do (soak "$m") || status=1; done
fi
exit $status
