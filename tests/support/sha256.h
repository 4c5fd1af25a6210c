// SHA-256 of a byte block as lower-case hex, the one digest of the tests: the
// reference decodes of the shared fixtures give their pictures as such.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

std::string Sha256Hex(const uint8_t* data, size_t size);
std::string Sha256Hex(const std::string& bytes);

} // namespace testsupport
