// Distances between the rows of two point sets held as matrices, shared by the experiment design
// and its outlier analysis. Internal to the library.
#ifndef ORVANUM_MATRIX_ROW_DISTANCES_H
#define ORVANUM_MATRIX_ROW_DISTANCES_H

#include "foundation/vector.h"
#include "matrix/matrix.h"

namespace qor_row_distances {

constexpr double farAway = 1e30;

// The distance between row i of A and row k of B; `work` holds the difference, so that the
// loops over many pairs allocate nothing.
inline double Distance(const QorMatrix &A, int i, const QorMatrix &B, int k, QorVector *work) {
  double *d = work->Elements();
  for (int j = 1; j <= A.Columns(); ++j) d[j] = A[i][j] - B[k][j];
  return work->Norm2();
}

// The nearest row of X to row i of P, and its distance; `skip` is a row of X not counted.
inline double Nearest(const QorMatrix &P, int i, const QorMatrix &X, int skip, int *nearest,
                      QorVector *work) {
  double smallest = farAway;
  *nearest = 1;
  for (int k = 1; k <= X.Rows(); ++k) {
    const double d = k == skip ? farAway : Distance(P, i, X, k, work);
    if (k == 1 || d < smallest) {
      smallest = d;
      *nearest = k;
    }
  }
  return smallest;
}

}  // namespace qor_row_distances

#endif
