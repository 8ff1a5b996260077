#!/bin/sh
# lilv's own tools find the bundle on LV2_PATH: lv2ls lists it, lv2info describes its ports,
# presets and UI. Usage: list-bundle.sh <folder holding Kolvane.lv2>.
set -eu
uri=https://dervani.invalid/plugins/kolvane
# Debian's LV2 schema bundles give lilv the plug-in classes.
export LV2_PATH=$1:/usr/lib/lv2
lv2ls | grep -qx "$uri" || { echo "lv2ls does not list $uri"; lv2ls; exit 1; }
info=$(lv2info "$uri")
expect() {
    echo "$info" | grep -q "$1" || { echo "lv2info lacks: $1"; echo "$info"; exit 1; }
}
expect 'Name: *Kolvane'
expect 'Class: *Instrument'
expect 'Author: *Dervani'
expect "$uri#ui"
expect 'ui#X11UI'
expect 'Port 40:'
expect 'Quarvell | Quarva Bass'
expect 'state#interface'
echo "lv2ls and lv2info: $uri with $(echo "$info" | grep -c '^	Port ') ports"
