#!/usr/bin/env bash
# Remakes the gallery's golden captures (tests/data/gallery/NAME-FRAME.png)
# from the scenes' key scripts, for review: look at every changed picture
# before committing it, a changed pixel must be deliberate.
source "$(dirname "$0")/common.sh"
ensure_packages
build_tree build
GOLDEN="$ROOT/tests/data/gallery"
mkdir -p "$GOLDEN"
cd "$ROOT/build/samples"
while read -r name config frames _; do
  case "$name" in ''|'#'*) continue ;; esac
  "$ROOT/build/host/corvandel" --keys "$name.keys" --capture "$GOLDEN/$name-%d.png" \
    --capture-frames "$frames" "$config" >/dev/null
  echo "$name: frames $frames"
done < gallery.txt
git -C "$ROOT" status --short -- tests/data/gallery
