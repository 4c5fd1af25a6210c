// Screenshots from the window: the picture as a paletted PNG (the capture
// format) under the next free number, so that none is ever overwritten.
#pragma once

#include <string>

#include "platform/pc/monitor.h"

// Writes folder/baseName-0001.png, or -0002 and so on: the first number whose
// file does not exist yet, claimed before it is written. Returns the path,
// or "" with a message in error.
std::string SaveScreenshot(const MONITORPICTURE& picture, const std::string& folder,
                           const std::string& baseName, std::string& error);

// Claims folder/baseName-NNNN.extension (".png", say) under the first
// number whose file does not exist, nor its sibling with siblingExtension
// when one is given: created empty, so two programs never take one name.
// Returns the path without the extension, or "" with a message in error.
std::string ClaimNumberedName(const std::string& folder, const std::string& baseName,
                              const std::string& extension, const std::string& siblingExtension,
                              std::string& error);
