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

rm -rf "$dest.old"
[ -e "$dest" ] && mv "$dest" "$dest.old"
mkdir -p "$(dirname "$dest")"
mv "$out" "$dest"
rm -rf "$dest.old"
log "$(find "$dest" -type f | wc -l) files, $(du -sh "$dest" | cut -f1), in $dest"
echo "$dest"
