#!/bin/sh
# Checks the built bundle's descriptions with Debian's lv2_validate (sord_validate against the
# LV2 schemas): usage validate-bundle.sh <Kolvane.lv2 folder>. Warnings are shown, not failed.
set -eu
bundle=$1
for file in manifest.ttl kolvane.ttl presets.ttl; do
    [ -f "$bundle/$file" ] || { echo "missing $bundle/$file"; exit 1; }
done
report=$(lv2_validate "$bundle/manifest.ttl" "$bundle/kolvane.ttl" "$bundle/presets.ttl" 2>&1) ||
    { echo "$report" | grep -v '^Skipping'; exit 1; }
echo "$report" | grep -v '^Skipping'
echo "$report" | grep -q '^Found 0 errors' || { echo "lv2_validate reported errors"; exit 1; }
