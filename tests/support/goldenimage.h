// Reviewed golden pictures of 8-bit pixels (the rasterizer's PGM images, the
// program's PNG captures): one comparison that, on a mismatch, writes the
// actual picture and a diff (255 where the pixels differ) into the test's
// working folder and names them in the failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace golden {

// CORV_UPDATE_GOLDEN=1 in the environment: rewrite the goldens instead.
bool Updating();

// The bytes of an 8-bit PGM file.
std::string PgmBytes(int width, int height, const std::vector<uint8_t>& pixels);
// The pixels of a PGM file of that size; empty when it is missing or differs.
std::vector<uint8_t> ReadPgm(const std::string& path, int width, int height);

// Success when actual and expected hold the same pixels. Otherwise writes
// NAME.actual.EXTENSION (actualFile, the picture as its test writes it) and
// NAME.diff.pgm, and fails with the number of differing pixels.
::testing::AssertionResult SameAsGolden(const std::string& name, int width, int height,
                                        const std::vector<uint8_t>& actual,
                                        const std::vector<uint8_t>& expected, const std::string& actualFile,
                                        const std::string& extension);

} // namespace golden
