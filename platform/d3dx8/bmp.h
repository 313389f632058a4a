// A look at a BMP file's headers before SDL reads it, so that a damaged or
// absurd file is refused here and never makes SDL read past the data or
// allocate a huge picture.
#pragma once

#include <cstddef>

namespace d3dx8 {

// The largest side of a picture the loader takes.
constexpr int kMaxPictureSide = 4096;

// Null when the file is a BMP of a kind SDL reads and holds all the data its
// headers promise; otherwise what is wrong with it.
const char* CheckBmp(const unsigned char* data, size_t size);

}  // namespace d3dx8
