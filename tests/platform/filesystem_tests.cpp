// FILESYSTEM and ERRORHANDLER: mode texts, block transfers, sizes, errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/globals.h"
#include "tests/support/testsupport.h"

using testsupport::TempPath;
using testsupport::WriteFile;

// Runs the shared fileSystem and errorHandler objects against small files: mode texts built from
// flag bits, block transfers, seeking and the last error code. Read and Write answer 1 or 0 for
// the block as a whole, not a byte count. The error code outlives a call, so tests that watch it
// first set a known value. In the mode table flags add their text in turn, so 0x201 gives w and
// then b.
TEST(FileSystem, ModeTextOfTheFourFlagCombinationsInUse) {
  struct Case {
    int flags;
    const char* mode;
  };
  const Case cases[] = {{0x000, "r"},  {0x001, "w"},   {0x200, "rb"}, {0x201, "wb"},
                        {0x100, "rt"}, {0x003, "ww+"}, {0x010, "ra"}};
  for (const Case& c : cases) {
    char mode[16];
    // Filling the buffer with x makes a missing terminator show up as extra letters in the
    // comparison.
    std::memset(mode, 'x', sizeof(mode));
    FILESYSTEM::BuildModeText(c.flags, mode);
    EXPECT_STREQ(mode, c.mode) << "flags " << c.flags;
  }
}

TEST(FileSystem, OpenMissingFileGivesNullAndRecordsNothing) {
  // A code planted beforehand shows whether the failed open clears or replaces it.
  errorHandler.SetError(ERROR_INVALID);
  EXPECT_EQ(fileSystem.Open(TempPath("does-not-exist.bin").c_str(), 0x200), nullptr);
  EXPECT_EQ(errorHandler.GetError(), ERROR_INVALID);
}

TEST(FileSystem, ShortReadFailsWithFileErrorButKeepsTheBytes) {
  std::string path = WriteFile(TempPath("six.bin"), "ABCDEF");
  FILE* f = fileSystem.Open(path.c_str(), 0x200);
  ASSERT_NE(f, nullptr);
  char buffer[10] = {};
  errorHandler.SetError(ERROR_NONE);
  // Ten bytes are asked of a file of six: the result is failure, yet the six bytes are in the
  // buffer.
  EXPECT_EQ(fileSystem.Read(f, buffer, 10), 0);
  EXPECT_EQ(errorHandler.GetError(), ERROR_FILE);
  EXPECT_EQ(std::string(buffer, 6), "ABCDEF");
  fileSystem.Close(f);
}

TEST(FileSystem, ZeroByteTransfersFail) {
  std::string path = WriteFile(TempPath("zero.bin"), "xyz");
  FILE* f = fileSystem.Open(path.c_str(), 0x200);
  ASSERT_NE(f, nullptr);
  char b = 0;
  errorHandler.SetError(ERROR_NONE);
  EXPECT_EQ(fileSystem.Read(f, &b, 0), 0);
  EXPECT_EQ(errorHandler.GetError(), ERROR_FILE);
  fileSystem.Close(f);
  FILE* w = fileSystem.Open(TempPath("zero-out.bin").c_str(), 0x201);
  ASSERT_NE(w, nullptr);
  errorHandler.SetError(ERROR_NONE);
  EXPECT_EQ(fileSystem.Write(w, &b, 0), 0);
  EXPECT_EQ(errorHandler.GetError(), ERROR_FILE);
  fileSystem.Close(w);
}

TEST(FileSystem, GetSizeKeepsThePosition) {
  std::string path = WriteFile(TempPath("thousand.bin"), std::string(1000, 'q'));
  FILE* f = fileSystem.Open(path.c_str(), 0x200);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fileSystem.Seek(f, 100, 0), 0);
  EXPECT_EQ(fileSystem.GetSize(f), 1000);
  EXPECT_EQ(fileSystem.GetPos(f), 100);
  // The last argument is the origin: 0 the start, 1 the current position, 2 the end. So 1000 - 10
  // = 990, and 5 further is 995.
  EXPECT_EQ(fileSystem.Seek(f, -10, 2), 0);
  EXPECT_EQ(fileSystem.GetPos(f), 990);
  EXPECT_EQ(fileSystem.Seek(f, 5, 1), 0);
  EXPECT_EQ(fileSystem.GetPos(f), 995);
  fileSystem.Close(f);
}

TEST(FileSystem, WriteBinaryTruncatesAndBytesRoundTrip) {
  std::string path = WriteFile(TempPath("trunc.bin"), std::string(50, 'z'));
  FILE* w = fileSystem.Open(path.c_str(), 0x201);
  ASSERT_NE(w, nullptr);
  // Opening for writing has already dropped the 50 old bytes.
  EXPECT_EQ(fileSystem.GetSize(w), 0);
  const unsigned char data[3] = {0x00, 0xFF, 0x0A};
  EXPECT_EQ(fileSystem.Write(w, data, 3), 1);
  fileSystem.PutCh(w, 0x1234); // low 8 bits only
  fileSystem.Close(w);

  FILE* r = fileSystem.Open(path.c_str(), 0x200);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(fileSystem.GetCh(r), 0x00);
  // The byte comes back as 255, not -1, so data cannot be mistaken for the end of the file.
  EXPECT_EQ(fileSystem.GetCh(r), 0xFF);
  EXPECT_EQ(fileSystem.GetCh(r), 0x0A);
  EXPECT_EQ(fileSystem.GetCh(r), 0x34);
  EXPECT_EQ(fileSystem.GetCh(r), -1);
  fileSystem.Close(r);
}

TEST(ErrorHandler, KeepsTheMostRecentCode) {
  errorHandler.SetError(ERROR_MEMORY);
  errorHandler.SetError(ERROR_FILE);
  EXPECT_EQ(errorHandler.GetError(), ERROR_FILE);
  ERRORHANDLER fresh;
  EXPECT_EQ(fresh.GetError(), ERROR_NONE);
}
