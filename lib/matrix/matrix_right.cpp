/*
 * Prints the upper triangular matrix in full, writing 0.0 for every position left of the diagonal
 * instead of reading packed storage.
 */
#include "matrix/matrix_right.h"

void QorMatrixRight::QorPrint() {
  int n = Rows();
  QorPrintMessage("\nQorMatrixRight No.%d", GetObjectNumber());
  QorPrintMessage("\nrows %d columns %d\n", n, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) QorPrintMessage("%22.14e", j < i ? 0.0 : storage.Row(i)[j]);
    QorPrintMessage("\n");
  }
}
