# Cross-builds for 64-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-x86-64-posix), and
# runs the test programs through Wine (packages wine and wine64). The plain C++ core (platform/registry,
# design, motion and their tests) needs nothing else; tools/test-windows.sh builds and runs it:
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DBRISOLET_GUI=OFF -DBRISOLET_BENCH=OFF
#
# The Qt parts need a Windows Qt (tools/build-windows-qt.sh makes one) and the Linux Qt's moc, uic and
# rcc; tools/build-windows.sh builds the program with them:
#
#   cmake -S . -B build-windows-app -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<Windows Qt> -DQT_HOST_PATH=/usr -DBRISOLET_BENCH=OFF \
#         -DBRISOLET_FFMPEG_ROOT=<FFmpeg for Windows>   (tools/build-windows-ffmpeg.sh)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRISOLET_MINGW_PREFIX x86_64-w64-mingw32)
# The posix flavour: its libstdc++ has std::thread and std::mutex on winpthreads.
find_program(CMAKE_C_COMPILER NAMES ${BRISOLET_MINGW_PREFIX}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${BRISOLET_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${BRISOLET_MINGW_PREFIX}-windres)

# Windows libraries and packages are searched in the mingw root only, and in each folder of
# CMAKE_PREFIX_PATH (a Windows Qt) and BRISOLET_FFMPEG_ROOT (FFmpeg for mingw-w64, whose pkg-config
# files name its lib/) as a root of its own, never on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BRISOLET_MINGW_PREFIX} ${CMAKE_PREFIX_PATH} ${BRISOLET_FFMPEG_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest (and gtest_discover_tests, which lists each program's cases when it is built) starts the
# programs through Wine. Debian's "wine" is a wrapper that picks the 32-bit loader first and nags
# about it; the 64-bit loader itself lives in /usr/lib/wine.
#
# Debian's 64-bit loader comes without Wine's preloader and is linked at 0x7d000000; the kernel puts
# its heap at a random place up to 32 MB above it, and once in a few thousand starts the heap has
# grown over 0x7ffe0000, where Wine must map the shared user data, and the program exits 1 with no
# output. The programs therefore start without address-space randomisation (setarch -R), which
# leaves the heap 48 MB below that address every time.
find_program(BRISOLET_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(BRISOLET_SETARCH NAMES setarch NO_CMAKE_FIND_ROOT_PATH)
if(BRISOLET_WINE AND BRISOLET_SETARCH)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRISOLET_SETARCH} x86_64 -R ${BRISOLET_WINE})
elseif(BRISOLET_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRISOLET_WINE})
endif()
