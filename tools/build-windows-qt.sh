#!/usr/bin/env bash
# tools/build-windows-qt.sh: builds Qt's base module (Core, Gui, Widgets, Test, the windows platform
# plugin, the vista style and the image-format plugins) for 64-bit Windows with Debian's mingw-w64,
# from Debian's own source package qt6-base (tools/debian-source.sh fetches it) of the same version as
# this machine's Linux Qt, whose moc, rcc and uic it uses as host tools. The result is a Qt prefix in
# the user's cache, outside the work tree:
#
#   ${XDG_CACHE_HOME:-~/.cache}/brisolet/qt-windows/<source version>-<hash>
#
# where the hash covers this script (with its toolchain and configure options) and the cross
# compiler's version. A prefix that is there is complete: the build goes to a temporary folder, the
# install to <prefix>.tmp, which is renamed to <prefix> only at the end. A second run with the same
# key builds nothing. The prefix is printed as the last line of stdout, so that a caller can take it:
#
#   qt=$(tools/build-windows-qt.sh | tail -n 1)
#
# The build's output goes to <temp>/build.log, and its tail to stderr when it fails. BRISOLET_JOBS sets
# the parallel level (default: the number of processors); 7 to 12 minutes with 8 jobs on a shared
# machine of 16 processors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
script="$top/tools/build-windows-qt.sh"
log() { echo "build-windows-qt: $*" >&2; }

# What the build needs, installed by setup.sh when missing: the cross compiler; dpkg-dev to unpack
# the source package; the Linux Qt, whose tools it uses.
"$top/tools/setup.sh" g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev dpkg-dev patch xz-utils perl \
  cmake ninja-build qt6-base-dev qt6-base-dev-tools debian-archive-keyring >&2

# The Windows Qt must be the version of the host tools it is built with.
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)

# Qt's own toolchain settings for the cross build: everything Windows comes from the mingw root.
toolchain='
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
'

# What is built. Shared libraries; Core, Gui, Widgets and Test, no other module. Host tools from the
# Linux Qt. The third-party libraries are Qt's bundled copies, so that the DLLs need nothing from the
# mingw root beyond the compiler's runtime (which also has a zlib1.dll that must not be taken).
# OpenGL is off as an input (the feature alone leaves dynamic GL on, and the platform plugin then does
# not compile); Direct2D stays on (without it the platform plugin does not link); tablet events are
# off, as mingw has no wintab headers.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DQT_BUILD_MANUAL_TESTS=OFF
  -DFEATURE_pkg_config=OFF
  -DINPUT_opengl=no
  -DFEATURE_opengl=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_direct2d=ON
  -DFEATURE_gui=ON
  -DFEATURE_widgets=ON
  -DFEATURE_testlib=ON
  -DFEATURE_network=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_glib=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_system_textmarkdownreader=OFF
  -DFEATURE_freetype=ON
  -DFEATURE_system_freetype=OFF
  -DFEATURE_harfbuzz=ON
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_png=ON
  -DFEATURE_jpeg=ON
  -DFEATURE_gif=ON
  -DFEATURE_ico=ON
  -DFEATURE_style_windowsvista=ON
)

# Debian's patches that fit a build for Windows: all of its series except these two, which are about
# Debian's own Linux packages (a cross build there that keeps the build machine's pkg-config and
# builds androiddeployqt; the shared libzstd, which this build does not use).
skip_patches=(cross.patch force_shared_libzstd.patch)

compiler=$(dpkg-query -W -f='${Version} ' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev)
hash=$( { cat "$script"; printf '%s\n' "${options[@]}"; echo "$compiler"; } | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}
root=$cache/brisolet/qt-windows
prefix=$root/$version-$hash
mkdir -p "$root"

# One build of a key at a time; whoever waited finds the prefix made.
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  echo "$prefix"
  exit 0
fi

# What a run that was killed left of its install is no start for this one.
rm -rf "$prefix.tmp"

jobs=${BRISOLET_JOBS:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/brisolet-qt-windows-XXXXXX")
cleanup() { rm -rf "$work" "$prefix.tmp"; }
trap cleanup EXIT
log "building Qt $version for Windows into $prefix ($jobs jobs; log in $work/build.log)"
start=$SECONDS

# Debian's sources, fetched and unpacked once per version by debian-source.sh, with every patch of
# Debian's series applied; the build takes a copy of its own and takes back the ones that do not fit.
src=$("$top/tools/debian-source.sh" qt6-base | tail -n 1)
[ "$(basename "$src")" = "qt6-base_${version#*:}" ] || {
  log "Debian's source is $(basename "$src"), the Linux Qt's tools are $version: update qt6-base-dev-tools"
  exit 1
}
cp -a "$src" "$work/qtbase"
for patch in "${skip_patches[@]}"; do
  patch -d "$work/qtbase" -p1 -R --quiet < "$work/qtbase/debian/patches/$patch"
done

printf '%s\n' "$toolchain" > "$work/toolchain.cmake"
# The build runs as a process group of its own, so that an interrupted run ends all of it (ninja and
# the compilers too) before the temporary folders go.
set -m
{
  cmake -S "$work/qtbase" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" &&
  cmake --build "$work/build" --parallel "$jobs" &&
  cmake --install "$work/build" --prefix "$prefix.tmp"
} > "$work/build.log" 2>&1 &
build_pid=$!
set +m
interrupted() {
  kill -TERM -- "-$build_pid" 2>/dev/null || true
  wait "$build_pid" 2>/dev/null || true
  log "interrupted"
  exit 130
}
trap interrupted INT TERM HUP
wait "$build_pid" || {
  tail -n 60 "$work/build.log" >&2
  log "failed; the whole log is kept in $work/build.log"
  rm -rf "$prefix.tmp"
  trap - EXIT
  exit 1
}
trap - INT TERM HUP

# Qt's own toolchain file (lib/cmake/Qt6/qt.toolchain.cmake, which qt-cmake uses) loads the one Qt was
# built with: that goes into the prefix beside it.
cp "$work/toolchain.cmake" "$prefix.tmp/lib/cmake/Qt6/mingw-w64.toolchain.cmake"
sed -i "s|\"$work/toolchain.cmake\"|\"\${CMAKE_CURRENT_LIST_DIR}/mingw-w64.toolchain.cmake\"|" \
  "$prefix.tmp/lib/cmake/Qt6/qt.toolchain.cmake"
# The prefix must name neither the temporary install nor the build (qmake's .prl and .pri files keep
# the build folder's name as a note, which nothing here reads).
if grep -rlI --exclude='*.prl' --exclude='*.pri' -e "$prefix.tmp" -e "$work" "$prefix.tmp" >&2; then
  log "the files above name the temporary install or build folder"
  exit 1
fi
for f in bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Test.dll plugins/platforms/qwindows.dll \
         plugins/styles/qwindowsvistastyle.dll plugins/imageformats/qjpeg.dll plugins/imageformats/qgif.dll \
         plugins/imageformats/qico.dll lib/cmake/Qt6/Qt6Config.cmake; do
  [ -f "$prefix.tmp/$f" ] || { log "the build made no $f"; exit 1; }
done
rm -rf "$prefix"
mv "$prefix.tmp" "$prefix"
log "done in $((SECONDS - start)) s"
echo "$prefix"
