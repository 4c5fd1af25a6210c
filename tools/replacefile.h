// Writing a file so that it is never seen half written: into a temporary
// file beside the target, renamed over the target once complete.
#pragma once

#include <functional>
#include <string>

// write gets the temporary file's name and says whether it wrote it all.
// Returns "" on success or a message; the target is untouched on failure.
std::string ReplaceFile(const std::string& target, const std::function<bool(const std::string&)>& write);
