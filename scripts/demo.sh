#!/usr/bin/env bash
# Installs what is missing, builds the renderer and runs the sample scene,
# which the build writes into build/samples/.
source "$(dirname "$0")/common.sh"
ensure_packages
build_tree build
cd "$ROOT/build/samples"
# Files the run writes (captures, screenshots) land here, named as given.
echo "demo.sh: running in build/samples/: files the run writes go there" >&2
exec "$ROOT/build/host/corvandel" "$@" demo.cfg
