#!/usr/bin/env bash
# Makes a playable copy of the demo game in DEST: the game folder plus the free DejaVu Sans font from
# Debian's fonts-dejavu-core package (fonts are not kept in the repository).
# usage: examples/demo/prepare.sh DEST
set -euo pipefail
dest=${1:?usage: prepare.sh DEST}
here="$(cd "$(dirname "$0")" && pwd)"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
if [ ! -f "$font" ]; then
  echo "prepare.sh: $font is missing (apt-get install fonts-dejavu-core)" >&2
  exit 1
fi
mkdir -p "$dest"
cp -r "$here/Config" "$here/Scripts" "$here/Images" "$here/BGM" "$here/SFX" "$dest/"
mkdir -p "$dest/Fonts" "$dest/SaveData"
cp "$font" "$dest/Fonts/"
