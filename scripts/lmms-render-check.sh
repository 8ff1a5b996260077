#!/usr/bin/env bash
# A real Windows host renders Kolvane: LMMS's VeSTige instrument loads the 32-bit Kolvane.dll
# through wine and renders tests/hosts/kolvane-vestige.mmp (a chord, then a melody) headless,
# once on program 0 and once on program 6. Each render must match our own render of the same
# notes in level (and, on program 0's plain tone, in pitch), program 6 must sound different
# from program 0, and LMMS must log no crash.
# Usage: scripts/lmms-render-check.sh Kolvane.dll Kolvane.so kolvane-render
# Environment: KOLVANE_HOSTS_DIR (scratch folder for HOME, the wine prefix and the renders,
# default build-hosts/lmms in the repository).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dll=$(realpath "$1")
module=$(realpath "$2")
renderer=$(realpath "$3")
work=${KOLVANE_HOSTS_DIR:-$root/build-hosts/lmms}
project=$root/tests/hosts/kolvane-vestige.mmp
audio="python3 $root/tests/hosts/host_audio.py"
# The melody's four notes, well inside each: their pitches are compared.
melody=(--pitch-at 1.1 --pitch-at 1.35 --pitch-at 1.6 --pitch-at 1.85)

log() { echo "lmms check: $*"; }

mkdir -p "$work/home"
export HOME=$work/home WINEPREFIX=$work/wine-prefix WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.kolvane-ready" ]; then
    # A crash must end the plug-in's process, not wait for a dialog nobody can click.
    wineboot -i
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
    wineserver -w
    touch "$WINEPREFIX/.kolvane-ready"
fi

# Renders the project on `program` with LMMS into lmms-<program>.wav; fails on a crash.
lmms_render() {
    local program=$1 out=$work/lmms-$1.wav
    sed -e "s|@MODULE@|$dll|" -e "s|@PROGRAM@|$program|" "$project" >"$work/project-$program.mmp"
    rm -f "$out"
    local rc=0
    timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" sh -c \
        'lmms --allowroot render "$1" -f wav -o "$2"; rc=$?; wineserver -k; exit $rc' \
        lmms "$work/project-$program.mmp" "$out" >"$work/lmms-$program.log" 2>&1 || rc=$?
    if [ $rc -ne 0 ] || [ ! -s "$out" ]; then
        log "LMMS failed on program $program (status $rc, log $work/lmms-$program.log)"
        tail -n 20 "$work/lmms-$program.log"
        return 1
    fi
    if grep -qiE 'crash|unhandled|page fault|segmentation|exception|could not|failed to load' \
        "$work/lmms-$program.log"; then
        log "LMMS logged a failure on program $program:"
        grep -iE 'crash|unhandled|page fault|segmentation|exception|could not|failed to load' \
            "$work/lmms-$program.log"
        return 1
    fi
    if ! grep -q 'unique ID: KvQr' "$work/lmms-$program.log"; then
        log "LMMS did not load Kolvane on program $program (log $work/lmms-$program.log)"
        return 1
    fi
}

# Our own render of the project's notes on `program`, through the Linux module.
our_render() {
    "$renderer" --midi "$work/notes.mid" --format pcm24 --program "$1" "$module" \
        "$work/ours-$1.wav" >/dev/null
}

$audio midi "$project" "$work/notes.mid"
status=0
lmms_render 0 && lmms_render 6 || status=1
our_render 0
our_render 6
if [ $status -eq 0 ]; then
    log "program 0"
    $audio compare "$work/ours-0.wav" "$work/lmms-0.wav" --name LMMS "${melody[@]}" || status=1
    log "program 6"
    $audio compare "$work/ours-6.wav" "$work/lmms-6.wav" --name LMMS || status=1
    $audio differs "$work/lmms-0.wav" "$work/lmms-6.wav" || status=1
fi
if [ $status -eq 0 ]; then log "LMMS renders Kolvane ($dll)"; else log "FAILED"; fi
exit $status
