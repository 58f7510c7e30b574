// The eigenvalues of A^T A by cyclic Jacobi rotations in long double: an oracle for singular
// values that shares nothing with the library's bidiagonal path.
#ifndef ORVANUM_TESTS_JACOBI_EIGENVALUES_H
#define ORVANUM_TESTS_JACOBI_EIGENVALUES_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "orvanum.h"

// Decreasing eigenvalues of A^T A.
inline std::vector<long double> GramEigenvalues(const QorMatrix &A) {
  const int n = A.Columns();
  // The Gram matrix A^T A in long double, 0-based, summed over A's rows.
  std::vector<std::vector<long double>> g(n, std::vector<long double>(n, 0.0L));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 1; k <= A.Rows(); ++k)
        g[i][j] += static_cast<long double>(A[k][i + 1]) * A[k][j + 1];
  // At most 100 sweeps, each visiting every pair above the diagonal once; it stops early only when
  // every off-diagonal element is exactly zero.
  for (int sweep = 0; sweep < 100; ++sweep) {
    long double off = 0.0L;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) off += g[p][q] * g[p][q];
    if (off == 0.0L) break;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) {
        if (g[p][q] == 0.0L) continue;
        // t is the smaller root, |t| <= 1, of the rotation that zeroes g[p][q]. For example, g =
        // [[1,1],[1,1]] gives theta = 0, t = 1, c = s = 1/sqrt 2 and the diagonal 0, 2.
        const long double theta = (g[q][q] - g[p][p]) / (2.0L * g[p][q]);
        const long double t =
            (theta >= 0 ? 1.0L : -1.0L) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0L));
        const long double c = 1.0L / std::sqrt(t * t + 1.0L), s = t * c;
        // Columns p and q first, then rows p and q; together they apply the similarity rotation.
        for (int k = 0; k < n; ++k) {
          const long double gp = g[k][p], gq = g[k][q];
          g[k][p] = c * gp - s * gq;
          g[k][q] = s * gp + c * gq;
        }
        for (int k = 0; k < n; ++k) {
          const long double gp = g[p][k], gq = g[q][k];
          g[p][k] = c * gp - s * gq;
          g[q][k] = s * gp + c * gq;
        }
      }
  }
  std::vector<long double> lambda(n);
  for (int i = 0; i < n; ++i) lambda[i] = g[i][i];
  // Largest first.
  std::sort(lambda.begin(), lambda.end(), std::greater<long double>());
  return lambda;
}

#endif
