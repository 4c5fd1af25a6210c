#!/usr/bin/env bash
# Builds what the install holds (the programs, the sample scenes and the man
# pages, not the tests) and packs it as build/corvandel_VERSION_amd64.deb.
source "$(dirname "$0")/common.sh"
ensure_packages
configure_tree build
cmake --build "$ROOT/build" -j "$JOBS" --target installables
cd "$ROOT/build"
cpack -G DEB >/dev/null
ls "$ROOT"/build/corvandel_*_amd64.deb
