// The singular value decomposition written out step by step with plain loops: each reflection
// applied a column (or row) at a time, the rotations applied to the columns of U and V. The
// exact oracle of the library's loops, which reorder the work but not any element's operations.
#ifndef ORVANUM_TESTS_PLAIN_SVD_H
#define ORVANUM_TESTS_PLAIN_SVD_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "orvanum.h"

// Keeps the decomposition in 1-based tables: a holds the matrix, then its reflection vectors, then
// U; w holds the diagonal and e_ the superdiagonal. Run bidiagonalizes, accumulates V and U as
// asked, then Iterate applies shifted sweeps until each superdiagonal element is negligible.
class PlainSVD {
 public:
  // Elements [i][j] from 1: a becomes U (when asked for), v is V; w the values.
  std::vector<std::vector<double>> a, v;
  std::vector<double> w;

  explicit PlainSVD(const QorMatrix &A)
      : a(A.Rows() + 1, std::vector<double>(A.Columns() + 1)),
        v(A.Columns() + 1, std::vector<double>(A.Columns() + 1)),
        w(A.Columns() + 1),
        m_(A.Rows()),
        n_(A.Columns()),
        e_(n_ + 1) {
    for (int i = 1; i <= m_; ++i)
      for (int j = 1; j <= n_; ++j) a[i][j] = A[i][j];
  }

  // mode as the library's: 1 values, 2 and V, 3 and U, 4 both. False when it did not converge.
  bool Run(int mode) {
    const bool wantV = mode == 2 || mode == 4, wantU = mode >= 3;
    // Bidiagonalizes directly when 3m < 5n. Otherwise, for example m = 10, n = 5 (30 >= 25), it
    // reflects each column of a first, gathers R with its diagonal from w, and bidiagonalizes the
    // n x n R instead.
    if (3 * m_ < 5 * n_) {
      Bidiagonal(a, m_, n_);
      if (wantV) AccumulateV(a, n_);
      if (wantU) AccumulateU(a, m_, n_);
    } else {
      for (int i = 1; i <= n_; ++i) ReflectColumn(a, i, m_, n_, &w[i]);
      Table r(n_ + 1, std::vector<double>(n_ + 1));
      for (int i = 1; i <= n_; ++i) {
        r[i][i] = w[i];
        for (int j = i + 1; j <= n_; ++j) r[i][j] = a[i][j];
      }
      Bidiagonal(r, n_, n_);
      if (wantV) AccumulateV(r, n_);
      // U is Q times the U of R: Q's first n columns come from accumulating a's reflections, then
      // each row of a is multiplied by r.
      if (wantU) {
        AccumulateU(r, n_, n_);
        AccumulateU(a, m_, n_);
        for (int i = 1; i <= m_; ++i) {
          std::vector<double> row(n_ + 1, 0.0);
          for (int k = 1; k <= n_; ++k)
            for (int j = 1; j <= n_; ++j) row[j] += a[i][k] * r[k][j];
          a[i] = row;
        }
      }
    }
    return Iterate(wantU, wantV);
  }

 private:
  using Table = std::vector<std::vector<double>>;

  static double Hypot(double x, double y) {
    // Uses SqrtSumSqr on the pair rather than std::hypot.
    const double pair[2] = {x, y};
    return SqrtSumSqr(2, pair);
  }

  // The reflection u (from row `first`) applied to columns j1..j2 of rows first..last, one
  // column at a time.
  static void ReflectColumns(Table &t, const std::vector<double> &u, int first, int last, int j1,
                             int j2) {
    for (int j = j1; j <= j2; ++j) {
      double sum = 0.0;
      for (int k = first; k <= last; ++k) sum += u[k] * t[k][j];
      // The factor 2 makes this the reflection I - 2 u u^T, applied one column at a time.
      const double s = 2.0 * sum;
      for (int k = first; k <= last; ++k) t[k][j] -= s * u[k];
    }
  }

  void ReflectColumn(Table &t, int i, int m, int n, double *d) {
    std::vector<double> u(m + 1);
    // Column i from row i becomes the reflection vector; it is written back over the column and
    // applied to the columns to its right.
    for (int k = i; k <= m; ++k) u[k] = t[k][i];
    Householder(i, m, u.data(), d);
    for (int k = i; k <= m; ++k) t[k][i] = u[k];
    ReflectColumns(t, u, i, m, i + 1, n);
  }

  void Bidiagonal(Table &t, int m, int n) {
    // The first column has no superdiagonal element above it.
    e_[1] = 0.0;
    for (int i = 1; i <= n; ++i) {
      ReflectColumn(t, i, m, n, &w[i]);
      if (i == n) break;
      // Row i beyond the diagonal becomes the row reflection, stored in place, with e_[i+1]
      // getting the superdiagonal; it is then applied to rows i+1..m.
      Householder(i + 1, n, t[i].data(), &e_[i + 1]);
      for (int r = i + 1; r <= m; ++r) {
        double sum = 0.0;
        for (int k = i + 1; k <= n; ++k) sum += t[r][k] * t[i][k];
        const double s = 2.0 * sum;
        for (int k = i + 1; k <= n; ++k) t[r][k] -= s * t[i][k];
      }
    }
  }

  void AccumulateV(const Table &t, int n) {
    for (int i = 1; i <= n; ++i) {
      std::fill(v[i].begin(), v[i].end(), 0.0);
      v[i][i] = 1.0;
    }
    // From the identity, the row reflections are applied from the last to the first, each to its
    // trailing block.
    for (int i = n - 1; i >= 1; --i) ReflectColumns(v, t[i], i + 1, n, i + 1, n);
  }

  static void AccumulateU(Table &t, int m, int n) {
    // From the last column back, column i's vector is taken out, column i becomes the unit vector,
    // and the reflection is applied to columns i..n. The stored vectors thus become Q in place.
    for (int i = n; i >= 1; --i) {
      std::vector<double> u(m + 1);
      for (int k = i; k <= m; ++k) {
        u[k] = t[k][i];
        t[k][i] = 0.0;
      }
      for (int j = i + 1; j <= n; ++j) t[i][j] = 0.0;
      t[i][i] = 1.0;
      ReflectColumns(t, u, i, m, i, n);
    }
  }

  static void Rotate(Table &t, int rows, int p, int q, double c, double s) {
    for (int j = 1; j <= rows; ++j) {
      const double y = t[j][p], z = t[j][q];
      t[j][p] = y * c + z * s;
      t[j][q] = z * c - y * s;
    }
  }

  // x counts as zero when adding it to the largest |w| + |e| changes nothing.
  bool Negligible(double x) const { return anorm_ + std::fabs(x) == anorm_; }

  bool Iterate(bool wantU, bool wantV) {
    for (int i = 1; i <= n_; ++i) anorm_ = std::max(anorm_, std::fabs(w[i]) + std::fabs(e_[i]));
    bool converged = true;
    // Each value from the last down is swept until its superdiagonal element is negligible.
    for (int k = n_; k >= 1; --k) {
      for (int sweeps = 0;; ++sweeps) {
        int l = k;
        for (; l >= 1; --l) {
          // Finds the lowest l of the unreduced block ending at k; a negligible e_[l] splits the
          // block there.
          if (l == 1 || Negligible(e_[l])) break;
          // A negligible diagonal w[l-1] lets rotations cancel e_[l] through to k, mixing U's
          // column l-1 into the others.
          if (Negligible(w[l - 1])) {
            double c = 0.0, s = 1.0;
            for (int i = l; i <= k; ++i) {
              const double f = s * e_[i];
              e_[i] = c * e_[i];
              if (Negligible(f)) break;
              const double g = w[i], h = Hypot(f, g);
              w[i] = h;
              c = g / h;
              s = -f / h;
              if (wantU) Rotate(a, m_, l - 1, i, c, s);
            }
            break;
          }
        }
        if (l == k) break;
        // After 30 sweeps this value is left as it is and the result reported as not converged;
        // the loop still goes on to the other values.
        if (sweeps == 30) {
          converged = false;
          break;
        }
        double z = w[k];
        double x = w[l], y = w[k - 1], g = e_[k - 1], h = e_[k];
        // The shift comes from the trailing 2 x 2 block at rows k-1 and k, and the chase starts
        // from row l.
        double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
        g = Hypot(f, 1.0);
        f = ((x - z) * (x + z) + h * (y / (f + (f >= 0.0 ? g : -g)) - h)) / x;
        double c = 1.0, s = 1.0;
        // Each step rotates on the right (V), then on the left (U), moving the bulge one place
        // down; z = 0 keeps c and s from the right rotation.
        for (int j = l; j < k; ++j) {
          const int i = j + 1;
          g = e_[i];
          y = w[i];
          h = s * g;
          g = c * g;
          z = Hypot(f, h);
          e_[j] = z;
          c = f / z;
          s = h / z;
          f = x * c + g * s;
          g = g * c - x * s;
          h = y * s;
          y = y * c;
          if (wantV) Rotate(v, n_, j, i, c, s);
          z = Hypot(f, h);
          w[j] = z;
          if (z != 0.0) {
            c = f / z;
            s = h / z;
          }
          f = c * g + s * y;
          x = c * y - s * g;
          if (wantU) Rotate(a, m_, j, i, c, s);
        }
        e_[l] = 0.0;
        e_[k] = f;
        w[k] = x;
      }
      // Values are made nonnegative, and the matching column of V changes sign with them.
      if (w[k] < 0.0) {
        w[k] = -w[k];
        if (wantV)
          for (int j = 1; j <= n_; ++j) v[j][k] = -v[j][k];
      }
    }
    return converged;
  }

  int m_, n_;
  std::vector<double> e_;
  double anorm_ = 0.0;
};

#endif
