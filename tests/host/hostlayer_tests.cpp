// The layering: no code outside the host includes SDL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Walks the listed source folders, keeps each .h or .cpp line that includes a header whose name
// starts with SDL, and expects none to be left.
TEST(HostLayer, NoCodeOutsideTheHostIncludesSdl) {
  namespace fs = std::filesystem;
  const fs::path root = CORV_SOURCE_DIR;
  std::vector<std::string> offenders;
  for (const char* folder : {"platform", "graphics", "imageio", "scene", "raster", "modelio", "app", "tools",
                             "bench", "tests", "fuzz"}) {
    if (!fs::exists(root / folder))
      continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp"))
        continue;
      std::ifstream in(e.path());
      std::string line;
      while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string hash, header;
        // Splitting on blanks lets an indented directive match too, and rfind at position 0 tests
        // the start of the name.
        if (words >> hash >> header && hash == "#include" &&
            (header.rfind("<SDL", 0) == 0 || header.rfind("\"SDL", 0) == 0))
          offenders.push_back(fs::relative(e.path(), root).string() + ": " + line);
      }
    }
  }
  // The message is built only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(offenders.empty()) << offenders.front();
}
