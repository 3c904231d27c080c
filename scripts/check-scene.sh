#!/usr/bin/env bash
# Fails when the scene's entity indexes are named outside the scene's own files: every reader and writer goes
# through the Scene's interface, so the indexes cannot drift apart. Text in string literals (log lines) is
# not code and is ignored.
set -euo pipefail
cd "$(dirname "$0")/.."
INDEXES='entityLayers|entityLines|m_nameReferences|inputEntities'
OWN='^engine/src/services/Scene\.(h|cpp)$'
status=0
while IFS= read -r file; do
    [[ "$file" =~ $OWN ]] && continue
    hits=$(sed -E 's/"([^"\\]|\\.)*"/""/g' "$file" | grep -nwE "$INDEXES" || true)
    if [ -n "$hits" ]; then
        while IFS= read -r hit; do
            echo "$file:${hit%%:*}: names a scene index outside the scene (use the Scene's interface)"
        done <<<"$hits"
        status=1
    fi
done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort)
[ "$status" -eq 0 ] && echo "scene: its indexes are named only inside the scene"
exit "$status"
