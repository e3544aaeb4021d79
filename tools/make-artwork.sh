#!/usr/bin/env bash
# Draws the program's own pictures into forms/ with ImageMagick: the three preview banners and the
# preview background, the Effects page logo and the alert sign. All are 8-bit palette bitmaps.
# The results are committed; run this only to redraw them.
set -euo pipefail
out=$(cd "$(dirname "$0")/../forms" && pwd)
sans=DejaVu-Sans
bold=DejaVu-Sans-Bold
bmp8() { convert "$@" -type Palette -colors 256 -compress None "BMP3:$last"; }

# First banner, 305 x 99: the maker's mark.
last=$out/QuorvelLogo.bmp
bmp8 -size 305x99 gradient:'#1b3a6b-#3f7cc4' \
  -fill '#f2c230' -stroke '#7a5a00' -strokewidth 2 -draw 'polygon 14,80 48,14 82,80' \
  -fill '#1b3a6b' -stroke none -draw 'circle 48,58 48,70' \
  -font "$bold" -pointsize 40 -fill white -annotate +98+58 'Quorvel' \
  -font "$sans" -pointsize 14 -fill '#dbe7f7' -annotate +100+82 'screen savers for everyone'

# Second banner, 400 x 50: the program's name.
last=$out/Text1.bmp
bmp8 -size 400x50 xc:'#202020' \
  -font "$bold" -pointsize 21 -fill '#f0f0f0' -gravity center -annotate +0+0 'Brisolet ScreenSaver Designer'

# Third banner, 500 x 50: what it does.
last=$out/ScrLogo.bmp
bmp8 -size 500x50 xc:black \
  -font "$sans" -pointsize 18 -fill '#7fd4ff' -gravity center \
  -annotate +0+0 'Your video or picture, moving on a black screen'

# The preview's background picture, 200 x 150 (sized to the window and never shown).
last=$out/BgPreview.bmp
bmp8 -size 200x150 gradient:'#004c4c-#00b4b4'

# The Effects page logo, 38 x 44: a small film frame with a "B".
last=$out/QuorvelVlogo.bmp
bmp8 -size 38x44 xc:'#c0c0c0' \
  -fill '#1b3a6b' -draw 'rectangle 2,2 35,41' \
  -fill white -draw 'rectangle 4,5 7,8' -draw 'rectangle 4,14 7,17' -draw 'rectangle 4,23 7,26' \
  -draw 'rectangle 4,32 7,35' -draw 'rectangle 30,5 33,8' -draw 'rectangle 30,14 33,17' \
  -draw 'rectangle 30,23 33,26' -draw 'rectangle 30,32 33,35' \
  -font "$bold" -pointsize 24 -fill '#f2c230' -gravity center -annotate +0+1 'B'

# The alert's sign, 50 x 48: a red warning triangle with a black exclamation mark on grey.
last=$out/AllertSign.bmp
bmp8 -size 50x48 xc:'#c0c0c0' \
  -fill '#d01010' -stroke '#600000' -strokewidth 1 -draw 'polygon 25,3 47,44 3,44' \
  -fill black -stroke none -draw 'rectangle 23,15 27,32' -draw 'rectangle 23,36 27,40'
