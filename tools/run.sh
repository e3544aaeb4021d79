#!/usr/bin/env bash
# tools/run.sh [brisolet arguments]: installs what building and running need, if any of it is missing
# (tools/setup.sh --run: no test framework, no test tools), builds the program alone into a build
# folder of its own (build-run: no tests, no benchmarks), and runs it (the designer without
# arguments, the saver with /s).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BRISOLET_RUN_BUILD:-$top/build-run}
"$top/tools/setup.sh" --run
"$top/tools/build.sh" "$build" -DBUILD_TESTING=OFF -DBRISOLET_BENCH=OFF
if [ ! -x "$build/app/brisolet" ]; then
  echo "run: the build has no brisolet executable yet" >&2
  exit 1
fi
exec "$build/app/brisolet" "$@"
