// Linear data reconciliation on underdetermined systems A x = b (m equations, n > m variables):
// the x that satisfies the equations and departs least from measurements of some variables,
// optionally within bounds; which variables and inequalities the equations alone fix; and the
// sparse row form that can start an updated LQ system (QorFactorizedLQ::StartingSystem).
//
// The measured variables are a list J of k indices with the measured values xm (J_i is the
// variable of measurement i). The progress lines of the bounded form and of
// CheckDeterminedVariables go to the output file unconditionally.
#ifndef ORVANUM_FACTORIZATION_RECONCILIATION_H
#define ORVANUM_FACTORIZATION_RECONCILIATION_H

#include "factorization/factorized_qr.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"

// A sparse matrix held by rows: for each row the number of its values, then all values with
// their columns in row order. Entries with a column outside the matrix or counts that do not
// add up are refused at construction, which leaves the matrix empty.
class QorMatrixSparseLockedByRows {
 public:
  QorMatrixSparseLockedByRows() = default;
  QorMatrixSparseLockedByRows(int rows, int columns, const QorVectorInt &rowCounts,
                              const QorVectorInt &columnIndices, const QorVector &values);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // The values of row i are positions RowStart(i) .. RowStart(i) + RowCount(i) - 1.
  int RowCount(int i) const { return rowCounts_[i]; }
  int RowStart(int i) const { return rowStarts_[i]; }
  int Column(int position) const { return columnIndices_[position]; }
  double Value(int position) const { return values_[position]; }

 private:
  int rows_ = 0;
  int columns_ = 0;
  QorVectorInt rowCounts_, rowStarts_, columnIndices_;
  QorVector values_;
};

// x (n) with A x = b nearest to the measurements in least squares. A is handed over (it comes
// back 0 x 0), b becomes the minimum-norm solution of A x = b and xm the coordinates of x - b
// in the null space of A.
QorVector QorLinearReconciliation(QorMatrix *A, QorVector *b, const QorVectorInt &J, QorVector *xm);

// The same with xMin <= x <= xMax, by an active set of bound equations; A, b, xMin and xMax are
// taken over (they come back empty). The weighted form weighs measurement i by weights_i. A
// search that finds no point within the bounds warns and gives an empty vector.
QorVector QorLinearReconciliationWithConstraints(QorMatrix *A, QorVector *b, const QorVectorInt &J,
                                                 const QorVector &xm, QorVector *xMin,
                                                 QorVector *xMax);
QorVector QorLinearReconciliationWithConstraints(QorMatrix *A, QorVector *b, const QorVectorInt &J,
                                                 const QorVector &xm, const QorVector &weights,
                                                 QorVector *xMin, QorVector *xMax);

// bx becomes the minimum-norm solution of F's system (m equations, n variables). When F has
// dependent equations they go to `dependent` and 1 is returned. Otherwise, for each variable
// fixed by the equations, its status is -1 outside [xMin, xMax], 2 on a bound (within 1e-5) and
// 1 inside, 0 for a free variable; for each inequality G_l x >= h_l fixed by the equations, 2
// when it holds with equality (within 1e-5), 1 when it holds, -1 when it fails, 0 when free.
char CheckDeterminedVariables(QorFactorizedLQ &F, QorVector *bx, const QorMatrix &G,
                              const QorVector &h, const QorVector &xMin, const QorVector &xMax,
                              QorVectorInt *dependent, QorVectorInt *variableStatus,
                              QorVectorInt *inequalityStatus);

#endif
