/*
 * Prints the object number, the n x n size and, for each row i, only its stored elements 1 to i.
 */
#include "matrix/matrix_left.h"

void QorMatrixLeft::QorPrint() {
  int n = Rows();
  QorPrintMessage("\nQorMatrixLeft No.%d", GetObjectNumber());
  QorPrintMessage("\nrows %d cols %d\n", n, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) QorPrintMessage(" %22.14le", storage.Row(i)[j]);
    QorPrintMessage("\n");
  }
}
