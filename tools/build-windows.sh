#!/usr/bin/env bash
# tools/build-windows.sh [BUILD]: builds the whole program for 64-bit Windows with Debian's mingw-w64,
# the folder it runs from and its setup program, from a clean clone:
#
#   1. Qt for Windows (tools/build-windows-qt.sh) and FFmpeg for Windows (tools/build-windows-ffmpeg.sh),
#      each built once and then taken from the cache;
#   2. the program, compiled with the project's warnings as errors into BUILD (default
#      build-windows-app); moc, uic and rcc are the Linux Qt's;
#   3. the folder it runs from, dist/windows (or $BRISOLET_WINDOWS_DIST), by tools/deploy-windows.sh;
#   4. the setup program dist/brisolet-setup.exe (or $BRISOLET_WINDOWS_SETUP), by NSIS from
#      tools/windows/brisolet.nsi.
#
# The last two lines of stdout are the folder's path and the setup program's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-windows-app}
dist=${BRISOLET_WINDOWS_DIST:-$top/dist/windows}
setup=${BRISOLET_WINDOWS_SETUP:-$(dirname "$dist")/brisolet-setup.exe}
log() { echo "build-windows: $*" >&2; }
"$top/tools/setup.sh" g++-mingw-w64-x86-64-posix cmake ninja-build nsis fonts-liberation >&2

start=$SECONDS
qt=$("$top/tools/build-windows-qt.sh" | tail -n 1)
ffmpeg=$("$top/tools/build-windows-ffmpeg.sh" | tail -n 1)
log "Qt for Windows in $qt, FFmpeg for Windows in $ffmpeg ($((SECONDS - start)) s)"

start=$SECONDS
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr -DBRISOLET_FFMPEG_ROOT="$ffmpeg" \
  -DBRISOLET_BENCH=OFF -DBRISOLET_WERROR=ON --no-warn-unused-cli >/dev/null
# The program and, when this build has it, the media module; not the tests.
targets=(brisolet)
ninja -C "$build" -t query brisolet_media >/dev/null 2>&1 && targets+=(brisolet_media)
cmake --build "$build" --parallel "${BRISOLET_JOBS:-$(nproc)}" --target "${targets[@]}" >&2
log "the program in $((SECONDS - start)) s"

dist=$("$top/tools/deploy-windows.sh" "$build" "$dist" | tail -n 1)

start=$SECONDS
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
mkdir -p "$(dirname "$setup")"
makensis -V2 -NOCD -DDIST="$dist" -DOUTFILE="$setup" -DVERSION="${version:-0}" \
  "$top/tools/windows/brisolet.nsi" >&2
log "the setup program, $(du -h "$setup" | cut -f1), in $((SECONDS - start)) s"
echo "$dist"
echo "$setup"
