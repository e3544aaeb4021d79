#!/usr/bin/env bash
# tools/build-deb.sh [BUILD_DIR]: builds the Debian package of the program into dist/ and checks it
# with lintian. It installs what is missing first (tools/setup.sh: what building needs, and CPack's
# and lintian's tools), builds in a folder of its own (build-deb unless given) as a Release build
# for the prefix /usr without the tests and benchmarks, with Debian's own compiler and linker flags
# (dpkg-buildflags, all hardening on), and runs CPack's DEB generator on it. Lintian's errors fail
# the script; its warnings are printed (the README says which ones it gives and why).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-deb}
dist=$top/dist
"$top/tools/setup.sh" --run dpkg-dev file lintian

# The flags a Debian package is built with; CMake reads no CPPFLAGS, so they join CXXFLAGS.
# -ffile-prefix-map (from dpkg-buildflags, run in the source folder) keeps the build path out of
# the binaries.
cd "$top"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DBRISOLET_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" --parallel "${BRISOLET_JOBS:-$(nproc)}"

rm -rf "$build/cpack"
(cd "$build" && cpack -G DEB -B "$build/cpack" >/dev/null)
mkdir -p "$dist"
deb=$(ls "$build"/cpack/*.deb)
cp "$deb" "$dist/"
deb=$dist/$(basename "$deb")
echo "build-deb: $deb"

# Lintian refuses nothing as root but says so on stderr; its findings go to stdout.
report=$(lintian --pedantic --display-info "$deb" 2>/dev/null || true)
[ -z "$report" ] || printf '%s\n' "$report"
if printf '%s\n' "$report" | grep -q '^E: '; then
  echo "build-deb: lintian found errors" >&2
  exit 1
fi
