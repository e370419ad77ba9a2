#!/usr/bin/env bash
# Makes the PSD fixtures written by another program (ImageMagick) together with the PNG images
# they were made from, so tests can compare what the reader decodes with what went in.
# Needs ImageMagick's convert (scripts/bootstrap installs it).
set -euo pipefail
cd "$(dirname "$0")/../.."
png=tests/fixtures/png
psd=tests/fixtures/psd
convert -size 7x5 gradient:'#ff0000-#0000ff' -depth 8 PNG24:"$png/foreign-opaque.png"
convert -size 7x5 gradient:'#00ff80-#ffff00' -alpha set -channel A -fx 'i/(w-1)' +channel -depth 8 \
  PNG32:"$png/foreign-alpha.png"
# The first image becomes the composite, the others the layers, bottom first.
convert "$png/foreign-opaque.png" "$png/foreign-opaque.png" "$png/foreign-alpha.png" -compress RLE \
  "$psd/foreign-layers-rle.psd"
convert "$png/foreign-opaque.png" "$png/foreign-opaque.png" "$png/foreign-alpha.png" -compress Zip \
  "$psd/foreign-layers-zip.psd"
echo "wrote $png/foreign-*.png and $psd/foreign-layers-*.psd"
