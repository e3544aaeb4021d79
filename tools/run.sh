#!/usr/bin/env bash
# tools/run.sh [brisolet arguments]: installs what is missing, builds, and runs the program
# (the designer without arguments, the saver with /s).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh" "$top/build" -DBRISOLET_BENCH=OFF
if [ ! -x "$top/build/app/brisolet" ]; then
  echo "run: the build has no brisolet executable yet" >&2
  exit 1
fi
exec "$top/build/app/brisolet" "$@"
