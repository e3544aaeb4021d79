# The Debian package, made by CPack's DEB generator from what `cmake --install` puts in place:
#   cpack -G DEB          (in a build folder; tools/build-deb.sh makes a Release build for it)
# It installs to /usr, so that the X screen savers' host finds its description in
# /usr/share/xscreensaver/config. The dependencies come from dpkg-shlibdeps (package dpkg-dev), run
# on the program and its media module.
set(CPACK_PACKAGE_NAME brisolet)
set(CPACK_PACKAGE_VENDOR "The Brisolet developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver showing one video or picture, with its designer")
set(CPACK_PACKAGE_DESCRIPTION [[
Brisolet is a screen saver and its own designer in one program. As a saver
it shows one chosen video or picture on a black screen, standing at an
anchor or moving: floating across the screen, or on a circle or ellipse
around the centre that can spiral inwards. It runs under xscreensaver, which
starts it on the root window or in the preview of its settings program.
.
The designer is a dialog in which the video or the picture, its size, place
and motion are chosen and watched in live previews; designs can be saved to
and loaded from files.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# SPDX-License-Identifier of the whole program, kept in the root CMakeLists.txt.
set(CPACK_RPM_PACKAGE_LICENSE ${BRISOLET_LICENSE_SPDX})

set(BRISOLET_PACKAGE_MAINTAINER "The Brisolet developers <developers@brisolet.invalid>"
  CACHE STRING "The Maintainer field of the Debian package (name <address>)")
set(CPACK_PACKAGE_CONTACT ${BRISOLET_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# CPack strips with plain strip, which keeps the compiler's version notes (.comment) and the .note
# section; as Debian's own tools do, the packaged program and module lose them too. This runs after
# every other install rule, when the install strips (CPack's does).
if(NOT WIN32 AND CMAKE_OBJCOPY AND TARGET brisolet AND TARGET brisolet_media)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(file \"${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:brisolet>\"
                   \"${CMAKE_INSTALL_LIBDIR}/brisolet/$<TARGET_FILE_NAME:brisolet_media>\")
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\" RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
          message(FATAL_ERROR \"objcopy could not remove the notes of \${file}\")
        endif()
      endforeach()
    endif()")
endif()
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Wayland platform, without which a Wayland desktop's idle daemon cannot start `brisolet /s`
# (the designer and the saver then run on XWayland, where there is one); and the font the forms are
# laid out in, without which another one stands in and captions may not fit their controls.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-liberation")
# The saver is started by xscreensaver; the designer and `brisolet /s` need nothing of it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

if(NOT CPACK_GENERATOR)
  if(WIN32)
    set(CPACK_GENERATOR ZIP)
  else()
    set(CPACK_GENERATOR DEB)
  endif()
endif()
include(CPack)
