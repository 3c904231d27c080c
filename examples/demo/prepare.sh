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
mkdir -p "$dest/Fonts" "$dest/SaveData" "$dest/Movies"
# The dusk movie (2 s, the park's light fading to night, with a low tone) is made here rather than kept in
# the repository.
if [ ! -f "$dest/Movies/dusk.ogv" ]; then
  ffmpeg -v error -y -f lavfi -i "color=c=0xF0A040:s=400x300:d=2:r=25,fade=t=out:st=0:d=2:color=0x101848" \
    -f lavfi -i "sine=frequency=220:duration=2,volume=0.3" -c:v libtheora -q:v 6 -c:a libvorbis \
    "$dest/Movies/dusk.ogv"
fi
cp "$font" "$dest/Fonts/"
