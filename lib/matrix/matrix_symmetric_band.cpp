/*
 * Implements a symmetric band matrix that keeps, for each row i, only the columns from the band's
 * first column up to i, in one contiguous block addressed through a row table. BlockSize gives the
 * length of that block, Initialize allocates it and zeroes it, and Release frees it.
 * ChangeDimensions reallocates only when the order or width changes. Element access, diagonal
 * setting, the matrix-vector product and printing all read through the same row table. The product
 * uses each stored element twice, as the dense symmetric product does.
 */
#include "matrix/matrix_symmetric_band.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "foundation/array_kernels.h"
#include "foundation/messages.h"
#include "foundation/vector_results.h"
#include "foundation/vector_storage.h"
#include "matrix/row_table.h"

namespace qor_lower_band {

long long BlockSize(int n, int width) {
  // The block holds n(w + 1) band slots plus one; FillFromList fills from the second slot. For n =
  // 4 and w = 1 it is 9. A size beyond INT_MAX gives -1.
  long long size = static_cast<long long>(n) * (static_cast<long long>(width) + 1) + 1;
  return size <= INT_MAX ? size : -1;
}

}  // namespace qor_lower_band

namespace {

using Band = QorMatrixSymmetricBand;

void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(Band::classText, message, kind, operation);
}

}  // namespace

void QorMatrixSymmetricBand::Release() {
  qor_row_table::Free(rowTable);
  // The cleared counts mark the matrix as empty for later calls.
  rowTable = nullptr;
  rows = columns = size = 0;
}

void QorMatrixSymmetricBand::Initialize(int newRows, int newColumns, int newBandWidth) {
  rowTable = nullptr;
  rows = columns = size = 0;
  // A negative width is reported and leaves the previous bandWidth in place.
  if (newBandWidth < 0) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "Initialize");
    return;
  }
  bandWidth = newBandWidth;
  // A zero or negative order gives an empty matrix that keeps the new width.
  if (newRows < 1 || newColumns < 1) return;
  if (newRows != newColumns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "Initialize");
    return;
  }
  long long count = qor_lower_band::BlockSize(newRows, bandWidth);
  rowTable = qor_row_table::NewTable(newRows, count > 0 ? count : 0, classText, "Initialize");
  if (rowTable == nullptr) return;
  rows = columns = newRows;
  size = static_cast<int>(count);
  qor_lower_band::SetRows(rowTable, rows, bandWidth);
  std::fill(rowTable[0], rowTable[0] + size, 0.0);
}

QorMatrixSymmetricBand::QorMatrixSymmetricBand() : objectNumber(NewObjectNumber()) {}

QorMatrixSymmetricBand::QorMatrixSymmetricBand(int rows, int columns, int bandWidth)
    : objectNumber(NewObjectNumber()) {
  Initialize(rows, columns, bandWidth);
}

void QorMatrixSymmetricBand::FillFromList(const double *values, int count) {
  // The list must supply at least size - 1 values. If it is shorter, the matrix is emptied and the
  // error is reported as a constructor error.
  if (size - 1 > count) {
    Release();
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindConstructor, "QorMatrixSymmetricBand");
    return;
  }
  if (rowTable) std::copy(values, values + size - 1, rowTable[0] + 1);
}

QorMatrixSymmetricBand::~QorMatrixSymmetricBand() {
  Release();
  CountDestroyedObject();
}

void QorMatrixSymmetricBand::ReInitialize(int newRows, int newColumns, int newBandWidth) {
  Release();
  Initialize(newRows, newColumns, newBandWidth);
}

void ChangeDimensions(int rows, int columns, int bandWidth, QorMatrixSymmetricBand *A,
                      char noZero) {
  if (rows != columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "ChangeDimensions");
    return;
  }
  // A new order, a new width or a missing table forces reallocation, which zeroes the block.
  // Otherwise the block is cleared unless noZero is set.
  if (rows != A->rows || bandWidth != A->bandWidth || A->rowTable == nullptr) {
    A->ReInitialize(rows, columns, bandWidth);
  } else if (!noZero) {
    std::fill(A->rowTable[0], A->rowTable[0] + A->size, 0.0);
  }
}

double &QorMatrixSymmetricBand::operator()(int i, int j) {
  // Only stored positions are accepted: unlike the packed symmetric class, j > i is an error
  // rather than a read of (j, i).
  if (i < 1 || i > rows || j > i || j < qor_lower_band::FirstColumn(i, bandWidth)) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindOperator, "()");
    return qor_vector_storage::Scratch<double>();
  }
  return rowTable[i][j];
}

bool QorMatrixSymmetricBand::DiagonalFits(int k) const {
  if (std::abs(k) <= bandWidth) return true;
  // A diagonal outside the band stops the program through QorFatalError rather than only reporting
  // the error.
  QorFatalError("%s%sSetDiagonal", classText, errorMessages[QOR_INDEX_OUT_OF_RANGE]);
  return false;
}

void QorMatrixSymmetricBand::SetDiagonal(int k, const QorVector &v) {
  // A diagonal and its mirror are one stored element, (k + i, i).
  k = std::abs(k);
  if (!DiagonalFits(k)) return;
  // v must hold exactly rows - k values.
  if (v.Size() != rows - k) {
    QorFatalError("%s%sSetDiagonal", classText, errorMessages[QOR_INDEX_OUT_OF_RANGE]);
    return;
  }
  for (int i = 1; i <= rows - k; ++i) rowTable[k + i][i] = v[i];
}

void QorMatrixSymmetricBand::SetDiagonal(int k, double value) {
  k = std::abs(k);
  if (!DiagonalFits(k)) return;
  for (int i = 1; i <= rows - k; ++i) rowTable[k + i][i] = value;
}

void Product(const QorMatrixSymmetricBand &B, const QorVector &x, QorVector *y) {
  const int n = B.Rows(), w = B.BandWidth();
  if (x.Size() != n) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "Product");
    return;
  }
  bool aliased = qor_vector_results::SameObject(x, *y);
  qor_vector_results::IntoResult(aliased, y, [&](QorVector *result) {
    if (!qor_vector_results::ResizedTo(n, result)) return;
    const double *__restrict in = x.Elements();
    double *__restrict out = result->Elements();
    for (int i = 1; i <= n; ++i) {
      const double *__restrict row = B[i];
      const int first = qor_lower_band::FirstColumn(i, w);
      const double xi = in[i];
      // The dot product covers the i - first + 1 stored columns first..i of row i.
      out[i] = ArrayDot(i - first + 1, row + first, in + first);
      // Each stored element below the diagonal also contributes its mirrored term to an earlier
      // y_j.
      for (int j = first; j < i; ++j) out[j] += row[j] * xi;
    }
  });
}

void QorMatrixSymmetricBand::QorPrint() {
  // Only the stored band elements are printed, each with its indices.
  QorPrintMessage("\nQorMatrixSymm No.%d", objectNumber);
  QorPrintMessage("\nrows %d cols %d\n", rows, rows);
  for (int i = 1; i <= rows; ++i) {
    for (int j = qor_lower_band::FirstColumn(i, bandWidth); j <= i; ++j)
      QorPrintMessage("\n%d %d %22.14e", i, j, rowTable[i][j]);
    QorPrintMessage("\n");
  }
}
