#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual display, without a sound device as
# many players and CI machines are (tests that must hear sound turn on OpenAL Soft's wave output themselves,
# and the demo test plays through the null device).
# With --sanitize the same tests run in an AddressSanitizer + UBSan build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh "$@"
dir=build
[ "${1:-}" = "--sanitize" ] && dir=build-sanitize
export ALSOFT_DRIVERS=nodevice QUILLANE_MSGBOX=stderr
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$dir"
# -noreset: Xvfb otherwise resets whenever its last client leaves and refuses connections meanwhile;
# SFML ends a test process whose connection is refused.
xvfb-run -a -s "-screen 0 1280x720x24 -noreset" ctest --output-on-failure -j "$(nproc)"
