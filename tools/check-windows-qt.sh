#!/usr/bin/env bash
# check-windows-qt.sh: compiles the Qt parts (platform, saver, designer, forms, app and the media
# module) for 64-bit Windows with Debian's mingw-w64, against this machine's (Linux) Qt headers and
# Qt's own moc/uic/rcc, with the project's warnings and -Werror, and links brisolet.exe and
# libbrisolet_media.dll against a stand-in for Qt's import libraries. The binaries do not run (there
# is no Windows Qt here); what the run shows is that every source of the Windows build compiles for
# Windows and that every symbol of the program's own that the Windows build needs is defined in it.
# Then it runs the user32 layer (platform/os/Win32Host.cpp) under Wine against real windows.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-winqt-cross}
aux=$build/aux
mkdir -p "$aux"

cat > "$aux/toolchain.cmake" <<EOF
include($top/cmake/mingw-w64-x86_64.cmake)
# The Linux Qt's CMake packages and headers, found from the cross build.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 /)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
EOF
cat > "$aux/stub-implibs.cmake" <<EOF
# Every imported Qt library links as the stand-in import library.
function(brisolet_stub_implibs)
  get_property(targets DIRECTORY \${CMAKE_SOURCE_DIR} PROPERTY IMPORTED_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type \${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      foreach(cfg RELEASE RELWITHDEBINFO DEBUG NOCONFIG)
        get_target_property(loc \${t} IMPORTED_LOCATION_\${cfg})
        if(loc)
          set_target_properties(\${t} PROPERTIES IMPORTED_LOCATION_\${cfg} $aux/libqtstub.a
                                IMPORTED_IMPLIB_\${cfg} $aux/libqtstub.a)
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY \${CMAKE_SOURCE_DIR} CALL brisolet_stub_implibs)
EOF

# The stand-in: exports every symbol the objects use and do not define, apart from the program's own
# (namespace brisolet), which the link must find in the program.
make_stub() {
  local objs tmp
  tmp=$(mktemp -d)
  objs=$(find "$build" -name '*.obj' -not -path '*googletest*' -not -path '*/tests/*')
  for f in $objs; do x86_64-w64-mingw32-nm -u "$f" | awk 'NF>=1{print $NF}'; done | grep -v ':$' | sort -u > "$tmp/undef" || true
  for f in $objs; do x86_64-w64-mingw32-nm --defined-only "$f" | awk 'NF>=3{print $3}'; done | sort -u > "$tmp/def" || true
  comm -23 "$tmp/undef" "$tmp/def" | sed 's/^__imp_//' | grep -E '^[A-Za-z_][A-Za-z0-9_]*$' | sort -u > "$tmp/want" || true
  paste "$tmp/want" <(x86_64-w64-mingw32-c++filt < "$tmp/want") | awk -F'\t' '$2 !~ /brisolet/ {print $1}' > "$tmp/stub"
  { echo "LIBRARY Qt6Stub.dll"; echo "EXPORTS"; cat "$tmp/stub"; } > "$tmp/stub.def"
  x86_64-w64-mingw32-dlltool -d "$tmp/stub.def" -l "$aux/libqtstub.a"
  rm -rf "$tmp"
}
[ -f "$aux/libqtstub.a" ] || { echo "" > "$aux/empty.c"; x86_64-w64-mingw32-gcc-posix -c "$aux/empty.c" -o "$aux/empty.o"; x86_64-w64-mingw32-ar rcs "$aux/libqtstub.a" "$aux/empty.o"; }

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$aux/toolchain.cmake" \
  -DCMAKE_PROJECT_INCLUDE="$aux/stub-implibs.cmake" -DQt6_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6 \
  -DCMAKE_DISABLE_FIND_PACKAGE_WrapVulkanHeaders=TRUE \
  "-DCMAKE_CXX_FLAGS=-DUNICODE -D_UNICODE -DWIN32 -DMINGW_HAS_SECURE_API=1" \
  -DBRISOLET_GUI=ON -DBRISOLET_BENCH=OFF -DBRISOLET_WERROR=ON >/dev/null
# Every object first (the links fail until the stand-in knows what they need), then the links.
objs=$(ninja -C "$build" -t targets all | grep -oE '^(platform(/[a-z]+)*|saver|designer|forms|app)/CMakeFiles/[^:]*\.obj' | grep -v registry)
ninja -C "$build" -k 0 brisolet_media >/dev/null 2>&1 || true
make_stub
ninja -C "$build" -k 0 $objs brisolet >/dev/null 2>&1 || true
make_stub
ninja -C "$build" brisolet brisolet_media
headers=$(x86_64-w64-mingw32-objdump -p "$build/app/brisolet.exe")
grep -q 'Subsystem.*Windows GUI' <<<"$headers" || { echo "brisolet.exe is no GUI program" >&2; exit 1; }
for f in platform/os/X11.cpp; do
  ! grep -q "${f//\//\\/}.obj" "$build/build.ninja" || { echo "$f is built for Windows" >&2; exit 1; }
done

# The user32 layer under Wine, against real windows (Wine needs a display for them).
cat > "$aux/win32host_probe.cpp" <<'EOF'
#include <windows.h>
#include <cstdio>
#include "platform/os/Win32Host.h"
using namespace brisolet::platform::win32;
static std::uint32_t Num(HWND h) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h)); }
static int failures = 0;
static void Check(bool ok, const char* what) { std::printf("%s %s\n", ok ? "ok  " : "FAIL", what); failures += !ok; }
int main() {
  WNDCLASSW wc{}; wc.lpfnWndProc = DefWindowProcW; wc.hInstance = GetModuleHandleW(nullptr); wc.lpszClassName = L"probe";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, L"probe", L"probe", WS_POPUP, 10, 10, 320, 240, nullptr, nullptr, wc.hInstance, nullptr);
  if (w == nullptr) { std::printf("no window could be made\n"); return 2; }
  HWND c = CreateWindowExW(0, L"probe", L"child", WS_CHILD, 0, 0, 100, 50, w, nullptr, wc.hInstance, nullptr);
  auto s = ClientSize(Num(w));
  Check(s && *s == WindowSize{320, 240}, "a window's client size");
  auto cs = ClientSize(Num(c));
  Check(cs && *cs == WindowSize{100, 50}, "a child window's client size");
  SetWindowPos(w, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
  s = ClientSize(Num(w));
  Check(s && *s == WindowSize{200, 100}, "the size after a resize");
  ShowWindow(w, SW_SHOW); SetForegroundWindow(w);
  Check(ForegroundWindow() == Num(w), "the foreground window");
  BOOL running = FALSE;
  Check(TellScreenSaverRunning(true), "telling a saver runs");
  SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
  Check(running != FALSE, "Windows knows a saver runs");
  Check(TellScreenSaverRunning(false), "telling it ended");
  SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
  Check(running == FALSE, "Windows knows it ended");
  DestroyWindow(w);
  Check(!ClientSize(Num(w)), "a destroyed window has no size");
  Check(!ClientSize(Num(c)), "nor has its child");
  Check(!ClientSize(0) && !ClientSize(0x7ffffff0u) && !ClientSize(0xfffffff0u), "no size for 0 and for no window");
  return failures == 0 ? 0 : 1;
}
EOF
x86_64-w64-mingw32-g++-posix -std=c++20 -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Werror -static \
  -I"$top" "$aux/win32host_probe.cpp" "$top/platform/os/Win32Host.cpp" -o "$aux/win32host_probe.exe" -luser32
export WINEPREFIX=$aux/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
Xvfb :97 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { /usr/lib/wine/wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
sleep 1
export DISPLAY=:97
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p
timeout 180 setarch x86_64 -R /usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1 || true
# Without address-space randomisation, as the tests (see cmake/mingw-w64-x86_64.cmake).
timeout 120 setarch x86_64 -R /usr/lib/wine/wine64 "$aux/win32host_probe.exe"
echo "check-windows-qt: the Qt parts compile and link for Windows; the user32 layer works under Wine"
