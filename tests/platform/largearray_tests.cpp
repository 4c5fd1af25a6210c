// LARGEARRAY: value-initialised records, aligned for their size, and a
// refusal rather than a wrapped size for counts no memory could hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/largearray.h"

namespace {

struct RECORD {
  const void* owner = nullptr;
  int value = 0;
  float level = 0.0f;
  int corner[3] = {0, 0, 0};
};

} // namespace

TEST(LargeArray, RecordsStartAsTheirDefaultsAndAreAlignedForTheirSize) {
  struct CASE {
    size_t count;
    uintptr_t alignment;
  };
  // Under 2 MB a cache line; from 2 MB a large page.
  for (const CASE c :
       {CASE{1, 64}, CASE{1000, 64}, CASE{(size_t{2} << 20) / sizeof(RECORD) - 1, 64},
        CASE{(size_t{2} << 20) / sizeof(RECORD) + 1, size_t{2} << 20}, CASE{300001, size_t{2} << 20}}) {
    SCOPED_TRACE(c.count);
    RECORD* records = LARGEARRAY::New<RECORD>(c.count);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(records) % c.alignment, 0u);
    for (size_t i : {size_t{0}, c.count / 2, c.count - 1}) {
      EXPECT_EQ(records[i].owner, nullptr);
      EXPECT_EQ(records[i].value, 0);
      EXPECT_EQ(records[i].level, 0.0f);
      EXPECT_EQ(records[i].corner[2], 0);
    }
    records[c.count - 1].value = 7; // the whole count is there
    LARGEARRAY::Delete(records);
    EXPECT_EQ(records, nullptr);
  }
  int* none = LARGEARRAY::New<int>(0);
  LARGEARRAY::Delete(none);
  EXPECT_EQ(none, nullptr);
}

TEST(LargeArray, ACountPastTheAddressSpaceIsRefused) {
  EXPECT_EQ(LARGEARRAY::New<RECORD>(SIZE_MAX / sizeof(RECORD) + 1), nullptr);
  EXPECT_EQ(LARGEARRAY::New<RECORD>(SIZE_MAX / 2), nullptr);
}
