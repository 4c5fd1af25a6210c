// Fuzz target of the colour-table file: a table that loads must have the
// size its type says, and must come back the same after a save and a load.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz/inputfile.h"
#include "graphics/colortable.h"
#include "graphics/rgbpalette.h"

namespace {} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  COLORTABLE table;
  if (!table.Load(WriteInputFile(data, size))) {
    Require(table.GetTable() == nullptr || table.GetTableType() == COLORTABLE::TYPE_EMPTY,
            "a rejected colour table left a typed table behind");
    return 0;
  }
  int levels = table.GetNumLevels(), levelSize = table.GetLevelSize();
  int type = table.GetTableType();
  Require(levels > 0 && table.GetTable() != nullptr, "a loaded colour table has no levels");
  Require(levelSize ==
              (type == COLORTABLE::TYPE_BLEND ? COLORTABLE::BLEND_LEVEL_SIZE : COLORTABLE::COLOR_LEVEL_SIZE),
          "a loaded colour table has a level size its type does not have");
  // Every level is there and every entry can be read.
  volatile uint8_t sink = 0;
  for (int level = 0; level < levels; ++level) {
    const uint8_t* entries = table.GetLevel(level);
    Require(entries != nullptr, "a level of a loaded colour table is missing");
    sink = static_cast<uint8_t>(entries[0] ^ entries[levelSize - 1]);
  }
  Require(table.GetLevel(levels) == nullptr && table.GetLevel(-1) == nullptr,
          "a level past the table was given");
  // Large tables are left out of the round trip to keep every input quick.
  if (static_cast<int64_t>(levels) * levelSize <= (1 << 20)) {
    Require(table.Save(SavePath().c_str()) == 1, "a loaded colour table did not save");
    COLORTABLE back;
    Require(back.Load(SavePath().c_str()) == 1, "a saved colour table did not load back");
    Require(
        back.GetTableType() == type && back.GetNumLevels() == levels && back.GetLevelSize() == levelSize &&
            std::memcmp(back.GetTable(), table.GetTable(), static_cast<size_t>(levels) * levelSize) == 0 &&
            std::memcmp(back.GetPalette()->GetEntry(), table.GetPalette()->GetEntry(), PALETTE_BYTES) == 0,
        "a saved colour table came back different");
    std::remove(SavePath().c_str());
  }
  (void)sink;
  return 0;
}
