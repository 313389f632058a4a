// The one way the stand-ins read a game file: whole, bounded in size, and
// only when it is a regular file, so a named pipe or a device in its place
// is refused at once instead of blocking or never ending.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sdl {

// The file's bytes, or false with what is wrong in `reason` (the system's
// error text, "not a regular file", or the size bound it passes).
bool ReadRegularFile(const std::string& path, size_t largest, std::vector<uint8_t>* bytes, std::string* reason);

}  // namespace sdl
