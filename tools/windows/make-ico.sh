#!/usr/bin/env bash
# tools/windows/make-ico.sh: makes brisolet.ico beside it, the icon of brisolet.exe and brisolet.scr,
# from the drawing the Linux icons come from (tools/install/icons/brisolet.svg): 16, 32, 48 and
# 256 pixels, each stored as PNG, which Windows reads in an icon since Vista. Run it after changing
# the drawing (rsvg-convert, package librsvg2-bin).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(16 32 48 256)
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" "$here/../install/icons/brisolet.svg" -o "$work/$size.png"
done
python3 - "$here/brisolet.ico" "${sizes[@]/#/$work/}" <<'PY'
import struct, sys
out, files = sys.argv[1], [f + ".png" for f in sys.argv[2:]]
images = [open(f, "rb").read() for f in files]
sizes = [int(f.rsplit("/", 1)[1][:-4]) for f in files]
# ICONDIR, then one ICONDIRENTRY per image (0 stands for 256), then the PNGs.
data = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for size, image in zip(sizes, images):
    side = 0 if size >= 256 else size
    data += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
    offset += len(image)
open(out, "wb").write(data + b"".join(images))
PY
