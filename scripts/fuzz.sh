#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs them, each for N minutes (default 2), on a virtual display with null audio.
# usage: scripts/fuzz.sh [TARGET] [--minutes N] [--runs N]
#   TARGET: script, slot, config, commandfile, global, package, layout, image, font, sound (all when none)
# New inputs go to build-fuzz/corpus/<target>/ (the committed corpus in fuzz/corpus/<target>/ is read
# only); a finding is written as build-fuzz/findings/<target>/crash-*, leak-*, timeout-* or oom-*. Copy
# each finding into fuzz/corpus/<target>/ once it is fixed, so the normal test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=2
runs=-1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    -h|--help) sed -n 2,9p "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do
    t=$(basename "$f" .cpp)
    targets+=("${t#fuzz_}")
  done
fi
for cc in clang-14 clang++-14; do
  command -v "$cc" >/dev/null || { echo "fuzz.sh: $cc is missing (apt-get install clang-14 libclang-rt-14-dev)" >&2; exit 1; }
done
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DQUILLANE_FUZZ=ON -DQUILLANE_WERROR=OFF -DQUILLANE_BUILD_TESTS=OFF \
  -DQUILLANE_BUILD_BENCH=OFF ${QUILLANE_FUZZ_CMAKE_ARGS:-} >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ALSOFT_DRIVERS=null QUILLANE_MSGBOX=stderr

# Leaks are checked after each input; not at exit, where the OpenGL driver's own allocations would be reported.
export ASAN_OPTIONS=detect_leaks=1:leak_check_at_exit=0:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/findings/$t"
  echo "== fuzz_$t: ${minutes} min"
  # -timeout: one input running longer than 1 s is a hang; -rss_limit_mb: a memory blow-up.
  if ! xvfb-run -a -s "-screen 0 1280x720x24 -noreset" "build-fuzz/bin/fuzz_$t" \
      "$PWD/build-fuzz/corpus/$t" "$PWD/fuzz/corpus/$t" -max_total_time=$((minutes * 60)) -runs="$runs" \
      -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=65536 -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$PWD/build-fuzz/findings/$t/" 2>"build-fuzz/fuzz_$t.log"; then
    status=1
    echo "fuzz_$t: FINDING, see build-fuzz/fuzz_$t.log and build-fuzz/findings/$t/" >&2
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build-fuzz/fuzz_$t.log" || true
done
exit $status
