#!/usr/bin/env bash
# tools/deploy-windows.sh BUILD [DEST]: makes the folder the Windows program runs from. BUILD is a
# Windows build of the program (tools/build-windows.sh makes one) whose targets are built; DEST
# defaults to dist/windows. Into DEST, flat, as Windows and Qt look for them beside the executable:
#
#   brisolet.exe, brisolet.scr (and libbrisolet_media.dll when the build has it)   cmake --install
#   the FFmpeg DLLs the media module needs (avformat, avcodec, ...)    from BRISOLET_FFMPEG_ROOT/bin
#   the Qt DLLs these need, and Qt's plugins:                                   from the Windows Qt
#     platforms/qwindows.dll, styles/qwindowsvistastyle.dll,
#     imageformats/qgif.dll, qico.dll, qjpeg.dll (bmp and png are built into Qt6Gui)
#   the compiler's runtime DLLs (libstdc++-6, libgcc_s_seh-1, libwinpthread-1)      from mingw-w64
#   fonts/: the forms' face, Liberation Sans Narrow, and its licence     from Debian's fonts-liberation
#   LICENSE.txt, THIRD-PARTY-NOTICES.txt, licenses/: the program's licence; the libraries' versions,
#     sources and licences                      from Debian's source packages and common-licenses
#
# Which DLLs are needed is read from the import tables of everything copied, until nothing new is
# named; a DLL that is neither Qt's nor the compiler's must be one of Windows' own (Wine's list of
# them is checked when Wine is installed) or an API set, or the deployment stops with its name.
# Everything is copied without its debug information.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: tools/deploy-windows.sh BUILD [DEST]}" && pwd)
dest=${2:-$top/dist/windows}
log() { echo "deploy-windows: $*" >&2; }

qt_dir=$(sed -n 's/^Qt6_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$qt_dir" ] || { log "$build was not configured with a Qt"; exit 1; }
qt=$(cd "$qt_dir/../../.." && pwd)
[ -f "$qt/bin/Qt6Core.dll" ] || { log "$qt is no Windows Qt (no bin/Qt6Core.dll)"; exit 1; }
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
ffmpeg=$(sed -n 's/^BRISOLET_FFMPEG_ROOT:[A-Z]*=//p' "$build/CMakeCache.txt")
dll_dirs=("$qt/bin")
[ -n "$ffmpeg" ] && dll_dirs+=("$ffmpeg/bin")
objdump=x86_64-w64-mingw32-objdump
runtime_dirs=()
for f in libstdc++-6.dll libwinpthread-1.dll; do
  runtime_dirs+=("$(dirname "$(realpath "$("$cxx" -print-file-name="$f")")")")
done
wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

stage=$(mktemp -d "${TMPDIR:-/tmp}/brisolet-deploy-XXXXXX")
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/install" >/dev/null
out=$stage/out
mkdir -p "$out"
cp -p "$stage/install/bin/"* "$out/"
for p in platforms/qwindows.dll styles/qwindowsvistastyle.dll \
         imageformats/qgif.dll imageformats/qico.dll imageformats/qjpeg.dll; do
  [ -f "$qt/plugins/$p" ] || { log "$qt has no plugin $p"; exit 1; }
  mkdir -p "$out/$(dirname "$p")"
  cp -p "$qt/plugins/$p" "$out/$p"
done

# The DLLs every file names, found in Qt's bin, FFmpeg's or the compiler's runtime, until none is new.
declare -A done_dll=()
queue=()
while IFS= read -r -d '' f; do queue+=("$f"); done < <(find "$out" -type f \( -name '*.exe' -o -name '*.scr' -o -name '*.dll' \) -print0)
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [ -n "${done_dll[$key]:-}" ] && continue
    done_dll[$key]=1
    found=""
    for d in "${dll_dirs[@]}" "${runtime_dirs[@]}"; do
      [ -f "$d/$dll" ] && { found=$d/$dll; break; }
    done
    if [ -n "$found" ]; then
      cp -p "$found" "$out/$dll"
      queue+=("$out/$dll")
    elif [[ $key == api-ms-win-* || $key == ext-ms-* ]]; then
      continue  # an API set: a name that Windows' loader maps to one of its DLLs
    elif [ -d "$wine_dlls" ] && ! find "$wine_dlls" -maxdepth 1 -iname "$dll" | grep -q .; then
      log "$(basename "$file") needs $dll, which is neither Qt's, FFmpeg's, the compiler's nor Windows' own"
      exit 1
    fi
  done < <("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r')
done

# Without their debug information (a third of Qt's DLLs, most of the program and of libstdc++);
# the build folder keeps the program's.
find "$out" -type f \( -name '*.exe' -o -name '*.scr' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
# strip stamps each file with the time it wrote it; the .scr stays the very same program as the .exe.
[ -f "$out/brisolet.scr" ] && cp -p "$out/brisolet.exe" "$out/brisolet.scr"

# The forms' face (platform/controls/ClassicStyle.h), Debian's fonts-liberation, as files of their
# own beside the program with their licence (GPL 2 with a font exception).
liberation=/usr/share/fonts/truetype/liberation
mkdir -p "$out/fonts"
for face in Regular Bold; do
  [ -f "$liberation/LiberationSansNarrow-$face.ttf" ] || { log "no $liberation/LiberationSansNarrow-$face.ttf (package fonts-liberation)"; exit 1; }
  cp "$liberation/LiberationSansNarrow-$face.ttf" "$out/fonts/"
done
crlf() { sed 's/\r*$/\r/' "$1" > "$2"; }  # a text file as Notepad shows it
crlf /usr/share/doc/fonts-liberation/copyright "$out/fonts/LICENSE.txt"
crlf /usr/share/common-licenses/GPL-2 "$out/fonts/GPL-2.txt"

# The licences: the program's, and the notices the LGPL asks for of a program that ships Qt's and
# FFmpeg's libraries: which version, from which sources, under which licence, with the licences'
# texts and Debian's copyright files of the source packages they were built from.
crlf "$top/LICENSE" "$out/LICENSE.txt"
qt_version=$(basename "$qt" | sed 's/-[0-9a-f]*$//')
ffmpeg_version=""
[ -n "$ffmpeg" ] && ffmpeg_version=$(sed -n '1s/^FFmpeg \([^ ]*\) .*/\1/p' "$ffmpeg/BUILDINFO")
mingw_version=$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix-runtime 2>/dev/null || echo unknown)
sources=${XDG_CACHE_HOME:-$HOME/.cache}/brisolet/debian-source
notices=$out/licenses
mkdir -p "$notices"
copyright_of() {  # NAME VERSION TO: Debian's copyright file of the source package NAME VERSION
  local dir="$sources/$1_$2"
  [ -f "$dir/debian/copyright" ] || dir=$("$top/tools/debian-source.sh" "$1" | tail -n 1)
  crlf "$dir/debian/copyright" "$3"
}
copyright_of qt6-base "$qt_version" "$notices/qt6-base-copyright.txt"
crlf /usr/share/common-licenses/LGPL-3 "$notices/LGPL-3.txt"
crlf /usr/share/common-licenses/GPL-3 "$notices/GPL-3.txt"
if [ -n "$ffmpeg_version" ]; then
  copyright_of ffmpeg "$ffmpeg_version" "$notices/ffmpeg-copyright.txt"
  crlf /usr/share/common-licenses/LGPL-2.1 "$notices/LGPL-2.1.txt"
fi
crlf /usr/share/doc/gcc-mingw-w64-base/copyright "$notices/gcc-mingw-w64-copyright.txt"
crlf /usr/share/doc/mingw-w64-x86-64-dev/copyright "$notices/mingw-w64-copyright.txt"
{
  echo "Brisolet Screen Saver Designer: the libraries it ships and where their sources are"
  echo
  echo "Brisolet itself is under the MIT licence (LICENSE.txt). The libraries beside it are other"
  echo "people's work, each under its own licence; you may replace each of their DLLs by a build of"
  echo "your own of the same version."
  echo
  echo "Qt $qt_version (Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll and the DLLs in platforms, styles,"
  echo "imageformats): the Qt Company's Qt base module, under the GNU Lesser General Public License"
  echo "version 3 (licenses/LGPL-3.txt, which adds to licenses/GPL-3.txt). Built unchanged for"
  echo "Windows from Debian's source package qt6-base, version $qt_version:"
  echo "  https://snapshot.debian.org/package/qt6-base/${qt_version//+/%2B}/"
  echo "  (on Debian: apt-get source qt6-base=$qt_version)"
  echo "Its copyright holders and the licences of the code it bundles: licenses/qt6-base-copyright.txt."
  if [ -n "$ffmpeg_version" ]; then
    echo
    echo "FFmpeg ${ffmpeg_version} ($(cd "$out" && ls av*.dll sw*.dll 2>/dev/null | tr '\n' ' ' | sed 's/ $//')): the FFmpeg"
    echo "developers' libraries, under the GNU Lesser General Public License version 2.1 or later"
    echo "(licenses/LGPL-2.1.txt); built without any GPL part. Built for Windows from Debian's source"
    echo "package ffmpeg, version $ffmpeg_version:"
    echo "  https://snapshot.debian.org/package/ffmpeg/${ffmpeg_version//+/%2B}/"
    echo "  (on Debian: apt-get source ffmpeg=$ffmpeg_version)"
    echo "configured with:"
    sed -n 's/^configure //p' "$ffmpeg/BUILDINFO" | fold -s -w 96 | sed 's/^/  /'
    echo "Its copyright holders: licenses/ffmpeg-copyright.txt."
  fi
  echo
  echo "The compiler's runtime (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll), from"
  echo "Debian's mingw-w64 $mingw_version: GCC's libraries under the GNU General Public License"
  echo "version 3 with the GCC Runtime Library Exception, winpthreads under the MIT licence"
  echo "(licenses/gcc-mingw-w64-copyright.txt, licenses/mingw-w64-copyright.txt)."
  echo
  echo "Liberation Sans Narrow (fonts): Red Hat's font, from Debian's fonts-liberation, under the GNU"
  echo "General Public License version 2 with the font exception (fonts/LICENSE.txt, fonts/GPL-2.txt)."
} | sed 's/$/\r/' > "$out/THIRD-PARTY-NOTICES.txt"

rm -rf "$dest.old"
[ -e "$dest" ] && mv "$dest" "$dest.old"
mkdir -p "$(dirname "$dest")"
mv "$out" "$dest"
rm -rf "$dest.old"
log "$(find "$dest" -type f | wc -l) files, $(du -sh "$dest" | cut -f1), in $dest"
echo "$dest"
