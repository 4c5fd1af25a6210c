// ERRORHANDLER: keeps the code of the most recent failure for the whole run.
#pragma once

#include <cstdint>

#include "platform/systemtool.h"

constexpr int ERROR_NONE = 0;    // initial value only
constexpr int ERROR_MEMORY = 2;  // an object or buffer was not created
constexpr int ERROR_INVALID = 4; // an argument or a file's contents are not acceptable
constexpr int ERROR_FILE = 5;    // a file did not open, or a transfer fell short

class ERRORHANDLER : public SYSTEMTOOL {
public:
  ERRORHANDLER() = default;
  ~ERRORHANDLER() override = default;

  // Replaces the previous code; nothing ever resets it to ERROR_NONE.
  void SetError(int code) { errorCode = code; }
  int GetError() const { return errorCode; }

private:
  int32_t errorCode = ERROR_NONE;
};
