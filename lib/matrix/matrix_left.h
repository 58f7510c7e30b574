// QorMatrixLeft: the square lower triangular matrix of doubles, the diagonal and the elements
// left of it packed row after row.
#ifndef ORVANUM_MATRIX_MATRIX_LEFT_H
#define ORVANUM_MATRIX_MATRIX_LEFT_H

#include "matrix/matrix_triangular.h"

class QorMatrixLeft : public QorMatrixTriangular<QorMatrixLeft, QorTriangle::lower> {
 public:
  static constexpr const char *className = "QorMatrixLeft";
  static constexpr const char *classText = "QorMatrixLeft class\n";
  static constexpr QorPackedFileTexts fileTexts = {false, false};

  using QorMatrixTriangular::QorMatrixTriangular;

  // An estimate of the condition number in the infinity norm; QOR_BIG when a diagonal element
  // is 0.
  double ConditionNumber() const;

  // The stored elements of each row only.
  void QorPrint() override;
};

#endif
