#!/usr/bin/env bash
# Remakes the README's pictures (docs/pictures/, listed in pictures.txt) with
# the program itself from the gallery's key scripts. The tests check that
# the committed pictures are what this makes now.
source "$(dirname "$0")/common.sh"
ensure_packages
build_tree build
PICTURES="$ROOT/docs/pictures"
cd "$ROOT/build/samples"
while read -r file scene options; do
  case "$file" in ''|'#'*) continue ;; esac
  config="$(awk -v n="$scene" '!/^#/ && $1 == n { print $2 }' gallery.txt)"
  case "$file" in
    *.gif) what=(--capture-video "$PICTURES/$file") ;;
    *) what=(--capture "$PICTURES/$file" --capture-square) ;;
  esac
  # shellcheck disable=SC2086 # the options are words
  "$ROOT/build/host/corvandel" --keys "$scene.keys" "${what[@]}" $options "$config" >/dev/null
  echo "$file: $scene $options"
done < "$PICTURES/pictures.txt"
