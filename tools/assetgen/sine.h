// A sine computed with plain arithmetic only, so every machine gets the same
// bits (library sin() may differ in its last bit between versions).
#pragma once

namespace assetgen {

// sin(2 pi t): t in turns.
double SinTurns(double t);
inline double CosTurns(double t) { return SinTurns(t + 0.25); }

}  // namespace assetgen
