// Builds small FLI and FLC files byte by byte for the tests: a header, frames
// and chunks with their sizes filled in.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

inline void PutWord(Bytes& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

inline void PutLong(Bytes& out, uint32_t value) {
  PutWord(out, static_cast<int>(value & 0xFFFF));
  PutWord(out, static_cast<int>(value >> 16));
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A chunk: 6-byte header (size includes it) and its data.
inline Bytes Chunk(int type, const Bytes& data) {
  Bytes out;
  PutLong(out, static_cast<uint32_t>(data.size() + 6));
  PutWord(out, type);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A frame of the given chunks (each already built with Chunk).
inline Bytes Frame(const std::vector<Bytes>& chunks) {
  Bytes body;
  for (const Bytes& chunk : chunks)
    body.insert(body.end(), chunk.begin(), chunk.end());
  Bytes out;
  PutLong(out, static_cast<uint32_t>(body.size() + 16));
  PutWord(out, 0xF1FA);
  PutWord(out, static_cast<int>(chunks.size()));
  out.insert(out.end(), 8, 0);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A 128-byte header followed by the frames.
inline Bytes Flic(int type, int numFrames, int width, int height, int speed,
                  const std::vector<Bytes>& frames) {
  Bytes out;
  PutLong(out, 0); // file size: not read
  PutWord(out, type);
  PutWord(out, numFrames);
  PutWord(out, width);
  PutWord(out, height);
  PutWord(out, 8);
  PutWord(out, 0);
  PutWord(out, speed);
  out.resize(128, 0);
  for (const Bytes& frame : frames)
    out.insert(out.end(), frame.begin(), frame.end());
  uint32_t size = static_cast<uint32_t>(out.size());
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<uint8_t>(size >> (8 * i));
  return out;
}

inline std::string AsString(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

} // namespace testsupport
