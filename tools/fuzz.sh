#!/usr/bin/env bash
# tools/fuzz.sh SECONDS [target...]: builds the libFuzzer targets with clang in build-fuzz and runs
# each named target, or every fuzz_* program found in build-fuzz, for SECONDS seconds. The targets:
# fuzz_design_file (tests/design, the design-file reader) and fuzz_media_file (tests/media, a video
# file from memory through the player's demuxing, decoding and conversion).
#
# A target fuzz_x whose source is tests/<area>/fuzz_x.cpp starts from the kept inputs in
# tests/<area>/fuzz_corpus/ and uses tests/<area>/fuzz_x.dict when there is one. What it finds goes
# to build-fuzz/corpus/fuzz_x/, a failing input to build-fuzz/artifacts/fuzz_x/, its output to
# build-fuzz/logs/fuzz_x.log. An input that takes over 10 seconds counts as a failure (a hang), and
# AddressSanitizer reports leaks. Exits non-zero when a target failed to build or found a failure;
# copy such an input into the area's fuzz_corpus/ so that its replay test keeps it.
#
# Each target takes inputs up to one byte past the largest file the program reads of its kind (a
# design file 64 KB, the settings file 64 MB), so that the refusal at the bound is reached too.
#
# BRISOLET_FUZZ_BUILD sets another build folder; BRISOLET_FUZZ_JOBS=N runs N fuzzing processes per
# target (libFuzzer's -fork mode).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: tools/fuzz.sh SECONDS [target...]}
shift
build=${BRISOLET_FUZZ_BUILD:-$top/build-fuzz}
jobs=${BRISOLET_FUZZ_JOBS:-1}

# The largest input of each target: the program's bound on the file it reads, plus one byte.
max_len_of() {
  case "$1" in
    fuzz_design_file) echo $((64 * 1024 + 1)) ;;
    fuzz_settings_file) echo $((64 * 1024 * 1024 + 1)) ;;
    *) echo "" ;;
  esac
}

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DBRISOLET_FUZZ=ON -DBRISOLET_GUI=OFF -DBRISOLET_BENCH=OFF >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no fuzz_* targets in $build" >&2; exit 1; }

failed=()
for t in "${targets[@]}"; do
  if ! cmake --build "$build" --target "$t" >"$build/build-$t.log" 2>&1; then
    echo "fuzz: $t did not build (see $build/build-$t.log)" >&2
    failed+=("$t")
  fi
done

# Every fuzz_* program in the build folder, or the named ones.
mapfile -t programs < <(find "$build" -type f -perm -u+x -name 'fuzz_*' ! -name '*.*' | sort)
status=0
for t in "${targets[@]}"; do
  exe=""
  for p in "${programs[@]}"; do [ "$(basename "$p")" = "$t" ] && exe=$p; done
  [ -n "$exe" ] || continue
  src=$(find "$top/tests" -name "$t.cpp" -print -quit)
  area=$(dirname "${src:-$top/tests/none/x}")
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t" "$build/logs"
  args=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/")
  [ -f "$area/$t.dict" ] && args+=(-dict="$area/$t.dict")
  max_len=$(max_len_of "$t")
  [ -n "$max_len" ] && args+=(-max_len="$max_len")
  [ "$jobs" -gt 1 ] && args+=(-fork="$jobs" -ignore_crashes=0)
  seeds=()
  [ -d "$area/fuzz_corpus" ] && seeds+=("$area/fuzz_corpus")
  echo "fuzz: $t for $seconds s"
  if "$exe" "${args[@]}" "$build/corpus/$t" "${seeds[@]}" >"$build/logs/$t.log" 2>&1; then
    echo "fuzz: $t: $(grep -E '^stat::number_of_executed_units' "$build/logs/$t.log" | tail -1 | awk '{print $2}') runs, no failure"
  else
    status=1
    failed+=("$t")
    echo "fuzz: $t FAILED; see $build/logs/$t.log and $build/artifacts/$t/" >&2
    tail -n 30 "$build/logs/$t.log" >&2
  fi
done

# A named target that has no program was not built.
for t in "${targets[@]}"; do
  found=0
  for p in "${programs[@]}"; do [ "$(basename "$p")" = "$t" ] && found=1; done
  [ $found -eq 1 ] || { echo "fuzz: no program $t in $build" >&2; status=1; }
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: failed: ${failed[*]}" >&2; status=1; }
exit $status
