#include "factorization/matrix_householder.h"

#include "factorization/factorized_qr.h"
#include "foundation/messages.h"

namespace {

// A becomes the Q of its QR or LQ factorization, unless the shape is refused with `text`.
template <class Factorized>
int ReplaceByQ(QorMatrix *A, bool refused, const char *text) {
  if (refused) {
    QorFatalError("%s", text);
    return 0;
  }
  Factorized F(*A);
  F.GetQorMatrixQ(A);
  return 1;
}

}  // namespace

int QorHouseholderColumns(QorMatrix *A) {
  return ReplaceByQ<QorFactorizedQR>(A, A->Rows() < A->Columns(), "n > m in QorHouseholderColumns");
}

int QorHouseholderRows(QorMatrix *A) {
  return ReplaceByQ<QorFactorizedLQ>(A, A->Columns() < A->Rows(), "m > n in QorHouseholderRows");
}

void QorMatrix::GetHatMatrix(QorMatrix *H) const {
  if (rows < columns) {
    QorFatalError("%s%sGetHatMatrix", "QorMatrix class\n",
                  errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return;
  }
  QorFactorizedQR F(*this);
  *H = *this;
  TransposeInPlace(H);
  TransposeSolve(&F, H);
  TransposeInPlace(H);
  // H is idempotent: the square changes only the last bits, and is kept for them.
  Product(*H, *H, H);
}
