#!/usr/bin/env bash
# tools/build-windows.sh [BUILD]: builds the whole program for 64-bit Windows with Debian's mingw-w64
# and makes the folder it runs from. Qt for Windows comes from tools/build-windows-qt.sh (built once,
# then cached); moc, uic and rcc are the Linux Qt's. The program is compiled with the project's
# warnings as errors into BUILD (default build-windows-app) and deployed by tools/deploy-windows.sh
# into dist/windows (or $BRISOLET_WINDOWS_DIST), whose path is the last line of stdout.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-windows-app}
dist=${BRISOLET_WINDOWS_DIST:-$top/dist/windows}

qt=$("$top/tools/build-windows-qt.sh" | tail -n 1)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
  -DBRISOLET_BENCH=OFF -DBRISOLET_WERROR=ON >/dev/null
# The program and, when this Qt has what it needs, the media module; not the tests.
targets=(brisolet)
ninja -C "$build" -t query brisolet_media >/dev/null 2>&1 && targets+=(brisolet_media)
cmake --build "$build" --parallel "${BRISOLET_JOBS:-$(nproc)}" --target "${targets[@]}" >&2
"$top/tools/deploy-windows.sh" "$build" "$dist"
