#!/usr/bin/env bash
# tools/build-windows-ffmpeg.sh: builds the FFmpeg libraries the video back end uses (libavformat,
# libavcodec, libavutil, libswscale) as DLLs for 64-bit Windows with Debian's mingw-w64, from Debian's
# own FFmpeg sources (tools/debian-source.sh fetches them), and prints the install prefix on the last
# line of stdout.
#
# The build is minimal: the containers and codecs a saver's video is likely to be in, no programs, no
# devices, no network and no external library. The prefix is cached outside the work tree, under
# ${XDG_CACHE_HOME:-$HOME/.cache}/brisolet/ffmpeg-mingw64/, in a folder named after the source version
# and a hash of this script and its configure line; when that folder is there, nothing is built. The
# build installs into PREFIX.tmp and renames it at the end, so an interrupted run is never taken for
# a finished one. Builds with up to BRISOLET_JOBS jobs (8 by default).
#
# The prefix holds bin/*.dll (ship these beside the program), lib/*.dll.a (link with these),
# include/ and lib/pkgconfig/ (for PKG_CONFIG_LIBDIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${BRISOLET_JOBS:-8}

# The same way setup.sh installs: only what is missing, as root or through sudo. nasm assembles
# FFmpeg's x86 code, without which the decoders run several times slower.
packages=(gcc-mingw-w64-x86-64-posix nasm dpkg-dev make)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "build-windows-ffmpeg: installing ${missing[*]}" >&2
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "build-windows-ffmpeg: run as root or install sudo" >&2; exit 1; }
    sudo=sudo
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# What the program reads: AVI, MP4/MOV, Matroska/WebM, Windows Media (ASF) and Ogg, with the old
# Video for Windows codecs, Windows Media Video 7, 8 and 9 (WMV1, WMV2, WMV3) and VC-1, Microsoft's
# MPEG-4 variants (v1 to v3, "DivX 3"), Theora, ProRes and the common modern ones. AV1 is left out:
# FFmpeg 5.1's own AV1 decoder decodes only through a hardware accelerator, and a software one needs
# libdav1d, which Debian has not built for mingw-w64.
demuxers=avi,mov,matroska,asf,ogg
decoders=rawvideo,msvideo1,mjpeg,cinepak,indeo2,indeo3,indeo4,indeo5,mpeg4,h264,hevc,vp8,vp9
decoders+=,wmv1,wmv2,wmv3,vc1,msmpeg4v1,msmpeg4v2,msmpeg4v3,theora,vp3,prores
parsers=h264,hevc,vp8,vp9,mjpeg,mpeg4video,vc1,vp3
# --disable-autodetect keeps out every library configure would otherwise pick up (zlib, iconv,
# Media Foundation, the hardware accelerators and so on), and with them Win32 threads, which are
# wanted: the decoders decode on several threads. libavutil's clock_gettime and nanosleep come from
# mingw-w64's winpthreads, linked in so that the DLLs need only Windows' own.
configure_line=(
  --enable-cross-compile --target-os=mingw32 --arch=x86_64 --cross-prefix=x86_64-w64-mingw32-
  --cc=x86_64-w64-mingw32-gcc-posix
  --enable-shared --disable-static
  --disable-programs --disable-doc --disable-network --disable-devices
  --disable-avdevice --disable-avfilter --disable-swresample --disable-postproc
  --disable-autodetect --enable-w32threads --extra-libs=-l:libwinpthread.a
  --disable-everything
  --enable-demuxer="$demuxers" --enable-decoder="$decoders" --enable-parser="$parsers"
  --enable-protocol=file
)

version=$("$top/tools/debian-source.sh" --version ffmpeg | tail -n 1)
key=$( { sha256sum < "$0"; printf '%s\n' "${configure_line[@]}"; } | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/brisolet/ffmpeg-mingw64
prefix=$cache/$version-$key
if [ -d "$prefix" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
# Another run may have finished the same build while this one waited.
if [ -d "$prefix" ]; then
  echo "$prefix"
  exit 0
fi

src=$("$top/tools/debian-source.sh" ffmpeg | tail -n 1)
build=$prefix.build
stage=$prefix.tmp
rm -rf "$build" "$stage"
mkdir -p "$build"
echo "build-windows-ffmpeg: building FFmpeg $version for x86_64-w64-mingw32 in $build" >&2
# The prefix the libraries are configured for is the final one, which their pkg-config files name;
# the files are installed below the staging folder (DESTDIR) and moved into place when all is there.
(
  cd "$build"
  "$src/configure" --prefix="$prefix" "${configure_line[@]}" > configure.log 2>&1 ||
    { tail -n 30 configure.log >&2; tail -n 30 ffbuild/config.log >&2 || true; exit 1; }
  make -j "$jobs" > make.log 2>&1 || { tail -n 40 make.log >&2; exit 1; }
  make install DESTDIR="$stage" > install.log 2>&1 || { tail -n 40 install.log >&2; exit 1; }
)
for lib in avformat avcodec avutil swscale; do
  compgen -G "$stage$prefix/bin/$lib-*.dll" >/dev/null ||
    { echo "build-windows-ffmpeg: the build made no $lib DLL" >&2; exit 1; }
done
rm -rf "$stage$prefix/share"
# What was built, for a reader of the prefix.
{
  echo "FFmpeg $version (Debian's source package) for x86_64-w64-mingw32"
  echo "configure ${configure_line[*]}"
  for kind in DEMUXER DECODER PARSER PROTOCOL; do
    printf '%s: ' "${kind,,}s"
    sed -n "s/^#define CONFIG_\(.*\)_$kind 1$/\1/p" "$build/config_components.h" | tr 'A-Z\n' 'a-z ' | sed 's/ $//'
    echo
  done
} > "$stage$prefix/BUILDINFO"
mv "$stage$prefix" "$prefix"
rm -rf "$stage" "$build"
echo "$prefix"
