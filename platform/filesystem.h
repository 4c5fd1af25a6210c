// FILESYSTEM: the one way every reader and writer opens, reads, writes,
// positions and closes files. Streams are the standard library's; the caller
// owns the handle and closes it with Close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dciclass.h"

// Open flags; the stream mode text is built from them bit by bit.
constexpr int FILE_WRITE = 0x001;
constexpr int FILE_UPDATE = 0x002;
constexpr int FILE_APPEND = 0x010;
constexpr int FILE_TEXT = 0x100;
constexpr int FILE_BINARY = 0x200;

class FILESYSTEM : public DCIClass {
public:
  FILESYSTEM() = default;
  ~FILESYSTEM() override = default;

  int Init() override { return 1; }
  void DeInit() override {}

  // Builds the mode text of the flags into modeText (16 bytes).
  static void BuildModeText(int flags, char modeText[16]);

  // Null when the file cannot be opened; records no error itself.
  FILE* Open(const char* fileName, int flags);
  // 1 when the stream closed cleanly; 0 (with ERROR_FILE and the reason) when
  // a transfer on it failed or its last buffered bytes could not be written.
  int Close(FILE* stream);
  // origin: 0 from the start, 1 from the current position, 2 from the end.
  // Offsets, positions and sizes are 64-bit: files of any size.
  int Seek(FILE* stream, int64_t offset, int origin);
  // 1 if exactly one block of count bytes moved; otherwise 0 and ERROR_FILE.
  int Read(FILE* stream, void* buffer, size_t count);
  int Write(FILE* stream, const void* buffer, size_t count);
  // Next byte 0..255, or -1 at the end of the file or on an error.
  int GetCh(FILE* stream);
  void PutCh(FILE* stream, int ch);
  int64_t GetPos(FILE* stream);
  // Size in bytes; the stream position is unchanged afterwards.
  int64_t GetSize(FILE* stream);

  // The system's error number (errno) of the last failed open, transfer,
  // close or replace on this thread; 0 when none failed since it was reset.
  static int GetReason();
  static void SetReason(int code);
  // ": " and the text of that reason, or "" when there is none: for messages.
  static std::string GetReasonText();
};
