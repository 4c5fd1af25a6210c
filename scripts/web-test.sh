#!/usr/bin/env bash
# Builds the web page and runs its browser tests in headless Chromium against
# the desktop build's headless host (built here too when missing). Skips,
# saying why, without emscripten or Chromium.
source "$(dirname "$0")/common.sh"
ensure_packages
if ! command -v emcc >/dev/null || ! command -v emcmake >/dev/null; then
  echo "browser tests skipped: emscripten is not installed (the web build needs it)"
  exit 0
fi
if [ ! -x "$ROOT/build/host/corvandel" ]; then
  build_tree build
fi
bash "$ROOT/scripts/web.sh" --no-serve
python3 "$ROOT/tests/web/browser_tests.py" --build "$ROOT/build" --web "$ROOT/build-web" \
  --out "$ROOT/build-web/test-output"
