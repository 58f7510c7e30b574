/*
 * Fills the attic's tables 2^i and 1/2^i at construction and prints its state: object number, the
 * three row and column counts, the matrix kind and the right-hand side b.
 */
#include "factorization/factorized_gauss_attic.h"

#include "foundation/messages.h"
#include "foundation/utilities.h"

QorFactorizedGaussAttic::QorFactorizedGaussAttic()
    : objectNumber(NewObjectNumber()), powersOfTwo(1000), inversePowersOfTwo(1000) {
  for (int i = 1; i <= 1000; ++i) {
    powersOfTwo[i] = QorPowInt(2., i);
    inversePowersOfTwo[i] = 1. / powersOfTwo[i];
  }
}

void QorFactorizedGaussAttic::QorPrint() {
  QorPrintMessage("\nQorFactorizedGaussAttic No. %d", objectNumber);
  QorPrintMessage("\nOriginal Rows No. %d\nRows No. %d\nColumns No. %d", originalRows, rows,
                  columns);
  // Only kind 0 prints a matrix, the kept dense original; kind 1 only names itself, and any other
  // value prints as unknown.
  if (matrixKind == 0) {
    QorPrintMessage("\nDense Matrix");
    originalDenseA.PrintTitled("originalDenseA");
  } else if (matrixKind == 1) {
    QorPrintMessage("\nSparse Matrix");
  } else {
    QorPrintMessage("\nUnkown Matrix");
  }
  QorPrintMessage("\nRHV used for system balancing");
  b.PrintTitled("b");
}
