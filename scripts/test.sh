#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Extra
# arguments go to CMake (.ci/run passes -DCORV_REQUIRE_FIXTURES=ON).
source "$(dirname "$0")/common.sh"
ensure_packages
build_tree build -DCORV_WERROR=ON "$@"
ctest --test-dir "$ROOT/build" -j "$JOBS" --output-on-failure --timeout 600
