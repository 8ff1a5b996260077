#!/usr/bin/env bash
# A real Linux host renders Kolvane: Ardour 7, headless (ardour7-lua with its dummy audio
# backend), builds a session with one MIDI track whose instrument is the plug-in, plays the
# notes of tests/hosts/kolvane-vestige.mmp into it (a chord, then a melody), and ardour7-export
# renders the master to WAV. The export must match our own render of the same notes in level and in the
# melody's pitches.
# Usage: scripts/ardour-render-check.sh [--type LXVST|LV2|VST3] PLUGIN Kolvane.so kolvane-render
#   PLUGIN is the module file for LXVST (the default), the bundle folder for LV2 and VST3; Kolvane.so
#   and kolvane-render make the reference render.
# Environment: KOLVANE_ARDOUR_DIR (scratch folder, default build-hosts/ardour-<type>).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
type=LXVST
if [ "${1:-}" = --type ]; then
    type=$2
    shift 2
fi
plugin=$(realpath "$1")
module=$(realpath "$2")
renderer=$(realpath "$3")
work=${KOLVANE_ARDOUR_DIR:-$root/build-hosts/ardour-${type,,}}
project=$root/tests/hosts/kolvane-vestige.mmp
audio="python3 $root/tests/hosts/host_audio.py"
rate=44100

log() { echo "ardour check ($type): $*"; }

rm -rf "$work"
mkdir -p "$work/home" "$work/config/ardour7/scripts" "$work/cache"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
case $type in
LXVST)
    # Ardour reads VST plug-ins from its scanner's cache; scan just this one into it.
    export LXVST_PATH=$(dirname "$plugin")
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f "$plugin" \
        >"$work/scan.log" 2>&1 || true
    id=${KOLVANE_ARDOUR_PLUGIN_NAME:-Kolvane}
    ;;
VST3)
    # As for VST: the scanner indexes the bundle into the cache Ardour reads.
    export VST3_PATH=$(dirname "$plugin")
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$plugin" \
        >"$work/scan.log" 2>&1 || true
    id=Kolvane
    ;;
LV2)
    export LV2_PATH=$(dirname "$plugin")
    id=$(sed -n 's/^<\([^>]*\)>.*$/\1/p' "$plugin/manifest.ttl" | head -n 1)
    ;;
*)
    log "unknown plug-in type $type"
    exit 2
    ;;
esac

# The generator script carries the project's notes; Ardour finds it in the user's scripts.
$audio lua-events "$project" $rate "$work/events.lua"
sed -e "/@EVENTS@/r $work/events.lua" -e '/@EVENTS@/d' "$root/tests/hosts/ardour-notes.lua" \
    >"$work/config/ardour7/scripts/kolvane_test_notes.lua"

status=0
session=$work/session
KOLVANE_SESSION_DIR=$session KOLVANE_SESSION_NAME=kolvane KOLVANE_RATE=$rate \
    KOLVANE_SECONDS=3 KOLVANE_PLUGIN_TYPE=$type KOLVANE_PLUGIN=$id \
    timeout 300 ardour7-lua "$root/tests/hosts/ardour-render.lua" >"$work/ardour.log" 2>&1 ||
    status=$?
grep '^ardour-render:' "$work/ardour.log" || true
# The session's one range marker becomes its session range, which ardour7-export renders.
sed -i 's/name="range1" \(.*\)flags="IsRangeMarker"/name="session" \1flags="IsSessionRange"/' \
    "$session/kolvane.ardour"
export=$work/render.wav
# Ardour 7.3's exporter sometimes aborts on a double free in its own export-channel teardown
# (PortExportChannel, on its main thread; amsynth meets it too), more often on a loaded
# machine. Such an abort (SIGABRT, status 134) is tried again; any other failure is not.
attempt=1
while [ $status -eq 0 ]; do
    timeout 300 ardour7-export -o "$export" "$session" kolvane >"$work/export.log" 2>&1 ||
        status=$?
    [ $status -eq 134 ] && [ $attempt -lt 4 ] || break
    log "Ardour's exporter aborted (attempt $attempt); exporting again"
    attempt=$((attempt + 1))
    status=0
done
if [ $status -ne 0 ] || [ ! -s "$export" ]; then
    log "Ardour did not render (status $status, logs $work/ardour.log and export.log)"
    cat "$work/ardour.log" "$work/export.log" 2>/dev/null |
        grep -vE '^\[WARNING\]|^\[ERROR\]: Ignored format' | tail -n 20
    exit 1
fi

$audio midi "$project" "$work/notes.mid"
"$renderer" --midi "$work/notes.mid" --format pcm24 --program 0 "$module" "$work/ours.wav" \
    >/dev/null
$audio compare "$work/ours.wav" "$export" --name Ardour \
    --pitch-at 1.1 --pitch-at 1.35 --pitch-at 1.6 --pitch-at 1.85 || status=1
if [ $status -eq 0 ]; then log "Ardour renders Kolvane ($plugin)"; else log "FAILED"; fi
exit $status
