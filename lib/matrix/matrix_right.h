// QorMatrixRight: the square upper triangular matrix of doubles, the diagonal and the elements
// right of it packed row after row.
#ifndef ORVANUM_MATRIX_MATRIX_RIGHT_H
#define ORVANUM_MATRIX_MATRIX_RIGHT_H

#include "matrix/matrix_triangular.h"

class QorMatrixRight : public QorMatrixTriangular<QorMatrixRight, QorTriangle::upper> {
 public:
  static constexpr const char *className = "QorMatrixRight";
  static constexpr const char *classText = "QorMatrixRight class\n";
  static constexpr QorPackedFileTexts fileTexts = {true, true};

  using QorMatrixTriangular::QorMatrixTriangular;

  // An estimate of the condition number in the infinity norm; QOR_BIG when a diagonal element
  // is 0.
  double ConditionNumber() const;

  // Every column of every row, zeros left of the diagonal.
  void QorPrint() override;
};

#endif
