#!/bin/sh
# A Linux module exports exactly the entry points its hosts look for, and nothing else of ours.
# Usage: check-exports.sh MODULE NAME...
set -eu
module=$1
shift
exports=$(nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')
expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
if [ "$exports" != "$expected" ]; then
    echo "unexpected exports: $exports (expected $expected)"
    exit 1
fi
echo "exports: $exports"
