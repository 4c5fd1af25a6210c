#!/usr/bin/env bash
# Builds the web page into build-web/ and serves it on this machine
# (127.0.0.1, on a free port it prints). --no-serve: build only.
# The desktop build makes the gallery's scene files first (build/samples).
source "$(dirname "$0")/common.sh"

serve=1
for arg in "$@"; do
  case "$arg" in
  --no-serve) serve=0 ;;
  *)
    echo "usage: bash scripts/web.sh [--no-serve]" >&2
    exit 2
    ;;
  esac
done

ensure_packages
# Debian's emscripten finds its JavaScript parser among Debian's node modules.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# Its cache of system libraries must be writable by whoever builds.
if [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE="${EM_CACHE:-$HOME/.cache/emscripten}"
fi

configure_tree build
cmake --build "$ROOT/build" -j "$JOBS" --target samples
emcmake cmake -S "$ROOT/web" -B "$ROOT/build-web" -DCMAKE_BUILD_TYPE=Release \
  -DCORV_SCENES_DIR="$ROOT/build/samples" -DCORV_WERROR=ON >/dev/null
cmake --build "$ROOT/build-web" -j "$JOBS"
echo "The page is in build-web/ (index.html, corvandel.js, corvandel.wasm, corvandel.data)."

if [ "$serve" -eq 1 ]; then
  exec python3 "$ROOT/web/serve.py" "$ROOT/build-web"
fi
