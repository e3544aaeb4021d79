#!/usr/bin/env bash
# tools/test.sh: installs what is missing, builds with warnings as errors, and runs the whole test
# suite headless. It starts an Xvfb of its own when there is no display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BRISOLET_TEST_BUILD:-$top/build-test}
"$top/tools/setup.sh"
"$top/tools/build.sh" "$build" -DBRISOLET_WERROR=ON -DBRISOLET_BENCH=ON
# The benchmarks build without the tests too (-DBUILD_TESTING=OFF), which find GoogleTest and Qt Test
# for themselves: configured in a folder of their own, and only the benchmarks built, with what they
# link (2 CPU-minutes, about a minute and a half on 2 cores).
bench_start=$SECONDS
bench_build=${BRISOLET_BENCH_ONLY_BUILD:-$top/build-bench-only}
cmake -S "$top" -B "$bench_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DBRISOLET_BENCH=ON -DBRISOLET_WERROR=ON >/dev/null
cmake --build "$bench_build" --target bench/all --parallel "$(nproc)"
echo "test: the benchmarks without the tests took $((SECONDS - bench_start)) s"

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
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
# The whole program for Windows: Qt and FFmpeg for Windows (built once, then cached), the program,
# its folder and its setup program; then the setup program and every mode of the installed program
# under Wine, each case on a fresh prefix.
windows_start=$SECONDS
# The Windows Qt first on its own, to know whether this run had to build it (about 20 minutes on
# 2 cores; nothing once it is cached).
"$top/tools/build-windows-qt.sh" >/dev/null
windows_qt_s=$((SECONDS - windows_start))
windows_setup=$("$top/tools/build-windows.sh" | tail -n 1)
echo "test: the Windows build took $((SECONDS - windows_start)) s (its Qt $windows_qt_s s)"
windows_start=$SECONDS
"$top/tools/check-windows-program.sh" "$windows_setup"
echo "test: the Windows cases took $((SECONDS - windows_start)) s"

# Longer checks, each timed. The fuzz targets for a short while each (BRISOLET_FUZZ_SECONDS), from
# their kept inputs; then the whole suite once more under AddressSanitizer and UBSan. Leaks of
# system libraries are suppressed by tools/lsan.supp; the program's own leaks never are.
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "test: $name took $((SECONDS - start)) s"
}
timed "fuzzing" "$top/tools/fuzz.sh" "${BRISOLET_FUZZ_SECONDS:-30}"
# The whole command stays within the hour on a machine of 2 cores. On one whose cache was empty, the
# Windows Qt alone took a third of it: there the sanitizer pass (a second build of everything, a
# quarter of the hour) waits for the next run, which finds the Qt cached. BRISOLET_SANITIZER=1 runs
# it whatever the machine.
if [ "$(nproc)" -le 2 ] && [ "$windows_qt_s" -gt 300 ] && [ "${BRISOLET_SANITIZER:-}" != 1 ]; then
  echo "test: the sanitizer pass is left to the next run: this one built the Windows Qt on $(nproc) cores"
  exit 0
fi
asan=${BRISOLET_ASAN_BUILD:-$top/build-asan}
timed "sanitizer build" "$top/tools/build.sh" "$asan" -DBRISOLET_WERROR=ON -DBRISOLET_SANITIZE=ON -DBRISOLET_BENCH=OFF
# The end-to-end cases run the real program on X servers of their own, several times slower under
# the sanitizers, and LeakSanitizer's exit-time scan of a many-threaded Qt process now and then fails
# by itself ("Tracer caught signal 11"); those cases get one second try. Every other case has one.
sanitized() {
  env ASAN_OPTIONS=detect_leaks=1 \
    LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$asan" --output-on-failure --parallel "$(nproc)" --timeout 900 "$@"
}
timed "sanitizer suite" sanitized -LE e2e
timed "sanitizer end-to-end" sanitized -L e2e --repeat until-pass:2
