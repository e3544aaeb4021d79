#!/usr/bin/env bash
# tools/debian-source.sh: fetches and unpacks one of Debian's source packages, for the Windows builds
# of the libraries the program ships (FFmpeg, Qt), which Debian has only as sources for mingw-w64.
#
#   tools/debian-source.sh NAME            unpacks NAME and prints the source folder's path
#   tools/debian-source.sh --version NAME  prints the version it would unpack, fetching nothing else
#
# The path or the version is the last line of stdout; progress goes to stderr. A source folder is
# unpacked once per version and then reused: treat it as read-only and build outside it.
#
# apt reads the sources from a private folder, with a deb-src entry at the same address and suite as
# the system's deb entry, so the system's own lists and cache are never touched. Everything lives
# under ${XDG_CACHE_HOME:-$HOME/.cache}/brisolet/debian-source:
#   apt/          the private sources.list.d, lists and cache
#   NAME_VERSION/ an unpacked source (VERSION without its epoch, as in the .dsc's name)
# The lists are refreshed when they are missing or older than BRISOLET_APT_MAX_AGE minutes (1440 by
# default); when a refresh fails and older lists are there, those are used, with a warning. Runs by
# several builds at once take turns on a lock.
set -euo pipefail

usage() { echo "usage: $0 [--version] NAME" >&2; exit 2; }
want_version=0
[ "${1:-}" = "--version" ] && { want_version=1; shift; }
[ $# -eq 1 ] || usage
name=$1
[[ $name =~ ^[a-z0-9][a-z0-9.+-]+$ ]] || { echo "debian-source: '$name' is no source package name" >&2; exit 2; }
for tool in apt-get dpkg-source flock; do
  command -v "$tool" >/dev/null || { echo "debian-source: $tool is missing (apt-get install dpkg-dev util-linux)" >&2; exit 1; }
done

root=${XDG_CACHE_HOME:-$HOME/.cache}/brisolet/debian-source
private=$root/apt
mkdir -p "$private/sources.list.d" "$private/lists/partial" "$private/cache/archives/partial"
exec 9>"$root/lock"
flock 9

cat > "$private/sources.list.d/debian-src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$private/sources.list.d"
  -o Dir::State::Lists="$private/lists" -o Dir::Cache="$private/cache"
  -o APT::Sandbox::User="$(id -un)")

lists_ready() { compgen -G "$private/lists/*_Sources*" >/dev/null; }
max_age=${BRISOLET_APT_MAX_AGE:-1440}
if ! lists_ready || [ -n "$(find "$private/lists" -maxdepth 1 -name '*_Sources*' -mmin +"$max_age" -print -quit)" ]; then
  echo "debian-source: refreshing the source lists" >&2
  if ! "${apt[@]}" update >&2; then
    lists_ready || { echo "debian-source: apt could not fetch the source lists" >&2; exit 1; }
    echo "debian-source: warning: the refresh failed; using the lists from before" >&2
  fi
  touch "$private/lists"/*_Sources* 2>/dev/null || true
fi

# What apt would fetch: the .dsc's name carries the version without its epoch.
uris=$("${apt[@]}" source --print-uris "$name" 2>"$private/error") || {
  cat "$private/error" >&2
  echo "debian-source: apt found no source package '$name' in bookworm/main" >&2; exit 1; }
dsc=$(grep -oE "'[^']+\.dsc' ${name//+/\\+}_[^ ]+\.dsc" <<<"$uris" | awk '{print $2}' | head -n 1)
[ -n "$dsc" ] || { echo "debian-source: apt named no .dsc for '$name'" >&2; exit 1; }
version=${dsc#"${name}_"}
version=${version%.dsc}
if [ "$want_version" -eq 1 ]; then
  echo "$version"
  exit 0
fi

dest=$root/${name}_$version
if [ ! -d "$dest" ]; then
  # Fetched and unpacked beside the destination and renamed at the end, so an interrupted run leaves
  # nothing that a later one takes for a finished source folder.
  work=$root/.${name}_$version.tmp
  rm -rf "$work"
  mkdir -p "$work"
  echo "debian-source: fetching $name $version" >&2
  (cd "$work" && "${apt[@]}" source --download-only "$name" >&2)
  [ -f "$work/$dsc" ] || { echo "debian-source: apt fetched no $dsc" >&2; exit 1; }
  # apt has checked every file against the signed lists; dpkg-source's warning that it cannot check
  # the .dsc's own signature (Debian's maintainer keyring is not installed) is expected.
  echo "debian-source: unpacking $dsc" >&2
  dpkg-source --no-copy -x "$work/$dsc" "$work/src" >&2
  mv "$work/src" "$dest"
  rm -rf "$work"
fi
echo "$dest"
