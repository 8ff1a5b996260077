#!/usr/bin/env bash
# Runs a real host's plug-in scanner on the built module and checks its verdict.
# Usage: scripts/host-scan.sh path/to/Kolvane.so [expect-editor 0|1]
set -euo pipefail
module=$(realpath "$1")
editor=${2:-1}
scanner=/usr/lib/ardour7/ardour-vst-scanner
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT

XDG_CACHE_HOME=$cache LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$module" >/dev/null 2>&1 || true
record=$(cat "$cache"/ardour7/vst/*.v2i 2>/dev/null || true)
status=0
for field in 'name="Kolvane"' 'category="Instrument"' 'n_inputs="0"' 'n_outputs="2"' \
    'is_instrument="1"' 'can_process_replace="1"' "has_editor=\"$editor\""; do
    if ! grep -q "$field" <<<"$record"; then
        echo "host scan: missing $field"
        status=1
    fi
done
if [ $status -eq 0 ]; then echo "host scan: the host accepts Kolvane ($module)"; else echo "$record"; fi
exit $status
