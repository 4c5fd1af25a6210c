#!/usr/bin/env bash
# Installs what is missing, builds the renderer and the sample scenes (not
# the tests), which the build writes into build/samples/, and runs one: the
# torus, or the gallery's scene named first. --list shows the gallery.
#   bash scripts/demo.sh [SCENE] [HOST OPTIONS]
source "$(dirname "$0")/common.sh"
GALLERY="$ROOT/samples/gallery.txt"
config=demo.cfg
if [ "${1:-}" = "--list" ]; then
  awk '!/^#/ && NF { d = ""; for (i = 4; i <= NF; i++) d = d (i > 4 ? " " : "") $i; printf "%-9s %s\n", $1, d }' "$GALLERY"
  exit 0
fi
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  config="$(awk -v n="$1" '!/^#/ && $1 == n { print $2 }' "$GALLERY")"
  if [ -z "$config" ]; then
    echo "demo.sh: no scene '$1' in the gallery; bash scripts/demo.sh --list shows them" >&2
    exit 2
  fi
  shift
fi
ensure_packages
configure_tree build
cmake --build "$ROOT/build" -j "$JOBS" --target corvandel samples
cd "$ROOT/build/samples"
# Files the run writes (captures, screenshots) land here, named as given.
echo "demo.sh: running in build/samples/: files the run writes go there" >&2
exec "$ROOT/build/host/corvandel" "$@" "$config"
