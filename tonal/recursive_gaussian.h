#pragma once
// Recursive Gaussian blur of Young, van Vliet and van Ginkel (2002), run forward and backward,
// with the boundary conditions of Triggs and Sdika (2006): a fixed number of multiply-adds per
// value whatever sigma. Sums are formed in extended precision; where a value is kept between
// steps, its type is part of the result.

#include <functional>

#include "tonal/plane.h"

namespace mondoray {

struct TRecursiveGaussian {
  double q, a1, a2, a3, B;
  double M[3][3];  // boundary matrix
};

TRecursiveGaussian RecursiveGaussianCoefficients(double sigma);

// Filters each row x[r][0..n) into out[r][0..n), n >= 3. The forward values go through out; the
// three previous values of each run are held as doubles.
void GaussianRows(const TRecursiveGaussian& k, const float* const* x, float* const* out, int rows, int n);

// Filters the columns x1..x2-1 of plane (at least 3 rows) in place, walking all of them row by
// row; the previous rows of each run are held as singles. Every value the backward run writes is
// y + add while the recursion continues with y. rowDone() follows each row of the forward run
// (top down) and each row of the backward run (bottom up); before it, finished(y) may use the
// final values x1..x2-1 of row y while they are at hand.
void GaussianColumns(const TRecursiveGaussian& k, FloatPlane& plane, double add, int x1, int x2,
                     const std::function<void()>& rowDone, const std::function<void(int y)>& finished = {});

}  // namespace mondoray
