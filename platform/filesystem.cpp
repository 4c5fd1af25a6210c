// FILESYSTEM: thin layer over the standard library's buffered streams.
#include "platform/filesystem.h"

#include <cerrno>
#include <cstring>

#include "platform/globals.h"

namespace {
// Shared by all the methods below, one copy per thread, so a failure on one thread never shows in
// another's message. A success does not clear it: a caller that wants the reason of one operation
// resets it with SetReason first.
thread_local int reason = 0;
} // namespace

int FILESYSTEM::GetReason() {
  return reason;
}
void FILESYSTEM::SetReason(int code) {
  reason = code;
}
std::string FILESYSTEM::GetReasonText() {
  return reason != 0 ? std::string(": ") + std::strerror(reason) : "";
}

// The buffer is zeroed first because each strcat looks for a terminator. FILE_WRITE | FILE_BINARY
// gives "wb"; no flags at all give "r".
void FILESYSTEM::BuildModeText(int flags, char modeText[16]) {
  std::memset(modeText, 0, 16);
  if ((flags & FILE_WRITE) == 0)
    std::strcat(modeText, "r");
  if (flags & FILE_WRITE)
    std::strcat(modeText, "w");
  if (flags & FILE_UPDATE)
    std::strcat(modeText, "w+");
  if (flags & FILE_APPEND)
    std::strcat(modeText, "a");
  if (flags & FILE_TEXT)
    std::strcat(modeText, "t");
  if (flags & FILE_BINARY)
    std::strcat(modeText, "b");
}

FILE* FILESYSTEM::Open(const char* fileName, int flags) {
  if (fileName == nullptr)
    return nullptr;
  char modeText[16];
  BuildModeText(flags, modeText);
  // The C library of this machine takes no "t"; text is its default.
  char libraryMode[16] = {};
  size_t n = 0;
  // FILE_TEXT alone arrives as "rt" and leaves as "r". The bound on n keeps the last zero as
  // terminator.
  for (const char* p = modeText; *p != '\0' && n < sizeof(libraryMode) - 1; ++p)
    if (*p != 't')
      libraryMode[n++] = *p;
  FILE* stream = std::fopen(fileName, libraryMode);
  if (stream == nullptr)
    reason = errno;
  return stream;
}

int FILESYSTEM::Close(FILE* stream) {
  if (stream == nullptr)
    return 0;
  int code = 0;
  // The stream's error flag outlasts a failed transfer, so an earlier failure is reported here
  // even if fclose succeeds, and its number takes precedence. fclose runs either way, which
  // releases the handle.
  if (std::ferror(stream))
    code = reason != 0 ? reason : EIO;
  if (std::fclose(stream) != 0 && code == 0)
    code = errno;
  if (code == 0)
    return 1;
  reason = code;
  errorHandler.SetError(ERROR_FILE);
  return 0;
}

int FILESYSTEM::Seek(FILE* stream, int64_t offset, int origin) {
  // An origin other than 1 or 2 counts from the start. The result is fseeko's: 0 on success,
  // unlike Read and Write.
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  return fseeko(stream, static_cast<off_t>(offset), whence);
}

int FILESYSTEM::Read(FILE* stream, void* buffer, size_t count) {
  // One item of count bytes, so a partial block counts as failure. A plain end of file leaves
  // reason as it was.
  if (std::fread(buffer, count, 1, stream) != 1) {
    if (std::ferror(stream))
      reason = errno;
    errorHandler.SetError(ERROR_FILE);
    return 0;
  }
  return 1;
}

int FILESYSTEM::Write(FILE* stream, const void* buffer, size_t count) {
  if (std::fwrite(buffer, count, 1, stream) != 1) {
    if (std::ferror(stream))
      reason = errno;
    errorHandler.SetError(ERROR_FILE);
    return 0;
  }
  return 1;
}

int FILESYSTEM::GetCh(FILE* stream) {
  int ch = std::fgetc(stream);
  return ch == EOF ? -1 : ch;
}

void FILESYSTEM::PutCh(FILE* stream, int ch) {
  // The caller gets no result; the failure surfaces when Close checks the stream.
  if (std::fputc(ch & 0xFF, stream) == EOF)
    reason = errno;
}

int64_t FILESYSTEM::GetPos(FILE* stream) {
  off_t pos = ftello(stream);
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

int64_t FILESYSTEM::GetSize(FILE* stream) {
  int64_t pos = GetPos(stream);
  Seek(stream, 0, 2);
  int64_t size = GetPos(stream);
  Seek(stream, pos, 0);
  return size;
}
