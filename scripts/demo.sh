#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo game. Without a display it plays the demo by itself
# on a virtual display and names the screenshots it wrote (build/demo-shots).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
root="$PWD"
game="$root/build/demo-game"
examples/demo/prepare.sh "$game" # the game plus the DejaVu font copied from fonts-dejavu-core
cd "$game"
if [ -n "${DISPLAY:-}" ]; then
  exec "$root/build/bin/qlplay"
else
  echo "No display: the demo plays itself on a virtual display."
  rm -rf "$root/build/demo-shots"
  exec xvfb-run -a -s "-screen 0 1280x720x24" "$root/build/bin/qlplay" --autoplay --shots "$root/build/demo-shots" \
    --max-seconds 300
fi
