// The music classes that CoCreateInstance makes.
#pragma once

namespace dmusic {

// Puts the performance, loader and composer into CoCreateInstance's table.
// COM calls it itself: a static initialiser in this library would be dropped
// by the linker.
void RegisterClasses();

}  // namespace dmusic
