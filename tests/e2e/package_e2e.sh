#!/usr/bin/env bash
# tests/e2e/package_e2e.sh CASE BUILD_DIR README: the Debian package, made from the test build as it
# is. CPack's DEB generator (cmake/Packaging.cmake) installs the already-built program and its files
# into a staging folder and packs them, a few seconds; nothing is compiled again. The package is then
# unpacked into a scratch root with dpkg -x, never installed on the machine.
#   deb   the files in the scratch root, the package's dependencies against what its ELF files
#         need, the manual page, the desktop entry, the AppStream file and the icons validated by
#         their own tools, and lintian: no errors, and only warnings the README explains.
#   host  the X screen savers' own settings program, run as the user nobody with the package's
#         description where it reads descriptions (/usr/share/xscreensaver/config, bound over in a
#         mount namespace of the case's own) and the README's programs: line in ~/.xscreensaver,
#         lists Brisolet with the package's description, previews the design's video with the
#         packaged program, and stores the frame-rate option from Brisolet's settings dialog
#         (tests/e2e/package_host.py drives it). Needs root for the mount namespace and the user
#         switch; it is skipped (77) otherwise. Its screenshot of the settings window showing the
#         video becomes the README's docs/host-preview.png when there is none yet or when
#         BRISOLET_REFRESH_DOCS=1 (the video plays, so each run's picture is a new one).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"

case_name=${1:?case}
build=${2:?build folder}
readme=${3:?README}
docs=$(dirname "$readme")/docs
brisolet=""  # e2e_lib's name for the program under test; here it is the packaged one

e2e_begin
root=$work/root

make_package() {
  (cd "$build" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.out" 2>&1 ||
    fail "cpack failed"
  deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || fail "cpack made no package"
  dpkg -x "$deb" "$root" || fail "dpkg -x failed"
  libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
  [ -n "$libdir" ] || fail "no CMAKE_INSTALL_LIBDIR in the build's cache"
}

case "$case_name" in
  deb)
    make_package
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = brisolet ] || fail "package name '$(field Package)'"
    [ "$(field Version)" = "$version-1" ] || fail "version '$(field Version)', expected $version-1"
    [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture '$(field Architecture)'"
    dpkg-deb -I "$deb" >"$work/info.out" || fail "dpkg-deb -I failed"

    # Exactly these files, under /usr and nowhere else.
    expected=(
      usr/bin/brisolet
      "usr/$libdir/brisolet/libbrisolet_media.so"
      usr/share/applications/brisolet.desktop
      usr/share/doc/brisolet/changelog.Debian.gz
      usr/share/doc/brisolet/copyright
      usr/share/icons/hicolor/256x256/apps/brisolet.png
      usr/share/icons/hicolor/48x48/apps/brisolet.png
      usr/share/icons/hicolor/scalable/apps/brisolet.svg
      usr/share/man/man6/brisolet.6.gz
      usr/share/metainfo/org.brisolet.Brisolet.metainfo.xml
      usr/share/xscreensaver/config/brisolet.xml
    )
    (cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/files.out"
    printf '%s\n' "${expected[@]}" | sort >"$work/expected.out"
    diff "$work/expected.out" "$work/files.out" >"$work/files.diff" ||
      fail "the package's files differ from the list (< missing, > not expected): $(cat "$work/files.diff")"
    [ -x "$root/usr/bin/brisolet" ] || fail "usr/bin/brisolet is not executable"

    # Every library an ELF file of the package needs comes from a package named in Depends.
    triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//; s/:.*//' | sort -u)
    [ -n "$depends" ] || fail "no Depends field"
    while IFS= read -r elf; do
      while IFS= read -r lib; do
        owner=$(dpkg -S "*/$triplet/$lib" 2>/dev/null | head -n 1 | sed 's/[:,].*//') || true
        [ -n "$owner" ] || fail "no package holds $lib, which ${elf#"$root"/} needs"
        grep -qx "$owner" <<<"$depends" || fail "${elf#"$root"/} needs $lib from $owner, not in Depends: $(field Depends)"
      done < <(objdump -p "$elf" | awk '$1 == "NEEDED" {print $2}')
      echo "ok dependencies of ${elf#"$root"/}"
    done < <(find "$root" -type f -exec sh -c 'head -c 4 "$1" | grep -q "ELF"' _ {} \; -print)

    # What the program loads by name and no ELF file names, from packages in Recommends: Qt's Wayland
    # platform plugin, and the font the forms ask for.
    recommends=$(field Recommends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u)
    [ -n "$recommends" ] || fail "no Recommends field"
    plugin=$(dpkg -S "*/qt6/plugins/platforms/libqwayland-generic.so" 2>/dev/null | head -n 1 | sed 's/[:,].*//') ||
      true
    [ -n "$plugin" ] || fail "no package here holds Qt's Wayland platform plugin (tools/setup.sh installs it)"
    grep -qx "$plugin" <<<"$recommends" || fail "Qt's Wayland platform comes from $plugin, not in Recommends: $(field Recommends)"
    family=$(sed -n 's|.*<family>\(.*\)</family>.*|\1|p' "$here/../../forms/ConfigForm.ui" | head -n 1)
    [ -n "$family" ] || fail "the designer's form names no font family"
    font=$(fc-list "$family" file | head -n 1 | sed 's/: *$//')
    [ -n "$font" ] || fail "no font file of '$family' is installed (tools/setup.sh installs it)"
    owner=$(dpkg -S "$(readlink -f "$font")" 2>/dev/null | head -n 1 | sed 's/[:,].*//') || true
    grep -qx "$owner" <<<"$recommends" || fail "the forms' font '$family' comes from '$owner', not in Recommends: $(field Recommends)"
    echo "ok Recommends: $(field Recommends)"
    # Stripped as Debian strips: no compiler notes left in the ELF files.
    while IFS= read -r elf; do
      if objdump -h "$elf" | awk '{print $2}' | grep -qx '\.comment\|\.note'; then
        fail "${elf#"$root"/} keeps a .comment or .note section"
      fi
    done < <(find "$root" -type f -exec sh -c 'head -c 4 "$1" | grep -q "ELF"' _ {} \; -print)

    # The copyright file in Debian's machine-readable format, with the licence.
    copyright=$root/usr/share/doc/brisolet/copyright
    head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
      fail "copyright is not in Debian's format"
    grep -q '^License: Expat' "$copyright" || fail "copyright names no Expat (MIT) licence"

    # The manual page renders with no warning.
    zcat "$root/usr/share/man/man6/brisolet.6.gz" | groff -ww -man -Tutf8 -z 2>"$work/groff.err" ||
      fail "groff failed"
    [ ! -s "$work/groff.err" ] || fail "groff warns: $(cat "$work/groff.err")"
    MANPAGER=cat MANWIDTH=80 man -l "$root/usr/share/man/man6/brisolet.6.gz" >"$work/man.out" 2>"$work/man.err" ||
      fail "man -l failed"
    grep -q '^BRISOLET(6)' "$work/man.out" || fail "man -l shows no BRISOLET(6) page"
    [ ! -s "$work/man.err" ] || fail "man -l warns: $(cat "$work/man.err")"

    # The desktop entry starts the packaged program with no option, with the packaged icon.
    desktop=$root/usr/share/applications/brisolet.desktop
    desktop-file-validate "$desktop" >"$work/desktop.out" 2>&1 || fail "desktop-file-validate: $(cat "$work/desktop.out")"
    [ ! -s "$work/desktop.out" ] || fail "desktop-file-validate: $(cat "$work/desktop.out")"
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    [ -x "$root/usr/bin/$exec_line" ] || fail "Exec=$exec_line is not the packaged program alone"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon is not a packaged icon"
    appstreamcli validate --strict --no-net "$root"/usr/share/metainfo/*.metainfo.xml >"$work/appstream.out" 2>&1 ||
      fail "appstreamcli: $(cat "$work/appstream.out")"
    launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$root"/usr/share/metainfo/*.metainfo.xml)
    [ -f "$root/usr/share/applications/$launchable" ] || fail "the metainfo launches '$launchable', not in the package"

    # The PNG icons are the SVG at their sizes, rendered now: a drawing changed without its PNGs
    # shows here.
    for size in 48 256; do
      png=$root/usr/share/icons/hicolor/${size}x$size/apps/brisolet.png
      [ "$(identify -format '%wx%h' "$png")" = "${size}x$size" ] || fail "the $size px icon is $(identify -format '%wx%h' "$png")"
      rsvg-convert -w "$size" -h "$size" "$root/usr/share/icons/hicolor/scalable/apps/brisolet.svg" -o "$work/icon-$size.png"
      differ=$(compare -metric AE -fuzz 3% "$png" "$work/icon-$size.png" null: 2>&1 || true)
      [ "$differ" = 0 ] || fail "the $size px icon differs from the SVG in $differ pixels (tools/install/icons/make-png.sh)"
    done

    # Lintian: no error, and each warning's tag explained in the README.
    lintian --pedantic "$deb" >"$work/lintian.out" 2>/dev/null || true
    if grep '^E: ' "$work/lintian.out"; then fail "lintian finds errors"; fi
    while read -r tag; do
      grep -q -- "$tag" "$readme" || fail "lintian warns '$tag', which the README does not explain"
      echo "ok lintian warning $tag is explained"
    done < <(sed -n 's/^W: [^ ]* \([^ ]*\).*/\1/p' "$work/lintian.out" | sort -u)
    ;;

  host)
    [ "$(id -u)" -eq 0 ] || { echo "skipped: the host case needs root (a mount namespace and runuser)"; exit 77; }
    unshare -m --propagation private true 2>/dev/null ||
      { echo "skipped: no mount namespace can be made here"; exit 77; }
    id nobody >/dev/null 2>&1 || { echo "skipped: no user nobody"; exit 77; }
    command -v xscreensaver-settings >/dev/null && [ -d /usr/share/xscreensaver/config ] ||
      fail "xscreensaver-settings or its folder of descriptions is missing (tools/setup.sh installs them)"
    make_package
    # Everything nobody reads is in the case's folder, wherever the clone and the build are (a
    # clone in root's home folder is closed to it): the package's files, the home folder, and the
    # driver, copied there.
    chmod 755 "$work"
    install -m 644 "$here/package_host.py" "$work/package_host.py"
    runuser -u nobody -- test -r "$work/package_host.py" ||
      fail "the user nobody cannot read the case's folder $work (TMPDIR=${TMPDIR:-})"
    # The design: a red-then-blue video, filling the preview.
    home=$work/home
    mkdir -p "$home/.config/brisolet"
    make_video "$home/video.avi"
    settings=$home/.config/brisolet/user.reg
    write_design FileName="$home/video.avi" Hsize=2000 Vsize=2000 Pos=3
    # The one programs: line the README gives, as the whole of ~/.xscreensaver.
    line=$(grep -m 1 '^ *"Brisolet" *brisolet' "$readme" | sed 's/^ *//') ||
      fail "the README gives no programs: line for Brisolet"
    printf 'programs:\t\\\n  %s\n\n' "$line" >"$home/.xscreensaver"
    touch "$work/settings.out" "$work/host-shot.png"
    chown -R nobody "$home" "$work/settings.out" "$work/host-shot.png"
    # Nothing of the build tree's media module may stand in for the package's: an empty folder is
    # bound over it, so that the packaged program must find its own.
    mkdir -p "$work/empty"
    start_x -screen 0 1280x1024x24
    cat >"$work/inside.sh" <<EOF
set -e
mount --bind "$root/usr/share/xscreensaver/config" /usr/share/xscreensaver/config
if [ -d "$build/lib/brisolet" ]; then mount --bind "$work/empty" "$build/lib/brisolet"; fi
exec runuser -u nobody -- env -i DISPLAY="$DISPLAY" HOME="$home" PATH="$root/usr/bin:/usr/bin:/bin" \
  LANG=C.UTF-8 NO_AT_BRIDGE=0 dbus-run-session -- sh -c '
    xscreensaver-settings >"$work/settings.out" 2>&1 &
    python3 "$work/package_host.py" "$root/usr/share/xscreensaver/config/brisolet.xml" "$home/.xscreensaver" \
      "$work/host-shot.png"
    status=\$?
    kill %1 2>/dev/null
    exit \$status'
EOF
    timeout 100 unshare -m --propagation private sh "$work/inside.sh" >"$work/host.out" 2>"$work/host.err" ||
      fail "the host check failed: $(grep -v '^dbus-daemon' "$work/host.out" | tail -n 5)"
    cat "$work/host.out"
    [ "$(identify -format '%m' "$work/host-shot.png" 2>/dev/null)" = PNG ] || fail "no screenshot of the settings window"
    if [ ! -e "$docs/host-preview.png" ] || [ "${BRISOLET_REFRESH_DOCS:-}" = 1 ]; then
      cp "$work/host-shot.png" "$docs/host-preview.png"
    fi
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "ok $case_name"
