#!/usr/bin/env bash
# The README's one command: builds the Linux plug-ins (VST 2.4, LV2, VST 3 and CLAP) and the
# Windows plug-ins (32-bit and 64-bit: VST 2.4, VST 3 and CLAP), installs Kolvane.so into ~/.vst/,
# Kolvane.lv2 into ~/.lv2/, Kolvane.vst3 (with its Linux and both Windows binaries) into
# ~/.vst3/ and Kolvane.clap into ~/.clap/, renders
# every factory program through the installed plug-in to out/demo/ and draws the editor to
# out/editor.png. Installs missing packages first.
# Environment: KOLVANE_BUILD (Linux build folder, default build), JOBS (default nproc).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${KOLVANE_BUILD:-build}
jobs=${JOBS:-$(nproc)}
factory_programs=24
vst_dir=$HOME/.vst
module=$vst_dir/Kolvane.so
lv2_dir=$HOME/.lv2
bundle=$lv2_dir/Kolvane.lv2
vst3_dir=$HOME/.vst3
vst3_bundle=$vst3_dir/Kolvane.vst3
clap_dir=$HOME/.clap
clap_module=$clap_dir/Kolvane.clap
renderer=$build/tools/kolvane-render/kolvane-render
snapshot=$build/tools/kolvane-render/snapshot/kolvane-snapshot

step() { printf '\n=== %s ===\n' "$*"; }

# "Quarvell | Quarva Bass" -> "quarvell-quarva-bass"
file_safe() {
    tr '[:upper:]' '[:lower:]' <<<"$1" | sed -E 's/[^a-z0-9]+/-/g; s/^-+//; s/-+$//'
}

build_linux() {
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j"$jobs" --target Kolvane kolvane_lv2 kolvane_vst3 KolvaneClap \
        kolvane-render kolvane-snapshot
}

build_windows() {
    sh scripts/windows-build.sh win32
    sh scripts/windows-build.sh win64
}

install_module() {
    mkdir -p "$vst_dir"
    install -m 644 "$build/vst/Kolvane.so" "$module"
    echo "Installed $module"
    # The whole bundle is replaced, so no file of an older build stays beside the new ones.
    rm -rf "$bundle"
    mkdir -p "$bundle"
    install -m 644 "$build"/lv2-bundles/Kolvane.lv2/* "$bundle/"
    echo "Installed $bundle"
    # One VST 3 bundle for every platform: each build puts its binary in its own folder.
    rm -rf "$vst3_bundle"
    mkdir -p "$vst3_dir"
    cp -r "$build/vst3-bundles/Kolvane.vst3" "$vst3_dir/"
    for windows in build-win64 build-win32; do
        cp -r "$windows"/vst3-bundles/Kolvane.vst3/Contents/* "$vst3_bundle/Contents/"
    done
    echo "Installed $vst3_bundle"
    mkdir -p "$clap_dir"
    install -m 644 "$build/clap/Kolvane.clap" "$clap_module"
    echo "Installed $clap_module"
}

render_factory_programs() {
    rm -rf out/demo
    mkdir -p out/demo
    local listing index name
    listing=$("$renderer" --list-programs "$module")
    while IFS=$'\t' read -r index name; do
        # Several voices of a bright program sum past full scale; -6 dB keeps the files clean.
        # Each sound is rendered to its end: until it stays below -90 dBFS, at most a minute.
        "$renderer" --program "$index" --phrase demo --gain -6 --end-below -90 --tail 60 "$module" \
            "out/demo/$(printf '%02d' "$index")-$(file_safe "$name").wav"
    done < <(sed -n "1,${factory_programs}p" <<<"$listing")
}

draw_editor() {
    "$snapshot" --program 0 out/editor.png
}

summary() {
    echo "Plug-in:         $module (Linux x86-64 VST 2.4 instrument)"
    echo "LV2 plug-in:     $bundle"
    echo "VST 3 plug-in:   $vst3_bundle (Linux x86-64, Windows 64-bit and 32-bit)"
    echo "CLAP plug-in:    $clap_module"
    echo "Windows plug-in: $root/build-win32/vst/Kolvane.dll (32-bit hosts)"
    echo "Windows plug-in: $root/build-win64/vst/Kolvane.dll (64-bit hosts)"
    echo "Windows CLAP:    $root/build-win32/clap/Kolvane.clap (32-bit hosts)"
    echo "Windows CLAP:    $root/build-win64/clap/Kolvane.clap (64-bit hosts)"
    echo "Sounds:          $root/out/demo/ ($(ls out/demo | wc -l) WAV files, one per factory program)"
    if [ -f out/editor.png ]; then echo "Editor picture:  $root/out/editor.png"; fi
    cat <<'TEXT'

To play Kolvane, let your host rescan its plug-ins and pick "Kolvane" from its instruments:
LV2 hosts (Ardour, Qtractor, Carla, Zrythm, jalv) find it in ~/.lv2/ and keep its whole bank
in the project; VST 3 hosts (Ardour, Bitwig, Reaper) find Kolvane.vst3 in ~/.vst3/ and list its
128 programs; CLAP hosts (Qtractor, Bitwig, REAPER) find Kolvane.clap in ~/.clap/ and keep the
whole bank; VST 2.4 hosts look in ~/.vst/ or /usr/lib/vst/. On Windows, copy Kolvane.vst3
(the whole folder) into C:\Program Files\Common Files\VST3, the Kolvane.clap that matches your
host into C:\Program Files\Common Files\CLAP, or the Kolvane.dll that matches your host into
its VST folder: the 64-bit one for a 64-bit host (most of today's), the 32-bit one for a 32-bit
host. Kolvane answers MIDI on every channel and plays into two outputs.
TEXT
}

bash scripts/install-deps.sh
step "Linux plug-in"
build_linux
step "Windows plug-ins, 32-bit and 64-bit"
build_windows
step "Install"
install_module
step "Factory programs through $module"
render_factory_programs
step "Editor"
draw_editor

step "Done"
summary
