#!/usr/bin/env bash
# Each layer includes only from itself and the layers below it:
#   model <- console <- dialogue <- terminal <- programs
# (terminal/ sits beside dialogue/: neither includes the other; the programs put them
# together). antenna/ (the cut list; it reads the editions' number patterns) and cli/ (the
# kalm command) sit above dialogue/, beside terminal/; plot/ (the pictures) sits between
# them. An include upwards or sideways fails this check.
set -euo pipefail
root=${1:?usage: check_layers.sh SOURCE_DIR}
cd "$root"

declare -A allowed=(
    [model]="model kalm"
    [console]="console model"
    [dialogue]="dialogue console model"
    [terminal]="terminal console model"
    [antenna]="antenna dialogue console model kalm"
    [cli]="cli plot antenna console model kalm"
    [plot]="plot antenna dialogue console model kalm"
)

status=0
for layer in "${!allowed[@]}"; do
    [ -d "$layer" ] || continue
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$rest")
        if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
            echo "$file:$line: error: $layer/ includes from $target/, which is not below it" >&2
            status=1
        fi
    done < <(grep -rnE '^#include "[^/"]+/' "$layer" --include='*.h' --include='*.hpp' \
                 --include='*.cpp' || true)
done
# The public headers stand alone: they include nothing of the project but each other.
if [ -d include/kalm ]; then
    while IFS= read -r hit; do
        echo "$hit: error: a public header includes a private one" >&2
        status=1
    done < <(grep -rnE '^#include "' include/kalm | grep -vE '#include "kalm/' || true)
fi
[ $status -eq 0 ] && echo "layers: every include goes downwards"
exit $status
