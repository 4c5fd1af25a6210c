#!/usr/bin/env bash
# Installs what is missing, builds the renderer and the sample scene (not the
# tests), which the build writes into build/samples/, and runs it.
source "$(dirname "$0")/common.sh"
ensure_packages
configure_tree build
cmake --build "$ROOT/build" -j "$JOBS" --target corvandel samples
cd "$ROOT/build/samples"
exec "$ROOT/build/host/corvandel" "$@" demo.cfg
