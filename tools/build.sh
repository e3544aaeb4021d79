#!/usr/bin/env bash
# tools/build.sh BUILD_DIR [cmake options...]: configures (once) and builds the project.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: tools/build.sh BUILD_DIR [cmake options]}
shift
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
