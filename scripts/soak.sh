#!/usr/bin/env bash
# Soak: the demo game plays itself (qlplay --autoplay) in the sanitizer build for N minutes (default 10),
# looping from its last line back to the title, with the resident memory of the playing process sampled
# every second and reported once a minute (the minute's lowest and highest sample). Fails when the lowest
# sample of a later minute lies more than 5 MB above the second minute's (the first is start-up), when the
# play reports an error, or
# when the sanitizers report anything (leaks at exit included).
# usage: scripts/soak.sh [--minutes N]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=10
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=$2; shift 2 ;;
    -h|--help) sed -n 2,6p "$0"; exit 0 ;;
    *) echo "soak.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
root="$PWD"
[ -x build-sanitize/bin/qlplay ] || scripts/build.sh --sanitize
game="$root/build-sanitize/soak-game"
rm -rf "$game"
examples/demo/prepare.sh "$game" >/dev/null
# The demo ends on a wait after its last line; the soak's copy goes back to the title from there.
printf '\njump start.txt title\n' >>"$game/Scripts/start.txt"

export ALSOFT_DRIVERS=null QUILLANE_MSGBOX=stderr
# A small quarantine, and freed pages given back to the system each second: ASan's default quarantine holds
# 256 MB of freed memory and its allocator keeps every page it ever used, which would look like growth.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=4:allocator_release_to_os_interval_ms=1000:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks found at exit end the play with status 23, anything else the sanitizers report with 1.
export LSAN_OPTIONS=exitcode=23
log="$root/build-sanitize/soak.log"
samples="$root/build-sanitize/soak-rss.txt"
: >"$samples"
cd "$game"
set +e
xvfb-run -a -s "-screen 0 1280x720x24 -noreset" bash -c '
  "$0" --autoplay --max-seconds "$1" >"$2" 2>&1 &
  pid=$!
  SECONDS=0
  for ((m = 1; m <= $3; m++)); do
    low=0 high=0
    # Minutes follow the wall clock: on a busy machine sixty one-second sleeps take longer than a minute.
    while ((SECONDS < m * 60)); do
      sleep 1
      rss=$(awk "/^VmRSS:/ {print \$2}" "/proc/$pid/status" 2>/dev/null) || break 2
      [ -n "$rss" ] || break 2
      if [ "$low" -eq 0 ] || [ "$rss" -lt "$low" ]; then low=$rss; fi
      if [ "$rss" -gt "$high" ]; then high=$rss; fi
    done
    echo "$m $low $high" | tee -a "$4"
  done
  wait "$pid"
' "$root/build-sanitize/bin/qlplay" $((minutes * 60 + 20)) "$log" "$minutes" "$samples"
status=$?
set -e
echo "minute, lowest and highest RSS (kB) in $samples; the play's output in $log"
fail=0
# Leaks whose every frame lies in a library unloaded before the check (the OpenGL driver's own allocations:
# "<unknown module>") are not the engine's; any leak with a known frame is.
ownLeaks=$(awk '/^(Direct|Indirect) leak/ {if (own) n++; own = 0; inLeak = 1; next}
  inLeak && /^ *#[1-9][0-9]* / && !/unknown module/ {own = 1}
  /^$/ {if (inLeak && own) n++; inLeak = 0; own = 0}
  END {if (inLeak && own) n++; print n + 0}' "$log")
if [ "$status" -eq 23 ] && [ "$ownLeaks" -eq 0 ]; then
  echo "soak: at exit only allocations of unloaded libraries (the OpenGL driver) were left: not the engine's"
  status=0
fi
if [ "$status" -ne 0 ]; then
  echo "soak: qlplay exited with $status (an error during play, $ownLeaks leak(s) of the engine, or another sanitizer report): see $log" >&2
  fail=1
fi
if grep -qE "ERROR: AddressSanitizer|runtime error:" "$log"; then
  echo "soak: sanitizer report in $log" >&2
  fail=1
fi
count=$(wc -l <"$samples")
if [ "$count" -lt "$minutes" ]; then
  echo "soak: the play stopped after $count of $minutes minutes: see $log" >&2
  fail=1
fi
# Growth is judged on each minute's lowest sample: within one pass of the demo the memory in use rises and
# falls by tens of MB (a movie's pictures, music buffers, and freed memory the sanitizer keeps aside for a
# while), so a single sample says more about where the play stood than about what it keeps. Memory the
# engine kept would lift the low points minute after minute.
if [ "$count" -ge 3 ]; then
  read -r first max < <(awk 'NR == 2 {f = $2; m = $2} NR > 2 && $2 > m {m = $2} END {print f, m}' "$samples")
  growth=$((max - first))
  echo "soak: lowest resident memory in minute 2: ${first} kB, highest low point later: ${max} kB (growth ${growth} kB)"
  if [ "$growth" -gt 5120 ]; then
    echo "soak: memory grew by more than 5 MB after the first minute" >&2
    fail=1
  fi
fi
exit $fail
