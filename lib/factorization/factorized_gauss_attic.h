// QorFactorizedGaussAttic: a holder for the Gauss factorization of a rectangular system, kept by
// the underdimensioned nonlinear solver. It is built, printed and destroyed; nothing fills it.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_GAUSS_ATTIC_H
#define ORVANUM_FACTORIZATION_FACTORIZED_GAUSS_ATTIC_H

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"

class QorFactorizedGaussAttic : public QorBaseClass,
                                public QorObjectNumbering<QorFactorizedGaussAttic> {
 public:
  // Empty members, a dense kind and the tables 2^i and 1/2^i for i = 1..1000.
  QorFactorizedGaussAttic();
  QorFactorizedGaussAttic(const QorFactorizedGaussAttic &) = delete;
  QorFactorizedGaussAttic &operator=(const QorFactorizedGaussAttic &) = delete;
  ~QorFactorizedGaussAttic() { CountDestroyedObject(); }

  void QorPrint() override;

  int GetObjectNumber() const { return objectNumber; }
  double PowerOfTwo(int i) const { return powersOfTwo[i]; }
  double InversePowerOfTwo(int i) const { return inversePowersOfTwo[i]; }

 private:
  int objectNumber;
  int matrixKind = 0;  // 0 dense, 1 sparse
  int originalRows = 0, rows = 0, columns = 0;
  [[maybe_unused]] double tolerance = 1e-15;
  QorVectorInt rowOrder, columnOrder, pivotRows, pivotColumns, dependentRows;
  QorVector b, powersOfTwo, inversePowersOfTwo, rowScales, columnScales, solution, residuals;
  QorMatrix originalDenseA, reducedA, lower, upper, rowBlock, columnBlock, work, inverse;
};

#endif
