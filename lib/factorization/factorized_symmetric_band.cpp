/*
 * Implements the band factorization's set-up, storage takeover, element access and print-out; the
 * factoring and solving come from the base family, bounded by LowerWidth, which returns bandWidth.
 * InitializeBand takes a new object number, then BandLayout checks the width and calls ReLayout,
 * which allocates the band block through InitializeLayout and clears it. Every element write
 * passes through Writable: a consumed matrix is refused, and a factored object's matrix is marked
 * changed so that the next keeping solve factors again. Every operation needing the packed
 * triangle is refused through RefusesPacked.
 */
#include "factorization/factorized_symmetric_band.h"

#include <cstdlib>
#include <cstring>

#include "foundation/messages.h"
#include "foundation/vector_storage.h"
#include "matrix/row_table.h"

QorFactorizedSymmetricBand::QorFactorizedSymmetricBand() { InitializeBand(0, 0, 0); }

QorFactorizedSymmetricBand::QorFactorizedSymmetricBand(int rows, int columns, int bandWidth) {
  InitializeBand(rows, columns, bandWidth);
  Zero();
}

void QorFactorizedSymmetricBand::InitializeBand(int newRows, int newColumns, int newBandWidth) {
  // Frees earlier storage before a new number is taken.
  ReleaseStorage();
  objectNumber = createdObjects.fetch_add(1, std::memory_order_relaxed) + 1;
  BandLayout(newRows, newColumns, newBandWidth);
}

void QorFactorizedSymmetricBand::BandLayout(int newRows, int newColumns, int newBandWidth) {
  // A width equal to rows passes this check; a refused width falls back to an empty 0 x 0 layout
  // of width 0.
  if (newBandWidth < 0 || newBandWidth > newRows) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "InitializeBand");
    newRows = newColumns = newBandWidth = 0;
  }
  // Set before ReLayout, which reads the member rather than taking the width as an argument.
  bandWidth = newBandWidth;
  ReLayout(newRows, newColumns);
}

void QorFactorizedSymmetricBand::ReLayout(int newRows, int newColumns) {
  InitializeLayout(newRows, newColumns, bandWidth, qor_lower_band::BlockSize(newRows, bandWidth),
                   "InitializeBand");
  Zero();
}

void QorFactorizedSymmetricBand::SetQorMatrixSymmetricBand(const QorMatrixSymmetricBand &B) {
  // Storage is reused only when order and width match and a matrix is present; otherwise it is
  // laid out afresh while the object number stays.
  if (B.Rows() != rows || B.BandWidth() != bandWidth || matrix == nullptr) {
    ReleaseStorage();
    BandLayout(B.Rows(), B.Columns(), B.BandWidth());
  } else {
    ReInitialize(rows, columns);
  }
  // A refused layout leaves matrix null, so nothing is copied.
  if (matrix && B.Block() && B.Size() == size)
    std::memcpy(matrix[0], B.Block(), static_cast<size_t>(size) * sizeof(double));
}

QorFactorizedSymmetricBand &QorFactorizedSymmetricBand::operator=(const QorMatrixSymmetricBand &B) {
  SetQorMatrixSymmetricBand(B);
  return *this;
}

void MakeEmpty(QorFactorizedSymmetricBand *F) {
  F->ReleaseStorage();
  F->BandLayout(0, 0, 0);
}

void ReplaceQorMatrixWithQorFactorized(QorMatrixSymmetricBand *A, QorFactorizedSymmetricBand *F) {
  MakeEmpty(F);
  if (A->rowTable == nullptr) return;
  F->bandWidth = A->bandWidth;
  // Only the row table moves; A loses its storage but keeps its band width.
  F->matrix = A->rowTable;
  F->rows = A->rows;
  F->columns = A->columns;
  F->size = A->size;
  A->rowTable = nullptr;
  A->rows = A->columns = A->size = 0;
}

// Element access

bool QorFactorizedSymmetricBand::Writable() {
  if (!Present()) return false;
  // Any access to a factored object counts as a change, reads included, since a reference is
  // handed out.
  if (factored) matrixState = changed;
  return true;
}

double &QorFactorizedSymmetricBand::operator()(int i, int j) {
  if (!Writable()) return qor_vector_storage::Scratch<double>();
  if (i < 1 || i > rows || j < 1 || j > columns) {
    QorFatalError("%s", classText);
    return qor_vector_storage::Scratch<double>();
  }
  // Unlike the base class, an upper element is refused rather than mirrored to (j, i).
  if (j > i || j < qor_lower_band::FirstColumn(i, bandWidth)) {
    QorReportError(classText, QOR_INDEX_OUT_OF_RANGE, qorKindOperator, "()");
    return qor_vector_storage::Scratch<double>();
  }
  return matrix[i][j];
}

void QorFactorizedSymmetricBand::SetDiagonal(int k, const QorVector &v) {
  // The sign is ignored, so k = -2 and k = 2 address the same sub-diagonal.
  k = std::abs(k);
  if (!Writable()) return;
  // For rows 5 and k 2, v must have 3 elements, which fill (3,1), (4,2) and (5,3).
  if (k > bandWidth || v.Size() != rows - k) {
    QorFatalError("%s%sSetDiagonal", QorMatrixSymmetricBand::classText,
                  errorMessages[QOR_INDEX_OUT_OF_RANGE]);
    return;
  }
  for (int i = 1; i <= rows - k; ++i) matrix[k + i][i] = v[i];
}

void QorFactorizedSymmetricBand::SetDiagonal(int k, double value) {
  k = std::abs(k);
  if (!Writable()) return;
  if (k > bandWidth) {
    QorFatalError("%s%sSetDiagonal", QorMatrixSymmetricBand::classText,
                  errorMessages[QOR_INDEX_OUT_OF_RANGE]);
    return;
  }
  // No size check is needed here: the loop covers the whole diagonal.
  for (int i = 1; i <= rows - k; ++i) matrix[k + i][i] = value;
}

// Refusals of the operations that would leave the band layout

bool QorFactorizedSymmetricBand::RefusesPacked(const char *operation) {
  // Always reports and returns true, so every packed-triangle operation is refused on a band.
  QorFatalError("%s%s", operation, errorMessages[QOR_FUNCTION_NOT_IMPLEMENTED]);
  return true;
}

void QorFactorizedSymmetricBand::QorPrint() {
  QorPrintMessage("\nQorFactorizedSymmetricBand No.%d", objectNumber);
  // A consumed matrix has no storage to print.
  if (matrixState == destroyed) {
    QorPrintMessage("\nQorFactorizedSymm Destroyed");
    return;
  }
  QorPrintMessage("\nrows %d columns %d\n", rows, columns);
  for (int i = 1; i <= rows; ++i) {
    for (int j = qor_lower_band::FirstColumn(i, bandWidth); j <= i; ++j)
      QorPrintMessage("\n%d %d %22.14e", i, j, matrix[i][j]);
    QorPrintMessage("\n");
  }
}
