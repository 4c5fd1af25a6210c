#!/usr/bin/env bash
# Installs what is missing, builds the renderer and the sample scene (not the
# tests), which the build writes into build/samples/, and runs it.
source "$(dirname "$0")/common.sh"
ensure_packages
configure_tree build
cmake --build "$ROOT/build" -j "$JOBS" --target corvandel samples
cd "$ROOT/build/samples"
# Files the run writes (captures, screenshots) land here, named as given.
echo "demo.sh: running in build/samples/: files the run writes go there" >&2
exec "$ROOT/build/host/corvandel" "$@" demo.cfg
