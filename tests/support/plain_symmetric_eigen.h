// The Householder reduction to tridiagonal form and the QL iteration written out step by step,
// column loops and all, on plain arrays: the exact oracle of the library's loops, which run
// along rows where the order of the operations allows it, and their benchmark.
#ifndef ORVANUM_TESTS_PLAIN_SYMMETRIC_EIGEN_H
#define ORVANUM_TESTS_PLAIN_SYMMETRIC_EIGEN_H

#include <cmath>
#include <vector>

#include "orvanum.h"

// a holds the matrix and, after Householder with vectors, the orthogonal matrix whose columns QL
// turns into the eigenvectors; d and e hold the tridiagonal diagonal and off-diagonal. Householder
// must run before QL.
class PlainSymmetricEigen {
 public:
  // Element [i][j] of a, and d[i], e[i], from 1.
  std::vector<std::vector<double>> a;
  std::vector<double> d, e;

  explicit PlainSymmetricEigen(const QorMatrixSymmetric &S)
      : a(S.Rows() + 1, std::vector<double>(S.Rows() + 1)),
        d(S.Rows() + 1),
        e(S.Rows() + 1),
        n_(S.Rows()) {
    for (int i = 1; i <= n_; ++i)
      for (int j = 1; j <= n_; ++j) a[i][j] = S.GetValue(i, j);
  }

  void Householder(bool vectors) {
    // Rows from the last up: the part of row i left of the diagonal is reduced to its single
    // element e[i].
    for (int i = n_; i >= 2; --i) {
      int l = i - 1;
      double h = 0.0, scale = 0.0;
      if (l > 1) {
        // Scaling by the sum of |a[i][k]| keeps the squares from overflowing; a zero row needs no
        // reflection.
        for (int k = 1; k <= l; ++k) scale += std::fabs(a[i][k]);
        if (scale == 0.0) {
          e[i] = a[i][l];
        } else {
          for (int k = 1; k <= l; ++k) {
            a[i][k] /= scale;
            h += a[i][k] * a[i][k];
          }
          double f = a[i][l];
          // g takes the sign opposite to f, so f - g adds magnitudes instead of cancelling.
          double g = f > 0.0 ? -std::sqrt(h) : std::sqrt(h);
          e[i] = scale * g;
          h -= f * g;
          a[i][l] = f - g;
          f = 0.0;
          for (int j = 1; j <= l; ++j) {
            // With vectors, u/h is kept in column i for the accumulation below.
            if (vectors) a[j][i] = a[i][j] / h;
            g = 0.0;
            for (int k = 1; k <= j; ++k) g += a[j][k] * a[i][k];
            for (int k = j + 1; k <= l; ++k) g += a[k][j] * a[i][k];
            // e[j] briefly holds (A u / h)_j, read from the lower triangle only.
            e[j] = g / h;
            f += e[j] * a[i][j];
          }
          // With hh = u.p / 2h, q = p - hh u replaces e, and the lower triangle becomes A - u q^T
          // - q u^T.
          double hh = f / (h + h);
          for (int j = 1; j <= l; ++j) {
            f = a[i][j];
            e[j] = g = e[j] - hh * f;
            for (int k = 1; k <= j; ++k) a[j][k] -= (f * e[k] + g * a[i][k]);
          }
        }
      } else {
        e[i] = a[i][l];
      }
      // d[i] keeps h, whose zero marks a skipped reflection for the accumulation.
      d[i] = h;
    }
    d[1] = 0.0;
    e[1] = 0.0;
    for (int i = 1; i <= n_; ++i) {
      if (!vectors) {
        d[i] = a[i][i];
        continue;
      }
      int l = i - 1;
      // Applies reflection i to the leading l x l block of the accumulated matrix, then sets row
      // and column i to the unit vector.
      if (d[i] != 0.0 && l > 0) {
        for (int j = 1; j <= l; ++j) {
          double g = 0.0;
          for (int k = 1; k <= l; ++k) g += a[i][k] * a[k][j];
          for (int k = 1; k <= l; ++k) a[k][j] -= g * a[k][i];
        }
      }
      d[i] = a[i][i];
      a[i][i] = 1.0;
      for (int j = 1; j <= l; ++j) a[j][i] = a[i][j] = 0.0;
    }
  }

  // False when an eigenvalue needs 30 sweeps.
  bool QL(bool vectors) {
    // Shifts e down so that e[i] couples d[i] and d[i+1].
    for (int i = 2; i <= n_; ++i) e[i - 1] = e[i];
    e[n_] = 0.0;
    for (int l = 1; l <= n_; ++l) {
      int iteration = 1, m;
      do {
        for (m = l; m <= n_ - 1; ++m) {
          double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
          // e[m] is negligible when adding it to |d[m]| + |d[m+1]| changes nothing; m = l means
          // d[l] is final.
          if (std::fabs(e[m]) + dd == dd) break;
        }
        if (m == l) break;
        if (iteration++ == 30) return false;
        // The shift comes from the leading 2 x 2 block at l; rotations then run from m-1 up to l,
        // dividing by the larger of f and g to keep c and s from overflowing.
        double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
        double r = std::sqrt(g * g + 1.0);
        g = d[m] - d[l] + e[l] / (g + (g >= 0.0 ? std::fabs(r) : -std::fabs(r)));
        double s = 1.0, c = 1.0, p = 0.0;
        for (int i = m - 1; i >= l; --i) {
          double f = s * e[i], b = c * e[i];
          if (std::fabs(f) >= std::fabs(g)) {
            c = g / f;
            r = std::sqrt(c * c + 1.0);
            e[i + 1] = f * r;
            c *= (s = 1.0 / r);
          } else {
            s = f / g;
            r = std::sqrt(s * s + 1.0);
            e[i + 1] = g * r;
            s *= (c = 1.0 / r);
          }
          g = d[i + 1] - p;
          r = (d[i] - g) * s + 2.0 * c * b;
          p = s * r;
          d[i + 1] = g + p;
          g = c * r - b;
          // Each rotation also turns columns i and i+1 of a, accumulating the eigenvectors.
          if (vectors)
            for (int k = 1; k <= n_; ++k) {
              f = a[k][i + 1];
              a[k][i + 1] = s * a[k][i] + c * f;
              a[k][i] = c * a[k][i] - s * f;
            }
        }
        d[l] = d[l] - p;
        e[l] = g;
        e[m] = 0.0;
      } while (m != l);
    }
    return true;
  }

 private:
  int n_;
};

#endif
