#!/usr/bin/env bash
# tools/install/icons/make-png.sh: renders brisolet.svg into the 48 and 256 px PNG icons beside it
# (rsvg-convert, package librsvg2-bin). Run it after changing the drawing; the package test compares
# the PNGs with the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 256; do
  rsvg-convert -w "$size" -h "$size" brisolet.svg -o "brisolet-$size.png"
done
