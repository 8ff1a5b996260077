#!/bin/sh
# Fetches Debian's libpng1.6 source with Debian's patches applied, outside the repository, and
# prints the patched tree's path. Usage: fetch-libpng-source.sh [folder]
# (default: $XDG_CACHE_HOME/kolvane/libpng or ~/.cache/kolvane/libpng). Needs dpkg-dev, and
# root (or sudo) when deb-src entries must be added to apt's sources.
set -eu

dest=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/kolvane/libpng}
deb_src_file=/etc/apt/sources.list.d/kolvane-deb-src.sources

log() { echo "fetch-libpng-source: $*" >&2; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

patched_tree() {
    for dir in "$dest"/libpng1.6-*/; do
        [ -f "$dir/CMakeLists.txt" ] && [ -f "$dir/.pc/applied-patches" ] && {
            (cd "$dir" && pwd)
            return 0
        }
    done
    return 1
}

has_deb_src() {
    apt-cache showsrc libpng1.6 2>/dev/null | grep -q '^Package: libpng1.6'
}

# Copies every deb822 stanza of Debian's own sources with its Types line set to deb-src, so
# the source packages come from the same archive (and security suite) as the binaries.
add_deb_src() {
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        awk '/^Types:/ { print "Types: deb-src"; next } { print }' \
            /etc/apt/sources.list.d/debian.sources >/tmp/kolvane-deb-src.$$
    elif [ -f /etc/apt/sources.list ]; then
        deb_src_file=/etc/apt/sources.list.d/kolvane-deb-src.list
        sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >/tmp/kolvane-deb-src.$$
    else
        log "no Debian apt sources found to derive deb-src entries from"
        exit 1
    fi
    as_root install -m 644 /tmp/kolvane-deb-src.$$ "$deb_src_file"
    rm -f /tmp/kolvane-deb-src.$$
    log "added $deb_src_file"
}

# Two builds fetching at once (the 32-bit and 64-bit trees) take turns.
mkdir -p "$dest"
exec 9>"$dest/.fetch.lock"
flock 9

if tree=$(patched_tree); then
    echo "$tree"
    exit 0
fi

command -v dpkg-source >/dev/null || { log "dpkg-source missing: install dpkg-dev"; exit 1; }
as_root apt-get update -qq >&2
if ! has_deb_src; then
    add_deb_src
    as_root apt-get update -qq >&2
fi

# Newest version first; an archive that has lost an older upload's files makes us fall back.
versions=$(apt-cache showsrc libpng1.6 | sed -n 's/^Version: //p' | sort -u -r -V)
mkdir -p "$dest"
for version in $versions; do
    if (cd "$dest" && apt-get source -q "libpng1.6=$version" >&2) && tree=$(patched_tree); then
        break
    fi
    log "libpng1.6 $version could not be fetched"
done
tree=$(patched_tree) || { log "no patched libpng tree in $dest"; exit 1; }
log "libpng1.6 $version"
log "Debian patches applied: $(wc -l <"$tree/.pc/applied-patches")"
echo "$tree"
