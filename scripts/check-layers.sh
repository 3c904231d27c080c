#!/usr/bin/env bash
# Fails when an engine source includes a header of a higher layer. The order, bottom to top, is the one
# docs/architecture.md explains; a layer may include itself and anything below it.
set -euo pipefail
cd "$(dirname "$0")/.."
LAYERS=(platform support resources movie speech services entities script commands play host)
rank() {
    local i
    for i in "${!LAYERS[@]}"; do
        [ "${LAYERS[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}
status=0
while IFS= read -r file; do
    own=${file#engine/src/}
    own=${own%%/*}
    ownRank=$(rank "$own")
    if [ "$ownRank" -lt 0 ]; then
        echo "$file: folder '$own' has no place in the layer order (add it to scripts/check-layers.sh and docs/architecture.md)"
        status=1
        continue
    fi
    while IFS=: read -r line target; do
        layer=${target%%/*}
        targetRank=$(rank "$layer")
        [ "$targetRank" -lt 0 ] && continue # not an engine folder (quillane/ public headers, libraries)
        if [ "$targetRank" -gt "$ownRank" ]; then
            echo "$file:$line: $own/ includes $target from the higher layer $layer/"
            status=1
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed -E 's/^([0-9]+):.*"([^"]+)".*/\1:\2/')
done < <(find engine/src -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
[ "$status" -eq 0 ] && echo "layers: no include runs upwards"
# Below the host, code is handed its game: no registry, no current game, no file-scope game state.
python3 scripts/check-game.py || status=1
exit "$status"
