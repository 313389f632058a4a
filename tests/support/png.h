// Saves pictures that tests make, so that a person can look at them.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// Writes a 0xAARRGGBB picture, row by row, as an RGB PNG file (alpha is
// dropped). Returns false when the file cannot be written.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height);

}  // namespace testsupport
