#!/usr/bin/env bash
# tests/e2e/setup_e2e.sh BUILD_DIR SOURCE_DIR: the run half of the set-up (tools/setup.sh --run) holds
# what building the program took in this build. Every file the compiler read for the program's own
# objects (ninja's record of their headers), every library the program and its media module were
# linked with, and the compiler, CMake, Ninja, pkg-config and Qt's code generators come from a
# package of the run half or one that the run half's packages depend on (installed, followed through
# Depends and Pre-Depends). So a header or library of a test-half package (GoogleTest, say) taken
# into the program, or a new build dependency added to the test half only, fails here; what the
# tests and benchmarks themselves read is left out. tools/check-run-setup.sh checks the same on a
# bare Debian 12, with the network.
set -euo pipefail
export LC_ALL=C
build=${1:?build folder}
src=${2:?source folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL (setup): $*" >&2
  exit 1
}
command -v ninja >/dev/null || fail "ninja is missing"
[ -f "$build/build.ninja" ] || { echo "skipped: not a Ninja build"; exit 77; }

# The run half and everything installed that it depends on. A virtual package stands for the
# installed packages that provide it.
dpkg-query -W -f='${Package} ${Provides}\n' | awk '{print $1, $1; for (i = 2; i <= NF; i++) {
  gsub(/[(),]/, "", $i); if ($i !~ /^[<>=0-9]/ && $i != "") print $i, $1}}' | sort -k1,1 -u >"$work/provides"
"$src/tools/setup.sh" --list run >"$work/queue"
[ -s "$work/queue" ] || fail "tools/setup.sh --list run names no package"
: >"$work/closure"
while [ -s "$work/queue" ]; do
  sort -u "$work/queue" | comm -23 - "$work/closure" >"$work/new"
  [ -s "$work/new" ] || break
  sort -u "$work/closure" "$work/new" -o "$work/closure"
  # Each new package's dependencies, every alternative, resolved to installed packages.
  xargs dpkg-query -W -f='${Depends}, ${Pre-Depends}\n' <"$work/new" 2>/dev/null |
    tr ',|' '\n\n' | sed 's/([^)]*)//g; s/:any//; s/^ *//; s/ *$//' | grep -v '^$' | sort -u |
    join -o 2.2 - "$work/provides" | sort -u >"$work/queue" || true
done
missing_run=$(comm -23 <("$src/tools/setup.sh" --list run | sort -u) <(dpkg-query -W -f='${Package}\n' | sort -u))
[ -z "$missing_run" ] || fail "packages of the run half are not installed: $missing_run"

# What the program's build read: the headers of every object outside the tests and benchmarks, the
# libraries on the link lines of the program and of its module, and the build tools.
(cd "$build" && ninja -t deps) | awk '
  /^[^ ]/ { keep = ($1 !~ /^(tests|bench)\// && $1 !~ /googletest/) ; next }
  keep && $1 ~ /^\// { print $1 }' >"$work/used"
module=$(cd "$build" && find . -name 'libbrisolet_media.so' -not -path './_CPack_Packages/*' -not -path './cpack/*' |
  sed 's|^\./||' | head -n 1)
[ -n "$module" ] || fail "the build has no media module"
for target in app/brisolet "$module"; do
  (cd "$build" && ninja -t commands "$target") | tail -n 1 | tr ' ' '\n' | grep '^/' >>"$work/used" ||
    fail "no link line for $target"
done
for tool in CMAKE_CXX_COMPILER CMAKE_MAKE_PROGRAM CMAKE_COMMAND PKG_CONFIG_EXECUTABLE; do
  sed -n "s|^$tool:[A-Z]*=||p" "$build/CMakeCache.txt" >>"$work/used"
done
find "$build" -name AutogenInfo.json -not -path '*/tests/*' -not -path '*/bench/*' -exec \
  sed -n 's/.*"\(MOC\|UIC\|RCC\)_EXECUTABLE" *: *"\([^"]*\)".*/\2/p' {} + >>"$work/used"
grep -qx "$(sed -n 's|^CMAKE_CXX_COMPILER:[A-Z]*=||p' "$build/CMakeCache.txt")" "$work/used" ||
  fail "the build's cache names no compiler"
# Only what lies outside this clone and its build.
grep -v -e "^$src/" -e "^$build/" "$work/used" | sort -u >"$work/files"
[ "$(wc -l <"$work/files")" -gt 100 ] || fail "only $(wc -l <"$work/files") files read by the build were found"

# The package of each file: by the path the build used, else by its real path, else by that path
# outside /usr (files that a package still ships under /lib or /bin).
owners_of() {
  { dpkg -S "$@" 2>/dev/null || true; } | { grep -v '^diversion' || true; }
}
owners_of $(cat "$work/files") >"$work/found"
sed 's/: .*//' "$work/found" >"$work/owners"
sed 's/^.*: //' "$work/found" | sort -u | comm -23 "$work/files" - >"$work/rest"
unowned=()
while IFS= read -r f; do
  real=$(readlink -f "$f")
  found=""
  for candidate in "$real" "${real#/usr}"; do
    if dpkg -S "$candidate" >/dev/null 2>&1; then
      owners_of "$candidate" | sed 's/: .*//' >>"$work/owners"
      found=1
      break
    fi
  done
  [ -n "$found" ] || unowned+=("$f")
done <"$work/rest"
tr ',' '\n' <"$work/owners" | sed 's/^ *//; s/:[a-z0-9]*$//' | sort -u -o "$work/owners"
[ ${#unowned[@]} -eq 0 ] || fail "files the program's build read belong to no package: ${unowned[*]:0:5}"
outside=$(comm -23 "$work/owners" "$work/closure")
[ -z "$outside" ] || fail "the program's build takes files of packages that the run half does not bring: $(echo "$outside" | xargs)"
echo "ok $(wc -l <"$work/files") files the program's build read come from $(wc -l <"$work/owners") packages, all brought by the run half ($(wc -l <"$work/closure") packages with its dependencies)"
