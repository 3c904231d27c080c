#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo game (on a virtual display when there is none).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
game="$PWD/examples/demo"
cd "$game"
if [ -n "${DISPLAY:-}" ]; then
  exec "$OLDPWD/build/bin/qlplay"
else
  echo "No display: running the demo on a virtual display."
  exec xvfb-run -a -s "-screen 0 1280x720x24" "$OLDPWD/build/bin/qlplay"
fi
