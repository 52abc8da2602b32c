#pragma once
// Recursive Gaussian blur of Young, van Vliet and van Ginkel (2002), run forward and backward,
// with the boundary conditions of Triggs and Sdika (2006): a fixed number of multiply-adds per
// value whatever sigma. Sums are formed in extended precision; where a value is kept between
// steps, its type is part of the result.

#include <functional>

#include "tonal/plane.h"

namespace mondoray {

struct RecursiveGaussian {
  double q, a1, a2, a3, B;
  double M[3][3];  // boundary matrix
};

RecursiveGaussian RecursiveGaussianCoefficients(double sigma);

// Filters each row x[r][0..n) into out[r][0..n), n >= 3. The forward values go through out; the
// three previous values of each run are held as doubles.
void GaussianRows(const RecursiveGaussian& k, const float* const* x, float* const* out, int rows, int n);

// Filters the columns x1..x2-1 of plane (at least 3 rows) in place, walking all of them row by
// row; the previous rows of each run are held as singles. Every value the backward run writes is
// y + add while the recursion continues with y. rowDone() follows each row of the forward run
// (top down) and each row of the backward run (bottom up); before it, finished(y) may use the
// final values x1..x2-1 of row y while they are at hand.
void GaussianColumns(const RecursiveGaussian& k, FloatPlane& plane, double add, int x1, int x2,
                     const std::function<void()>& rowDone, const std::function<void(int y)>& finished = {});

// The column runs of GaussianColumns a block of rows at a time, for a caller that holds only a few
// rows of the plane at once; the values are those GaussianColumns makes. Rows hold width columns.
// start := the state before the first row, from that row's input.
void GaussianColumnStart(const RecursiveGaussian& k, const float* firstRow, float* start, int width);
// u := what the backward run takes from the last row's input (read before its forward step).
void GaussianColumnEnd(const RecursiveGaussian& k, const float* lastRow, float* u, int width);
// Forward over rows[0..count) in place, after the forward rows w1, w2, w3 (the newest first).
void GaussianColumnsForward(const RecursiveGaussian& k, float* const* rows, int count, const float* w1, const float* w2,
                            const float* w3, int width);
// y[0], y[1], y[2] := the backward run's start from u and the last three forward rows;
// last := y[0] + add.
void GaussianColumnsBoundary(const RecursiveGaussian& k, const float* u, float* last, const float* last2,
                             const float* last3, float* const* y, double add, int width);
// Backward over rows[count-1..0] in place after y[0], y[1], y[2] (the newest first), each value
// written plus add; the three buffers rotate so that y[0] holds the newest at the end.
void GaussianColumnsBackward(const RecursiveGaussian& k, float* const* rows, int count, float** y, double add, int width);

}  // namespace mondoray
