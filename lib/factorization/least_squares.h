// Linear least squares with the QR and LQ factorizations: with equality constraints, with
// weights, with non-negative or bounded variables, least distance programming, and a batch of
// square systems that share all equations but one. Each builds its own temporary factorizations
// (QR where the matrix has at least as many rows as columns, LQ otherwise) and solves in place;
// a dependent column gives its variable 0 and a dependent equation is ignored. Sizes that do not
// fit the matrix are reported ("Dimension check failure") and give an empty result.
//
// The active-set searches stop after 10 (n + 1) passes with the warning "<function>: iteration
// limit reached" and return the last feasible point.
#ifndef ORVANUM_FACTORIZATION_LEAST_SQUARES_H
#define ORVANUM_FACTORIZATION_LEAST_SQUARES_H

#include "foundation/vector.h"
#include "matrix/matrix.h"
#include "matrix/matrix_diagonal.h"

// X ((m - n + 1) x n): row i solves the square system of rows 1 .. n-1 and row n-1+i of A
// (m x n) with the matching elements of b; a singular system gives 0 in its last component.
void SolveSquare(const QorMatrix &A, const QorVector &b, QorMatrix *X);

// x minimizing |A x - b| subject to C x = d, by the null space of C. The pointer form hands C
// over (it comes back 0 x 0) and leaves the minimum-norm solution of C x = d in d.
QorVector LinearLeastSquaresWithEqualities(const QorMatrix &A, const QorVector &b,
                                           const QorMatrix &C, const QorVector &d);
QorVector LinearLeastSquaresWithEqualities(const QorMatrix &A, const QorVector &b, QorMatrix *C,
                                           QorVector *d);

// x minimizing |W (A x - b)|.
QorVector WeightedLinearLeastSquares(const QorMatrix &A, const QorVector &b, QorMatrixDiagonal W);

// x >= 0 minimizing |A x - b|.
QorVector NonNegativeLinearLeastSquares(const QorMatrix &A, const QorVector &b);

// x with xMin <= x <= xMax minimizing |A x - b|; reversed pairs are exchanged in the caller's
// vectors first. With fewer rows than columns only the minimum-norm solution is given, and a
// bound it breaks is reported.
QorVector LinearLeastSquaresWithBounds(const QorMatrix &A, const QorVector &b, QorVector &xMin,
                                       QorVector &xMax);
QorVector WeightedLinearLeastSquaresWithBounds(const QorMatrix &A, const QorVector &b,
                                               QorMatrixDiagonal W, QorVector &xMin,
                                               QorVector &xMax);

// x of least norm with G x >= h, and also xMin <= x <= xMax.
QorVector LeastDistanceProgramming(const QorMatrix &G, const QorVector &h);
QorVector LeastDistanceProgramming(const QorVector &xMin, const QorVector &xMax, const QorMatrix &G,
                                   const QorVector &h);

#endif
