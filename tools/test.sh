#!/usr/bin/env bash
# tools/test.sh: installs what is missing, builds with warnings as errors, and runs the whole test
# suite headless. It starts an Xvfb of its own when there is no display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BRISOLET_TEST_BUILD:-$top/build-test}
"$top/tools/setup.sh"
"$top/tools/build.sh" "$build" -DBRISOLET_WERROR=ON

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do [ -s "$numfile" ] && break; sleep 0.1; done
  [ -s "$numfile" ] || { echo "test: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$numfile")"
  rm -f "$numfile"
fi

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600

# The plain C++ core once more, cross-built for Windows and run under Wine, where the store is the
# registry.
"$top/tools/test-windows.sh"
