#!/usr/bin/env bash
# Runs one libFuzzer campaign: fuzz/campaign.sh TARGET [SECONDS] [extra libFuzzer flags...]
# Builds the target in build-fuzz (clang, CORV_LIBFUZZER=ON) when it is not
# there yet, seeds a corpus outside the repository from the fixtures and the
# repository's test data, and fuzzes with one process. Corpora live under
# $FUZZ_DIR (default /tmp/fuzz-corpus), findings under $FUZZ_DIR/artifacts.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
TARGET="$1"
SECONDS_TO_RUN="${2:-600}"
shift $(( $# >= 2 ? 2 : 1 ))
FUZZ_DIR="${FUZZ_DIR:-/tmp/fuzz-corpus}"
FIXTURES="${FIXTURES:-$ROOT/../shared/fixtures}"
BUILD="$ROOT/build-fuzz"

# Per target: the longest input worth trying and the seed folders.
case "$TARGET" in
  imagefile_fuzz) MAX_LEN=65536; SEEDS="real/bmp real/gif real/pcx generated/bmp generated/gif generated/pcx" ;;
  flicfile_fuzz) MAX_LEN=131072; SEEDS="real/flic" ;;
  modelfile_fuzz) MAX_LEN=65536; SEEDS="real/3ds generated/3ds @tests/data/modelio @tests/data/app" ;;
  colortable_fuzz) MAX_LEN=70000; SEEDS="@fuzz/seeds/colortable" ;;
  animimage_fuzz) MAX_LEN=65536; SEEDS="@fuzz/seeds/animimage" ;;
  configfile_fuzz) MAX_LEN=8192; SEEDS="@tests/data/config @fuzz/seeds/configfile" ;;
  pngfile_fuzz) MAX_LEN=65536; SEEDS="real/truecolor/png @fuzz/seeds/pngfile" ;;
  keyscript_fuzz) MAX_LEN=4096; SEEDS="@fuzz/seeds/keyscript" ;;
  hostoptions_fuzz) MAX_LEN=1024; SEEDS="@fuzz/seeds/hostoptions" ;;
  frame_fuzz) MAX_LEN=16384; SEEDS="@fuzz/seeds/frame @tests/data/modelio" ;;
  *) echo "unknown target $TARGET" >&2; exit 2 ;;
esac

if [ ! -x "$BUILD/fuzz/$TARGET" ]; then
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORV_LIBFUZZER=ON >/dev/null
  cmake --build "$BUILD" -j "${JOBS:-2}" --target "$TARGET"
fi

CORPUS="$FUZZ_DIR/$TARGET"
SEED="$FUZZ_DIR/$TARGET-seed"
ARTIFACTS="$FUZZ_DIR/artifacts/$TARGET"
mkdir -p "$CORPUS" "$SEED" "$ARTIFACTS"
for folder in $SEEDS; do
  case "$folder" in
    @*) source_dir="$ROOT/${folder#@}" ;;
    *) source_dir="$FIXTURES/$folder" ;;
  esac
  [ -d "$source_dir" ] || continue
  # The seeds are copies outside the repository; the reference sidecars are left out.
  find "$source_dir" -type f ! -name '*.ref.*' ! -name '*.md' ! -name '*.txt' ! -name '*.json' -print0 |
    while IFS= read -r -d '' file; do
      cp -f "$file" "$SEED/$(echo "${file#$source_dir/}" | tr '/' '_')"
    done
done

cd "$ARTIFACTS"
exec "$BUILD/fuzz/$TARGET" -max_len="$MAX_LEN" -rss_limit_mb=2048 -timeout=10 \
  -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 -artifact_prefix="$ARTIFACTS/" \
  "$@" "$CORPUS" "$SEED"
