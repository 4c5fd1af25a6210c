// Copying a name into a fixed field without running past it.
#pragma once

#include <cstring>

// Copies at most N - 1 characters and the terminator; null gives "".
template <int N> void CopyName(char (&field)[N], const char* text) {
  if (text == nullptr) {
    field[0] = '\0';
    return;
  }
  std::strncpy(field, text, N - 1);
  field[N - 1] = '\0';
}
