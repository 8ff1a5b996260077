#!/bin/sh
# The CLAP module exports exactly its entry record, as data, and nothing else of ours.
set -eu
exports=$(nm -D --defined-only "$1" | awk '{print $2 " " $3}' | tr '\n' ' ')
if [ "$exports" != "D clap_entry " ]; then
    echo "unexpected exports: $exports"
    exit 1
fi
echo "exports: $exports"
