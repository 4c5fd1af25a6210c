// FLICWALKER: reads the packets of one FLIC chunk, every read checked against
// the chunk's end, and hands what they say to a sink. The player's sink
// writes pixels and colours (clipped to the image and the palette); the
// converter's sink rewrites the same bytes in place, so both walk a chunk the
// same way.
#pragma once

#include <cstdint>

#include "imageio/flicfile.h"

// A sink offers:
//   Literal(row, x, bytes, n)  n pixel bytes at (x, row) onward
//   Run(row, x, value, n)      one pixel byte repeated n times
//   RunWord(row, x, pair, n)   one pair of pixel bytes repeated n times
//   Color(index, rgb)          one palette entry (index is 0..255)
// Pointers are into the chunk data. Rows and columns may lie beyond the image;
// the sink clips.
class FLICWALKER {
public:
  FLICWALKER(uint8_t* data, int32_t size, int width, int height)
      : pos(data), end(data + (size > 0 ? size : 0)), width(width), height(height) {}

  // The pixel chunk of the given type (byte delta, word delta, run-length
  // frame or raw frame); 0 for any other type.
  template <typename SINK> int Pixels(int type, SINK& sink) {
    switch (type) {
    case FLIC_CHUNK_BYTE_DELTA:
      return ByteDelta(sink);
    case FLIC_CHUNK_WORD_DELTA:
      return WordDelta(sink);
    case FLIC_CHUNK_BYTE_RUN:
      return ByteRun(sink);
    case FLIC_CHUNK_RAW:
      return Copy(sink);
    default:
      return 0;
    }
  }

  // Each returns 1 when the chunk was read to its end or stopped at the
  // image's or palette's edge, 0 when its data ran out first or it holds a
  // word the format does not allow.

  // Colour packets: skip byte, count byte (0 means 256), count RGB triples.
  // There is no pad byte after an odd count.
  template <typename SINK> int Color(SINK& sink) {
    int packets = 0;
    if (!Word(packets))
      return 0;
    int index = 0;
    for (int p = 0; p < packets; ++p) {
      int skip = 0, count = 0;
      if (!Byte(skip) || !Byte(count))
        return 0;
      index += skip;
      if (count == 0)
        count = 256;
      for (int k = 0; k < count; ++k, ++index) {
        if (index > 255)
          return 1; // indices only grow: nothing more can land
        uint8_t* rgb = Take(3);
        if (rgb == nullptr)
          return 0;
        sink.Color(index, rgb);
      }
    }
    return 1;
  }

  // Byte delta: lines to skip, line count; per line a packet count, per
  // packet a column skip and a size (below 80h literal, else a run).
  template <typename SINK> int ByteDelta(SINK& sink) {
    int row = 0, lines = 0;
    if (!Word(row) || !Word(lines))
      return 0;
    for (int l = 0; l < lines; ++l, ++row) {
      if (row >= height)
        return 1;
      int packets = 0;
      if (!Byte(packets))
        return 0;
      int x = 0;
      for (int p = 0; p < packets; ++p) {
        int skip = 0, size = 0;
        if (!Byte(skip) || !Byte(size))
          return 0;
        x += skip;
        if (size < 0x80) {
          uint8_t* bytes = Take(size);
          if (bytes == nullptr)
            return 0;
          sink.Literal(row, x, bytes, size);
          x += size;
        } else {
          int n = 256 - size;
          uint8_t* value = Take(1);
          if (value == nullptr)
            return 0;
          sink.Run(row, x, value, n);
          x += n;
        }
      }
    }
    return 1;
  }

  // Word delta: line count; per line, words up to the packet count: top bits
  // 11 skip lines, 10 put the low byte in the line's last pixel, 00 the packet
  // count, 01 is not allowed. Packets hold words (pixel pairs).
  template <typename SINK> int WordDelta(SINK& sink) {
    int lines = 0;
    if (!Word(lines))
      return 0;
    int row = 0;
    for (int l = 0; l < lines; ++l, ++row) {
      int packets = -1;
      while (packets < 0) {
        uint8_t* word = Take(2);
        if (word == nullptr)
          return 0;
        int w = word[0] | (word[1] << 8);
        switch (w >> 14) {
        case 3:
          row += 0x10000 - w;
          if (row >= height)
            return 1;
          break;
        case 2:
          sink.Literal(row, width - 1, word, 1);
          break;
        case 1:
          return 0;
        default:
          packets = w;
          break;
        }
      }
      if (row >= height)
        return 1;
      int x = 0;
      for (int p = 0; p < packets; ++p) {
        int skip = 0, size = 0;
        if (!Byte(skip) || !Byte(size))
          return 0;
        x += skip;
        if (size < 0x80) {
          uint8_t* bytes = Take(2 * size);
          if (bytes == nullptr)
            return 0;
          sink.Literal(row, x, bytes, 2 * size);
          x += 2 * size;
        } else {
          int n = 256 - size;
          uint8_t* pair = Take(2);
          if (pair == nullptr)
            return 0;
          sink.RunWord(row, x, pair, n);
          x += 2 * n;
        }
      }
    }
    return 1;
  }

  // Run-length frame: per row a packet count byte, then packets until the row
  // is full: size below 80h repeats the next byte, else 256 - size literals.
  // The row is filled to the width whatever the count says: writers cannot
  // store more than 255 packets there, and common readers ignore it.
  template <typename SINK> int ByteRun(SINK& sink) {
    for (int row = 0; row < height; ++row) {
      int count = 0;
      if (!Byte(count))
        return 0;
      int x = 0;
      while (x < width) {
        int size = 0;
        if (!Byte(size))
          return 0;
        if (size < 0x80) {
          uint8_t* value = Take(1);
          if (value == nullptr)
            return 0;
          sink.Run(row, x, value, size);
          x += size;
        } else {
          int n = 256 - size;
          uint8_t* bytes = Take(n);
          if (bytes == nullptr)
            return 0;
          sink.Literal(row, x, bytes, n);
          x += n;
        }
      }
    }
    return 1;
  }

  // Raw frame: width x height bytes, row after row; a short chunk gives what
  // it holds and reports failure.
  template <typename SINK> int Copy(SINK& sink) {
    for (int row = 0; row < height; ++row) {
      int n = Remaining() < width ? static_cast<int>(Remaining()) : width;
      if (n > 0)
        sink.Literal(row, 0, Take(n), n);
      if (n < width)
        return 0;
    }
    return 1;
  }

private:
  uint8_t* pos;
  uint8_t* end;
  int width;
  int height;

  int64_t Remaining() const { return end - pos; }
  uint8_t* Take(int n) {
    if (n < 0 || Remaining() < n)
      return nullptr;
    uint8_t* at = pos;
    pos += n;
    return at;
  }
  bool Byte(int& value) {
    uint8_t* at = Take(1);
    if (at == nullptr)
      return false;
    value = at[0];
    return true;
  }
  bool Word(int& value) {
    uint8_t* at = Take(2);
    if (at == nullptr)
      return false;
    value = at[0] | (at[1] << 8);
    return true;
  }
};
