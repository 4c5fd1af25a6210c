// Replays files through a fuzz target without libFuzzer: every file named,
// every file under every folder named, and with --mutate deterministic
// variants of each (cut short at eight points, bytes overwritten). A fault
// shows as a crash or a sanitizer report; the exit status is 0 otherwise.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Run(const std::vector<uint8_t>& bytes) {
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Variants of one input, the same on every run.
int RunMutations(const std::vector<uint8_t>& original, uint32_t seed) {
  int count = 0;
  for (int k = 1; k < 8; ++k) {
    Run(std::vector<uint8_t>(original.begin(),
                             original.begin() + static_cast<long>(original.size() * k / 8)));
    ++count;
  }
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (int variant = 0; variant < 24 && !original.empty(); ++variant) {
    std::vector<uint8_t> bytes = original;
    int changes = 1 + static_cast<int>(next() % 4);
    for (int c = 0; c < changes; ++c) {
      // Headers decide the most, so half the changes fall in the first 64 bytes.
      size_t span = (next() % 2 == 0) ? std::min<size_t>(64, bytes.size()) : bytes.size();
      size_t at = next() % span;
      uint32_t kind = next() % 4;
      bytes[at] = kind == 0   ? 0x00
                  : kind == 1 ? 0xFF
                  : kind == 2 ? static_cast<uint8_t>(bytes[at] ^ (1u << (next() % 8)))
                              : static_cast<uint8_t>(next());
    }
    Run(bytes);
    ++count;
  }
  return count;
}

} // namespace

int main(int argc, char** argv) {
  bool mutate = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--mutate") {
      mutate = true;
    } else if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
        if (entry.is_regular_file())
          files.push_back(entry.path().string());
    } else {
      files.push_back(arg);
    }
  }
  std::sort(files.begin(), files.end());
  int inputs = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    std::vector<uint8_t> bytes = ReadAll(files[i]);
    Run(bytes);
    ++inputs;
    if (mutate)
      inputs += RunMutations(bytes, static_cast<uint32_t>(i + 1));
  }
  std::printf("%d inputs from %zu files\n", inputs, files.size());
  return 0;
}
