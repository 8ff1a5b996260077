#!/usr/bin/env bash
# Runs a real host's plug-in scanner on the built module and checks its verdict: Ardour's for
# the VST module, Qtractor's for the CLAP module.
# Usage: scripts/host-scan.sh path/to/Kolvane.so [expect-editor 0|1]
#        scripts/host-scan.sh --clap path/to/Kolvane.clap
set -euo pipefail

# Qtractor prints one line per plug-in: CLAP|name|audio in:out|MIDI in:out|params|flags|path|...
clap_scan() {
    local module line
    module=$(realpath "$1")
    line=$(echo "CLAP:$module" | QT_QPA_PLATFORM=offscreen \
        /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan 2>/dev/null | grep '^CLAP|' || true)
    IFS='|' read -r _ name audio midi _ flags _ <<<"$line"
    if [ "${name:-}" = Kolvane ] && [ "${audio:-}" = 0:2 ] && [ "${midi%%:*}" = 1 ] &&
        [[ ${flags:-} == *GUI* ]]; then
        echo "host scan: Qtractor lists Kolvane with 0 inputs, 2 outputs, MIDI in ($module)"
        return 0
    fi
    echo "host scan: Qtractor's line for $module is not Kolvane's: '$line'"
    return 1
}

if [ "${1:-}" = --clap ]; then
    clap_scan "$2"
    exit $?
fi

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
