// Point sets held as the rows of a QorMatrix: full factorial grids and the distances between
// two sets. The members of QorMatrix that choose new experiments and rank outlying points are
// declared with the class.
#ifndef ORVANUM_MATRIX_EXPERIMENT_DESIGN_H
#define ORVANUM_MATRIX_EXPERIMENT_DESIGN_H

#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"

// X = the grid of numPoints[k] (at least 2) equally spaced values from xMin[k] to xMax[k] on
// every axis k, one point per row, the first variable changing fastest. A grid beyond the
// storage of one matrix is refused before anything is allocated.
void GetPointsInMultiGrid(const QorVectorInt &numPoints, const QorVector &xMin,
                          const QorVector &xMax, QorMatrix *X);
// The Euclidean distance from x to its nearest row of X, and that row (the first on ties).
void GetNewPointMinimumDistanceFromExistingPoints(const QorVector &x, const QorMatrix &X,
                                                  double *minDistance, int *nearest);
// For every row j of Xnew: minDistance[j] to its nearest row of X; order ranks the new points by
// increasing distance and nearest[r] is the nearest row of X of the point order[r].
void GetNewPointsMinimumDistanceFromExistingPoints(const QorMatrix &Xnew, const QorMatrix &X,
                                                   QorVector *minDistance, QorVectorInt *order,
                                                   QorVectorInt *nearest);
// The largest distance between rows i < k, the first pair winning a tie; 0 and i = k = 1 when
// there is no pair.
double MaxDistanceBetweenRows(const QorMatrix &X, int *i, int *k);

#endif
