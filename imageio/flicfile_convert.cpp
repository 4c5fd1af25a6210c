// FLICFILE::Convert: rewrites the stored chunks once so that the animation's
// pixels and colour chunks refer to another palette, walking every chunk
// exactly as the player reads it.
#include "imageio/flicfile.h"

#include <new>

#include "graphics/colortable.h"
#include "graphics/rgbpalette.h"
#include "imageio/flicwalker.h"
#include "platform/globals.h"

namespace {

// Maps every pixel byte of a chunk through the match table, in place.
class MATCHSINK {
public:
  explicit MATCHSINK(const uint8_t* map) : map(map) {}
  // Row and column are ignored and nothing is clipped, so stored bytes that fall outside the image
  // are mapped too. For the last-pixel word of a word delta the walker passes n = 1, which leaves
  // the high byte with its marker bits untouched.
  void Literal(int, int, uint8_t* bytes, int n) {
    for (int i = 0; i < n; ++i)
      bytes[i] = map[bytes[i]];
  }
  // The chunk stores a run's byte once, so it is mapped once whatever the length; mapping it per
  // repetition would send it through the table again and again.
  void Run(int, int, uint8_t* value, int) { value[0] = map[value[0]]; }
  void RunWord(int, int, uint8_t* pair, int) {
    pair[0] = map[pair[0]];
    pair[1] = map[pair[1]];
  }

private:
  const uint8_t* map;
};

// Replaces every colour a chunk sets at index a by the target's colour a.
class TARGETSINK {
public:
  TARGETSINK(const uint8_t* target, bool eightBit) : target(target), eightBit(eightBit) {}
  void Color(int index, uint8_t* rgb) {
    for (int k = 0; k < 3; ++k) {
      uint8_t value = target[3 * index + k];
      // A 6-bit chunk must hold 0 to 63 because the player shifts it left by 2: 255 is stored as
      // 63 and plays as 252.
      rgb[k] = eightBit ? value : static_cast<uint8_t>(value >> 2);
    }
  }

private:
  const uint8_t* target;
  bool eightBit;
};

// The sink needs no size, but the walker does: width and height decide where rows end and reading
// stops, so they must equal those used in playing. On 0, bytes before the bad spot are already
// rewritten.
int ConvertPixels(FLICCHUNK* chunk, COLORTABLE* table, int type, int width, int height) {
  if (chunk == nullptr || table == nullptr || table->GetTable() == nullptr)
    return 0;
  MATCHSINK sink(table->GetTable());
  FLICWALKER walker(chunk->data, chunk->size - FLIC_CHUNK_HEADER_SIZE, width, height);
  return walker.Pixels(type, sink);
}

} // namespace

int FLICFILE::Convert(RGBPALETTE* target) {
  if (GetNumFrames() == 0)
    return 1;
  if (target == nullptr)
    return 0;
  // Playing may have left a later frame's colours in the palette, and the match table is built
  // from it.
  GetFirstPalette();
  COLORTABLE* table = new (std::nothrow) COLORTABLE;
  if (table == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  table->CopyPalette(target);
  if (!table->CreateMatchTable(palette)) {
    delete table;
    return 0;
  }
  // Results are ignored, so a bad chunk does not keep the later ones from being converted.
  for (int f = 0; f < numFrames; ++f) {
    FLICFRAME& frame = frames[f];
    for (int c = 0; c < frame.numChunks; ++c)
      ConvertChunk(&frame.chunks[c], table);
  }
  // Black chunks store no pixels; what they clear to moves with colour 0.
  clearColor = table->GetTable()[clearColor];
  // The colour chunks now hold the target's colours; reading them again brings the palette in line
  // with the rewritten pixels.
  GetFirstPalette();
  delete table;
  return 1;
}

int FLICFILE::ConvertChunk(FLICCHUNK* chunk, COLORTABLE* table) {
  switch (chunk->type) {
  case FLIC_CHUNK_COLOR_8BIT:
  case FLIC_CHUNK_COLOR_6BIT:
    return ConvertColor(chunk, table);
  case FLIC_CHUNK_BYTE_DELTA:
    return ConvertLine(chunk, table);
  case FLIC_CHUNK_WORD_DELTA:
    return ConvertLineWord(chunk, table);
  case FLIC_CHUNK_BLACK:
    return ConvertBlack(chunk, table);
  case FLIC_CHUNK_BYTE_RUN:
    return ConvertBRun(chunk, table);
  case FLIC_CHUNK_RAW:
    return ConvertCopy(chunk, table);
  case FLIC_CHUNK_PREVIEW:
    return ConvertPreview(chunk, table);
  // Unknown types pass unchanged here, whereas ApplyChunk fails on them.
  default:
    return 1;
  }
}

int FLICFILE::ConvertColor(FLICCHUNK* chunk, COLORTABLE* table) {
  if (chunk == nullptr || table == nullptr || table->GetPalette() == nullptr)
    return 0;
  TARGETSINK sink(table->GetPalette()->GetEntry(), chunk->type != FLIC_CHUNK_COLOR_6BIT);
  // Colour packets are bounded by index 255, not by an image size, hence the zeros.
  FLICWALKER walker(chunk->data, chunk->size - FLIC_CHUNK_HEADER_SIZE, 0, 0);
  return walker.Color(sink);
}

int FLICFILE::ConvertLine(FLICCHUNK* chunk, COLORTABLE* table) {
  return ConvertPixels(chunk, table, FLIC_CHUNK_BYTE_DELTA, GetImageWidth(), GetImageHeight());
}

int FLICFILE::ConvertLineWord(FLICCHUNK* chunk, COLORTABLE* table) {
  return ConvertPixels(chunk, table, FLIC_CHUNK_WORD_DELTA, GetImageWidth(), GetImageHeight());
}

int FLICFILE::ConvertBRun(FLICCHUNK* chunk, COLORTABLE* table) {
  return ConvertPixels(chunk, table, FLIC_CHUNK_BYTE_RUN, GetImageWidth(), GetImageHeight());
}

int FLICFILE::ConvertCopy(FLICCHUNK* chunk, COLORTABLE* table) {
  return ConvertPixels(chunk, table, FLIC_CHUNK_RAW, GetImageWidth(), GetImageHeight());
}

// Nothing is stored to rewrite: Convert remaps clearColor, which DoBlack reads.
int FLICFILE::ConvertBlack(FLICCHUNK* /*chunk*/, COLORTABLE* /*table*/) {
  return 1;
}

int FLICFILE::ConvertPreview(FLICCHUNK* /*chunk*/, COLORTABLE* /*table*/) {
  return 1;
}
