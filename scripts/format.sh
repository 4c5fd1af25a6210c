#!/usr/bin/env bash
# Formats the tracked C++ files with the repository's .clang-format
# (clang-format 14), in place. With --check it changes nothing and fails,
# naming each file and line, when a file is not formatted (the check CI runs).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${#files[@]}" -eq 0 ]; then
  exit 0
fi
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run -Werror "${files[@]}"
elif [ "$#" -eq 0 ]; then
  clang-format -i "${files[@]}"
else
  echo "usage: bash scripts/format.sh [--check]" >&2
  exit 2
fi
