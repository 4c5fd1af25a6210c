#!/usr/bin/env bash
# Installs what is missing, builds the renderer and runs the sample scene,
# which the build writes into build/samples/.
source "$(dirname "$0")/common.sh"
ensure_packages
build_tree build
cd "$ROOT/build/samples"
exec "$ROOT/build/host/corvandel" "$@" demo.cfg
