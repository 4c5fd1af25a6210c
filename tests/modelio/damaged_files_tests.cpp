// Every model file the tests know, cut short and with bytes changed, through
// every reader: each must finish, return 0 or 1, and leave only meshes whose
// triangles name their own points. The address sanitizer build also checks
// that nothing is read or written outside a buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

#include "modelio/g3d3dstool.h"
#include "modelio/g3dasctool.h"
#include "modelio/g3dgemtool.h"
#include "modelio/g3dgeotool.h"
#include "tests/modelio/modeltestfiles.h"
#include "tests/support/testsupport.h"

using namespace modeltest;

namespace {

std::vector<std::string> ModelFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CORV_TEST_DATA_DIR "/modelio"))
    if (entry.is_regular_file() && entry.path().extension() != ".md")
      files.push_back(entry.path().string());
  if (!testsupport::FixturesDir().empty())
    for (const char* folder : {"/real/3ds", "/generated/3ds"})
      for (const auto& entry : std::filesystem::directory_iterator(testsupport::FixturesDir() + folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(".ref.") == std::string::npos && name.find(".txt") == std::string::npos)
          files.push_back(entry.path().string());
      }
  std::sort(files.begin(), files.end());
  return files;
}

std::unique_ptr<G3DFILETOOL> MakeTool(int kind) {
  switch (kind) {
  case 0:
    return std::make_unique<G3D3DSTOOL>();
  case 1:
    return std::make_unique<G3DASCTOOL>();
  case 2:
    return std::make_unique<G3DGEOTOOL>();
  default:
    return std::make_unique<G3DGEMTOOL>();
  }
}

void LoadWithEveryReader(const std::string& bytes, const std::string& what) {
  for (int kind = 0; kind < 4; ++kind) {
    std::unique_ptr<G3DFILETOOL> tool = MakeTool(kind);
    MeshList meshes;
    int result = LoadBytes(*tool, bytes, &meshes);
    ASSERT_TRUE(result == 0 || result == 1) << what << " reader " << kind;
    ASSERT_NO_FATAL_FAILURE(ExpectSound(meshes)) << what << " reader " << kind;
  }
}

TEST(DamagedModelFiles, CutShortAnywhere) {
  std::vector<std::string> files = ModelFiles();
  ASSERT_GE(files.size(), 7u);
  for (const std::string& path : files) {
    std::string bytes = testsupport::ReadFile(path);
    // Every length for small files, a spread of lengths (chunk and line
    // boundaries among them by chance) for the larger ones.
    size_t step = bytes.size() <= 2048 ? 1 : bytes.size() / 400;
    for (size_t length = 0; length <= bytes.size(); length += step)
      ASSERT_NO_FATAL_FAILURE(
          LoadWithEveryReader(bytes.substr(0, length), path + " cut at " + std::to_string(length)));
  }
}

TEST(DamagedModelFiles, BytesChanged) {
  std::mt19937 random(20240517);
  for (const std::string& path : ModelFiles()) {
    const std::string bytes = testsupport::ReadFile(path);
    if (bytes.empty())
      continue;
    for (int trial = 0; trial < 150; ++trial) {
      std::string damaged = bytes;
      int changes = 1 + static_cast<int>(random() % 4);
      for (int c = 0; c < changes; ++c) {
        size_t at = random() % damaged.size();
        // Lengths and counts are where damage hurts: set whole bytes to
        // extremes as often as to noise.
        const char values[] = {'\0', '\xFF', '\x7F', '\x80', static_cast<char>(random())};
        damaged[at] = values[random() % 5];
      }
      ASSERT_NO_FATAL_FAILURE(LoadWithEveryReader(damaged, path + " trial " + std::to_string(trial)));
    }
  }
}

} // namespace

namespace {

// The fuzz target's replay program over the same files and its own cuts and
// damaged copies of them: it aborts on any mesh that names a point it does
// not have.
TEST(DamagedModelFiles, ReplayThroughTheFuzzTarget) {
  std::vector<std::string> args = {"--mutate", CORV_TEST_DATA_DIR "/modelio"};
  if (!testsupport::FixturesDir().empty()) {
    args.push_back(testsupport::FixturesDir() + "/real/3ds");
    args.push_back(testsupport::FixturesDir() + "/generated/3ds");
  }
  auto run = testsupport::RunProgram(CORV_MODELFILE_REPLAY, args);
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_NE(run.output.find(" inputs from "), std::string::npos) << run.output;
}

} // namespace
