#include "tools/assetgen/sine.h"

#include <cmath>

namespace assetgen {

double SinTurns(double t) {
  t -= std::floor(t);  // floor is exact
  // Fold onto a quarter turn either side of zero, where the series is short.
  if (t > 0.75) {
    t -= 1.0;
  } else if (t > 0.25) {
    t = 0.5 - t;
  }
  const double x = t * 6.283185307179586;
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 9; ++n) {
    term *= -x2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

}  // namespace assetgen
