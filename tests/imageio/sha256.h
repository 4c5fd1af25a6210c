// SHA-256 of a byte block as lower-case hex: the reference decodes of the
// shared fixtures give their frames as such digests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

std::string Sha256Hex(const uint8_t* data, size_t size);

} // namespace testsupport
