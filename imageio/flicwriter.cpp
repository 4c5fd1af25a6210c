// FLICWRITER: the FLC header, frames of chunks, and the chunk encoders.
// Chunks are padded to an even size, which their size includes; readers
// stop at the data's own end.
#include "imageio/flicwriter.h"

#include <algorithm>
#include <cstring>

#include "imageio/flicfile.h"

namespace {

void PutWord(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void PutLong(std::vector<uint8_t>& out, uint32_t value) {
  PutWord(out, static_cast<int>(value & 0xFFFF));
  PutWord(out, static_cast<int>(value >> 16));
}

void SetLong(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// One row of a byte-run frame: runs of at least minRun equal bytes (up to
// 127) repeat a byte, everything else goes as literals (up to 128). Returns
// the number of packets.
int ByteRunRow(const uint8_t* row, int width, int minRun, std::vector<uint8_t>& out) {
  int packets = 0;
  int x = 0;
  while (x < width) {
    int run = 1;
    while (x + run < width && run < 127 && row[x + run] == row[x])
      ++run;
    if (run >= minRun) {
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(row[x]);
      x += run;
      ++packets;
      continue;
    }
    // A literal up to the next run worth its own packet.
    int end = x + run;
    while (end < width && end - x < 128) {
      int next = 1;
      while (end + next < width && next < minRun && row[end + next] == row[end])
        ++next;
      if (next >= minRun)
        break;
      end += next;
    }
    end = std::min(end, x + 128);
    const int n = end - x;
    out.push_back(static_cast<uint8_t>(256 - n));
    out.insert(out.end(), row + x, row + end);
    x = end;
    ++packets;
  }
  return packets;
}

// One row of a word delta: its packets after the packet count word. Words
// are pixel pairs; a trailing odd pixel is left to the caller.
int WordDeltaRow(const uint8_t* before, const uint8_t* row, int words, std::vector<uint8_t>& out) {
  auto word = [](const uint8_t* p, int i) { return static_cast<int>(p[2 * i] | (p[2 * i + 1] << 8)); };
  auto changed = [&](int i) { return word(before, i) != word(row, i); };
  int packets = 0;
  int x = 0; // in words
  while (true) {
    int i = x;
    while (i < words && !changed(i))
      ++i;
    if (i >= words)
      break;
    // The column skip is a byte of pixels: longer skips take empty packets.
    while (i - x > 127) {
      out.push_back(254);
      out.push_back(0);
      x += 127;
      ++packets;
    }
    out.push_back(static_cast<uint8_t>(2 * (i - x)));
    int run = 1;
    while (i + run < words && run < 128 && word(row, i + run) == word(row, i))
      ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(256 - run));
      out.push_back(row[2 * i]);
      out.push_back(row[2 * i + 1]);
      x = i + run;
    } else {
      // Literal words until two unchanged words in a row, or a run of three.
      int end = i + 1;
      while (end < words && end - i < 127) {
        if (!changed(end) && (end + 1 >= words || !changed(end + 1)))
          break;
        if (end + 2 < words && word(row, end) == word(row, end + 1) && word(row, end) == word(row, end + 2))
          break;
        ++end;
      }
      out.push_back(static_cast<uint8_t>(end - i));
      out.insert(out.end(), row + 2 * i, row + 2 * end);
      x = end;
    }
    ++packets;
  }
  return packets;
}

} // namespace

void FLICWRITER::EncodeByteRun(const uint8_t* pixels, int width, int height, std::vector<uint8_t>& out) {
  out.clear();
  std::vector<uint8_t> row;
  for (int y = 0; y < height; ++y) {
    const uint8_t* source = pixels + static_cast<size_t>(y) * width;
    // The packet count is one byte: rows that would need more packets take
    // longer runs only, down to all literals (at most width / 128 + 1).
    int packets = 0;
    for (int minRun = 3;; minRun *= 2) {
      row.clear();
      packets = ByteRunRow(source, width, minRun, row);
      if (packets <= 255 || minRun > width)
        break;
    }
    out.push_back(static_cast<uint8_t>(std::min(packets, 255)));
    out.insert(out.end(), row.begin(), row.end());
  }
}

bool FLICWRITER::EncodeWordDelta(const uint8_t* before, const uint8_t* current, int width, int height,
                                 std::vector<uint8_t>& out) {
  out.assign(2, 0); // the line count, filled in below
  const int words = width / 2;
  const bool odd = (width & 1) != 0;
  std::vector<uint8_t> packets;
  int lines = 0;
  int skipped = 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* b = before + static_cast<size_t>(y) * width;
    const uint8_t* c = current + static_cast<size_t>(y) * width;
    packets.clear();
    const int count = WordDeltaRow(b, c, words, packets);
    const bool lastChanged = odd && b[width - 1] != c[width - 1];
    if (count == 0 && !lastChanged) {
      ++skipped;
      continue;
    }
    while (skipped > 0) {
      const int n = std::min(skipped, 0x3FFF);
      PutWord(out, 0x10000 - n);
      skipped -= n;
    }
    if (lastChanged)
      PutWord(out, 0x8000 | c[width - 1]);
    PutWord(out, count);
    out.insert(out.end(), packets.begin(), packets.end());
    ++lines;
  }
  out[0] = static_cast<uint8_t>(lines & 0xFF);
  out[1] = static_cast<uint8_t>(lines >> 8);
  return lines > 0;
}

bool FLICWRITER::EncodeColors(const uint8_t* before, const uint8_t* current, std::vector<uint8_t>& out) {
  out.assign(2, 0);
  int packets = 0;
  int index = 0, last = 0; // last: the entry after the previous packet (skips fit a byte)
  while (index < 256) {
    if (before != nullptr && std::memcmp(before + 3 * index, current + 3 * index, 3) == 0) {
      ++index;
      continue;
    }
    int end = index + 1;
    while (end < 256 && (before == nullptr || std::memcmp(before + 3 * end, current + 3 * end, 3) != 0))
      ++end;
    out.push_back(static_cast<uint8_t>(index - last));
    out.push_back(static_cast<uint8_t>(end - index == 256 ? 0 : end - index));
    out.insert(out.end(), current + 3 * index, current + 3 * end);
    last = index = end;
    ++packets;
  }
  out[0] = static_cast<uint8_t>(packets);
  out[1] = 0;
  return packets > 0;
}

bool FLICWRITER::Put(const std::vector<uint8_t>& bytes) {
  if (failed || bytes.empty())
    return !failed;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    failed = true;
  size += static_cast<int64_t>(bytes.size());
  return !failed;
}

bool FLICWRITER::Start(FILE* openFile, int w, int h, int speedMs) {
  file = openFile;
  width = w;
  height = h;
  frames = 0;
  size = 0;
  secondFrame = 0;
  failed = file == nullptr || w <= 0 || h <= 0 || w > 65535 || h > 65535;
  if (failed)
    return false;
  previous.assign(static_cast<size_t>(w) * h, 0);
  previousRgb.assign(768, 0);
  std::vector<uint8_t> header;
  PutLong(header, 0); // the file size, by Finish
  PutWord(header, FLIC_TYPE_FLC);
  PutWord(header, 0); // frames, by Finish
  PutWord(header, w);
  PutWord(header, h);
  PutWord(header, 8); // bits a pixel
  PutWord(header, 3); // flags: the file was written whole
  PutLong(header, static_cast<uint32_t>(std::max(speedMs, 0)));
  header.resize(FLIC_HEADER_SIZE, 0);
  return Put(header);
}

void FLICWRITER::AddChunk(int type, const std::vector<uint8_t>& data) {
  const size_t padded = data.size() + (data.size() & 1);
  PutLong(frame, static_cast<uint32_t>(padded + FLIC_CHUNK_HEADER_SIZE));
  PutWord(frame, type);
  frame.insert(frame.end(), data.begin(), data.end());
  if (padded != data.size())
    frame.push_back(0);
  ++chunkCount;
}

bool FLICWRITER::AddFrame(const uint8_t* pixels, const uint8_t* rgb) {
  if (failed || file == nullptr)
    return false;
  if (frames >= MAX_FRAMES)
    return false;
  const size_t count = static_cast<size_t>(width) * height;
  frame.assign(FLIC_FRAME_HEADER_SIZE, 0);
  chunkCount = 0;
  if (EncodeColors(frames == 0 ? nullptr : previousRgb.data(), rgb, chunk))
    AddChunk(FLIC_CHUNK_COLOR_8BIT, chunk);

  // The pixels: the smallest chunk that makes them from the previous frame.
  // (No black chunk: common readers fail on it, and a black byte run is
  // only a few bytes a row.)
  if (frames == 0 || std::memcmp(previous.data(), pixels, count) != 0) {
    EncodeByteRun(pixels, width, height, chunk);
    int type = FLIC_CHUNK_BYTE_RUN;
    if (frames > 0 && EncodeWordDelta(previous.data(), pixels, width, height, candidate) &&
        candidate.size() < chunk.size()) {
      chunk.swap(candidate);
      type = FLIC_CHUNK_WORD_DELTA;
    }
    if (chunk.size() > count) {
      chunk.assign(pixels, pixels + count);
      type = FLIC_CHUNK_RAW;
    }
    AddChunk(type, chunk);
  }
  SetLong(frame.data(), static_cast<uint32_t>(frame.size()));
  frame[4] = FLIC_FRAME_TYPE & 0xFF;
  frame[5] = FLIC_FRAME_TYPE >> 8;
  frame[6] = static_cast<uint8_t>(chunkCount & 0xFF);
  frame[7] = static_cast<uint8_t>(chunkCount >> 8);
  if (frames == 1)
    secondFrame = size;
  if (!Put(frame))
    return false;
  std::memcpy(previous.data(), pixels, count);
  std::memcpy(previousRgb.data(), rgb, 768);
  ++frames;
  return true;
}

bool FLICWRITER::Finish() {
  if (failed || file == nullptr)
    return false;
  uint8_t fields[4];
  auto at = [&](long offset, const uint8_t* bytes, size_t n) {
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, n, file) == n;
  };
  bool ok = true;
  SetLong(fields, static_cast<uint32_t>(size));
  ok = ok && at(0, fields, 4);
  fields[0] = static_cast<uint8_t>(frames & 0xFF);
  fields[1] = static_cast<uint8_t>(frames >> 8);
  ok = ok && at(6, fields, 2);
  // Where frames 1 and 2 start, for players that loop.
  SetLong(fields, FLIC_HEADER_SIZE);
  ok = ok && at(80, fields, 4);
  SetLong(fields, static_cast<uint32_t>(secondFrame != 0 ? secondFrame : FLIC_HEADER_SIZE));
  ok = ok && at(84, fields, 4);
  ok = ok && std::fseek(file, 0, SEEK_END) == 0 && std::fflush(file) == 0;
  failed = !ok;
  return ok;
}
