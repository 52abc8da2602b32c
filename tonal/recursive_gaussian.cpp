/*
 * Computes the coefficients of a third-order recursive Gaussian from sigma and applies it to whole
 * rows and to column strips of a float plane. Each application is a forward pass, then a backward
 * pass that starts from boundary states built by gaussian::Boundary. The public entry points use
 * the vector kernels when gaussian::HaveVectorKernels() holds, and the scalar Exact versions here
 * otherwise. The column filter is also offered in pieces: GaussianColumnStart, then
 * GaussianColumnsForward top down, then GaussianColumnsBoundary on the last row, then
 * GaussianColumnsBackward bottom up. GaussianColumnEnd must read the last row before it is
 * filtered forward.
 */
#include "tonal/recursive_gaussian.h"

#include <vector>

#include "tonal/recursive_gaussian_kernels.h"

namespace mondoray {

namespace gaussian {

Terms TermsOf(const RecursiveGaussian& k) {
  Terms t{};
  t.a1 = k.a1;
  t.a2 = k.a2;
  t.a3 = k.a3;
  t.b = k.B;
  t.oneMinusA = 1 - t.a1 - t.a2 - t.a3;
  t.bsq = t.b * t.b;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.m[i][j] = k.M[i][j];
  return t;
}

}  // namespace gaussian

using gaussian::Extended;
using gaussian::Terms;
using gaussian::TermsOf;

RecursiveGaussian RecursiveGaussianCoefficients(double sigma) {
  RecursiveGaussian k{};
  const Extended s = sigma;
  // q is a two-piece fit in sigma that switches at 3.556. For example, sigma 2 gives 0.5784 * 2 -
  // 0.2568 + 0.0561 * 4 = 1.1244.
  k.q = static_cast<double>(s < 3.556L ? 0.5784L * s - 0.2568L + 0.0561L * s * s : (s - 3.556L) * 0.9804L + 2.5091L);
  const Extended q = k.q;
  const double q2 = static_cast<double>(q * q);
  const double scale = static_cast<double>((1.1668L + q) * (2.21566L * q + 3.2037296485L + q2));
  k.a1 = static_cast<double>(q * (6.76492L * q + 5.7889617365L + 3 * static_cast<Extended>(q2)) / scale);
  k.a2 = static_cast<double>(-(3 * q + 3.38246L) * q2 / scale);
  k.a3 = static_cast<double>(q2 * q / scale);
  k.B = static_cast<double>(3.7381117538698L / scale);

  const Extended a1 = k.a1, a2 = k.a2, a3 = k.a3;
  // The entries of M come from the three feedback coefficients alone, and f is their shared
  // reciprocal factor. M[2][2] equals M[0][2], so it is copied below.
  const Extended f = 1 / ((1 + a1 - a2 + a3) * (1 - a1 - a2 - a3) * (1 + a2 + (a1 - a3) * a3));
  k.M[0][0] = static_cast<double>(f * (1 - a1 * a3 - a3 * a3 - a2));
  k.M[0][1] = static_cast<double>(f * (a3 + a1) * (a2 + a3 * a1));
  k.M[0][2] = static_cast<double>(f * a3 * (a1 + a3 * a2));
  k.M[1][0] = static_cast<double>(f * (a1 + a3 * a2));
  k.M[1][1] = static_cast<double>(-f * (a2 - 1) * (a2 + a3 * a1));
  k.M[1][2] = static_cast<double>(-f * a3 * (a3 * a1 + a3 * a3 + a2 - 1));
  k.M[2][0] = static_cast<double>(f * (a3 * a1 + a2 + a1 * a1 - a2 * a2));
  k.M[2][1] = static_cast<double>(f * (a1 * a2 + a3 * a2 * a2 - a1 * a3 * a3 - a3 * a3 * a3 - a3 * a2 + a3));
  k.M[2][2] = k.M[0][2];
  return k;
}

namespace {

// R rows side by side: each row's recursion waits on its own previous value, so interleaving
// independent rows keeps the floating-point unit busy.
template <int R>
void FilterRows(const Terms& t, const float* const* x, float* const* out, int n) {
  double w1[R], w2[R], w3[R];
  // Seeding all three states with x[0] / b extends the row by its first sample. The constant
  // solution of w = x + (a1 + a2 + a3) w is x / (1 - a1 - a2 - a3), and B equals that denominator:
  // the constant term of scale, 1.1668 * 3.2037296485, is B's numerator.
  for (int r = 0; r < R; ++r) w1[r] = w2[r] = w3[r] = static_cast<double>(x[r][0] / t.b);
  for (int i = 0; i < n; ++i)
    for (int r = 0; r < R; ++r) {
      const double w0 = static_cast<double>(t.a1 * w1[r] + x[r][i] + t.a2 * w2[r] + t.a3 * w3[r]);
      out[r][i] = static_cast<float>(w0);
      w3[r] = w2[r];
      w2[r] = w1[r];
      w1[r] = w0;
    }
  double y1[R], y2[R], y3[R];
  for (int r = 0; r < R; ++r) {
    double y[3];
    // Boundary requires n >= 3. It reads the last three forward outputs and the steady state of
    // the last input, x / oneMinusA, and returns the backward states past the end.
    gaussian::Boundary(t, x[r][n - 1] / t.oneMinusA, out[r][n - 1], out[r][n - 2], out[r][n - 3], y);
    y1[r] = y[0];
    y2[r] = y[1];
    y3[r] = y[2];
    out[r][n - 1] = static_cast<float>(y1[r]);
  }
  for (int i = n - 2; i >= 0; --i)
    for (int r = 0; r < R; ++r) {
      // Each pass has a gain of 1 / B for a constant input. Scaling the input by B squared once
      // therefore gives the two passes a total gain of 1.
      const double y0 = static_cast<double>(t.bsq * out[r][i] + t.a1 * y1[r] + t.a2 * y2[r] + t.a3 * y3[r]);
      out[r][i] = static_cast<float>(y0);
      y3[r] = y2[r];
      y2[r] = y1[r];
      y1[r] = y0;
    }
}

}  // namespace

void gaussian::ExactRows(const RecursiveGaussian& k, const float* const* x, float* const* out, int rows, int n) {
  const Terms t = TermsOf(k);
  int r = 0;
  // Eight rows are interleaved at a time, then any rows left over are done singly. Each row's
  // arithmetic is the same either way.
  for (; r + 8 <= rows; r += 8) FilterRows<8>(t, x + r, out + r, n);
  for (; r < rows; ++r) FilterRows<1>(t, x + r, out + r, n);
}

void gaussian::ExactColumns(const RecursiveGaussian& k, FloatPlane& plane, double add, int x1, int x2,
                             const std::function<void()>& rowDone, const std::function<void(int y)>& finished) {
  const Terms t = TermsOf(k);
  const int n = plane.Height();
  const size_t width = static_cast<size_t>(x2 - x1);
  std::vector<float> start(width), u(width), b1(width), b2(width), b3(width);

  // Forward, in place: the previous rows are the plane's own rows once they exist.
  const float* first = plane.Row(0) + x1;
  // w1, w2 and w3 all point at this one row of first / b, which stands for the rows above the top.
  for (size_t c = 0; c < width; ++c) start[c] = static_cast<float>(first[c] / t.b);
  const float *w1 = start.data(), *w2 = start.data(), *w3 = start.data();
  for (int r = 0; r < n; ++r) {
    float* row = plane.Row(r) + x1;
    if (r == n - 1)
      for (size_t c = 0; c < width; ++c) u[c] = static_cast<float>(row[c] / t.oneMinusA);
    for (size_t c = 0; c < width; ++c) row[c] = gaussian::ColumnForward(t, row[c], w1[c], w2[c], w3[c]);
    w3 = w2;
    w2 = w1;
    w1 = row;
    rowDone();
  }

  // Backward: y[n+1], y[n+2], y[n+3] in three rotating row buffers.
  float *y1 = b1.data(), *y2 = b2.data(), *y3 = b3.data();
  float* last = plane.Row(n - 1) + x1;
  const float* last2 = plane.Row(n - 2) + x1;
  const float* last3 = plane.Row(n - 3) + x1;
  for (size_t c = 0; c < width; ++c) {
    float y[3];
    gaussian::Boundary(t, u[c], last[c], last2[c], last3[c], y);
    y1[c] = y[0];
    y2[c] = y[1];
    y3[c] = y[2];
    // Each row is final once written, so finished(y) can use it before the rows above are done.
    last[c] = gaussian::PlusHalfMean(y1[c], add);
  }
  if (finished) finished(n - 1);
  rowDone();
  for (int r = n - 2; r >= 0; --r) {
    float* row = plane.Row(r) + x1;
    for (size_t c = 0; c < width; ++c) {
      const float y0 = gaussian::ColumnBackward(t, row[c], y1[c], y2[c], y3[c]);
      // y0 goes into the oldest buffer, whose old value ColumnBackward has already consumed. The
      // rotation below then makes that buffer the newest, y1.
      y3[c] = y0;
      row[c] = gaussian::PlusHalfMean(y0, add);
    }
    float* newest = y3;
    y3 = y2;
    y2 = y1;
    y1 = newest;
    if (finished) finished(r);
    rowDone();
  }
}

void gaussian::ExactForwardRows(const Terms& t, float* const* rows, int count, const float* w1, const float* w2,
                                const float* w3, int width) {
  // w1, w2 and w3 are the filtered rows above rows[0]. The pointers then move onto each newly
  // filtered row, so the caller's three arrays are only read.
  for (int r = 0; r < count; ++r) {
    float* row = rows[r];
    for (int c = 0; c < width; ++c) row[c] = gaussian::ColumnForward(t, row[c], w1[c], w2[c], w3[c]);
    w3 = w2;
    w2 = w1;
    w1 = row;
  }
}

// y carries the three backward states between calls and is rotated in place, so the next call
// continues from the row above.
void gaussian::ExactBackwardRows(const Terms& t, float* const* rows, int count, float** y, double add, int width) {
  for (int r = count - 1; r >= 0; --r) {
    float* row = rows[r];
    for (int c = 0; c < width; ++c) {
      const float y0 = gaussian::ColumnBackward(t, row[c], y[0][c], y[1][c], y[2][c]);
      y[2][c] = y0;
      row[c] = gaussian::PlusHalfMean(y0, add);
    }
    float* newest = y[2];
    y[2] = y[1];
    y[1] = y[0];
    y[0] = newest;
  }
}

void GaussianColumnStart(const RecursiveGaussian& k, const float* firstRow, float* start, int width) {
  const Extended b = TermsOf(k).b;
  for (int c = 0; c < width; ++c) start[c] = static_cast<float>(firstRow[c] / b);
}

// This must be read from the last row before GaussianColumnsForward filters it, as ExactColumns
// does.
void GaussianColumnEnd(const RecursiveGaussian& k, const float* lastRow, float* u, int width) {
  const Extended oneMinusA = TermsOf(k).oneMinusA;
  for (int c = 0; c < width; ++c) u[c] = static_cast<float>(lastRow[c] / oneMinusA);
}

void GaussianColumnsForward(const RecursiveGaussian& k, float* const* rows, int count, const float* w1, const float* w2,
                            const float* w3, int width) {
  if (gaussian::HaveVectorKernels())
    gaussian::VectorForwardRows(k, rows, count, w1, w2, w3, width);
  else
    gaussian::ExactForwardRows(TermsOf(k), rows, count, w1, w2, w3, width);
}

void GaussianColumnsBoundary(const RecursiveGaussian& k, const float* u, float* last, const float* last2,
                             const float* last3, float* const* y, double add, int width) {
  const Terms t = TermsOf(k);
  for (int c = 0; c < width; ++c) {
    float v[3];
    gaussian::Boundary(t, u[c], last[c], last2[c], last3[c], v);
    y[0][c] = v[0];
    y[1][c] = v[1];
    y[2][c] = v[2];
    last[c] = gaussian::PlusHalfMean(v[0], add);
  }
}

void GaussianColumnsBackward(const RecursiveGaussian& k, float* const* rows, int count, float** y, double add, int width) {
  if (gaussian::HaveVectorKernels())
    gaussian::VectorBackwardRows(k, rows, count, y, add, width);
  else
    gaussian::ExactBackwardRows(TermsOf(k), rows, count, y, add, width);
}

void GaussianRows(const RecursiveGaussian& k, const float* const* x, float* const* out, int rows, int n) {
  if (gaussian::HaveVectorKernels())
    gaussian::VectorRows(k, x, out, rows, n);
  else
    gaussian::ExactRows(k, x, out, rows, n);
}

void GaussianColumns(const RecursiveGaussian& k, FloatPlane& plane, double add, int x1, int x2,
                     const std::function<void()>& rowDone, const std::function<void(int y)>& finished) {
  if (gaussian::HaveVectorKernels())
    gaussian::VectorColumns(k, plane, add, x1, x2, rowDone, finished);
  else
    gaussian::ExactColumns(k, plane, add, x1, x2, rowDone, finished);
}

}  // namespace mondoray
