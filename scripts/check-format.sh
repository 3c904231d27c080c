#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format (the repository's .clang-format) makes of it.
# Works on a copy, so the working tree is never rewritten.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r file; do
    if ! clang-format --style=file "$file" | cmp -s - "$file"; then
        echo "$file: not formatted (run: clang-format -i $file)"
        status=1
    fi
done < <(git ls-files '*.cpp' '*.h')
[ "$status" -eq 0 ] && echo "format: every source is formatted"
exit "$status"
