#!/bin/sh
# The module exports exactly the two entry points hosts look for, and nothing else of ours.
set -eu
exports=$(nm -D --defined-only "$1" | awk '{print $3}' | sort | tr '\n' ' ')
if [ "$exports" != "VSTPluginMain main " ]; then
    echo "unexpected exports: $exports"
    exit 1
fi
echo "exports: $exports"
