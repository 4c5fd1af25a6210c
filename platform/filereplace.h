// FILEREPLACE: writes a file so that it is never seen half written. The new
// contents go into a temporary file beside the target, which takes the
// target's place only once every byte is on disk; any failure leaves the old
// target as it was and no temporary file behind.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

class FILEREPLACE {
public:
  explicit FILEREPLACE(std::string targetName);
  // Abandons the replacement unless it was committed.
  ~FILEREPLACE();
  FILEREPLACE(const FILEREPLACE&) = delete;
  FILEREPLACE& operator=(const FILEREPLACE&) = delete;

  // The stream to write the new contents into (binary), or null with the
  // reason in GetError. Usually a new temporary file, created exclusively in
  // the folder of the file the target names (through any symbolic links), with
  // the old target's permission bits (a new target's are 666 less the umask).
  // A target that exists and is not a regular file (a device, a FIFO) is opened
  // and written in place.
  FILE* Open();
  // Flushes and closes the stream and puts the temporary file in the target's
  // place. 1 on success; 0 with the reason in GetError, the target untouched.
  int Commit();
  // Closes the stream and removes the temporary file; the target is untouched.
  void Abandon();

  // "cannot write NAME: REASON" after a failure, otherwise "".
  const std::string& GetError() const { return error; }
  // The temporary file's name while it exists ("" when writing in place).
  const std::string& GetTemporaryName() const { return temporary; }

  // The whole job in one call: write fills the stream and says whether it
  // wrote everything. Returns "" on success or the message.
  static std::string Write(const std::string& targetName, const std::function<bool(FILE*)>& write);

private:
  int Fail(int code);

  std::string target;      // the name as the caller gave it, for messages
  std::string destination; // the file that name leads to through any links
  std::string temporary;
  FILE* stream = nullptr;
  int slot = -1; // the entry that removes the temporary file on a signal
  std::string error;
};
