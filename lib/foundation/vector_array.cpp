#include "foundation/vector_array.h"

#include <new>

// The container

template <class Vector>
bool QorArrayOfVectors<Vector>::Fits(int i, const char *kind, const char *operation) const {
  if (i >= 1 && i <= numRows) return true;
  QorReportError(classText, QOR_INDEX_OUT_OF_RANGE, kind, operation);
  return false;
}

template <class Vector>
int QorArrayOfVectors<Vector>::RowSize(int i) const {
  return Fits(i, qorKindFunction, "RowSize") ? rows[i].Size() : 0;
}

template <class Vector>
Vector &QorArrayOfVectors<Vector>::operator[](int i) {
  if (Fits(i, qorKindOperator, "[]")) return rows[i];
  thread_local Vector scratch;
  MakeEmpty(&scratch);
  return scratch;
}

template <class Vector>
const Vector &QorArrayOfVectors<Vector>::operator[](int i) const {
  return const_cast<QorArrayOfVectors *>(this)->operator[](i);
}

// Row 0 is allocated and holds nothing, so that rows are numbered from 1.
template <class Vector>
void QorArrayOfVectors<Vector>::Allocate(int columns, const QorVectorInt &rowSizes) {
  numColumns = columns;
  const int n = rowSizes.Size();
  if (n == 0) return;
  rows = new (std::nothrow) Vector[static_cast<size_t>(n) + 1];
  if (rows == nullptr) {
    QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindConstructor, "Initialize");
    return;
  }
  numRows = n;
  for (int i = 1; i <= n; ++i) ChangeDimensions(rowSizes[i], &rows[i]);
}

template <class Vector>
void QorArrayOfVectors<Vector>::Free() {
  delete[] rows;
  rows = nullptr;
  numRows = 0;
}

template <class Vector>
void QorArrayOfVectors<Vector>::PrintHead(const char *className, const char *rowsLabel) const {
  QorPrintMessage("\n%s No.%d", className, objectNumber);
  QorPrintMessage("\n%s %d", rowsLabel, numRows);
  QorPrintMessage("\nnumColumns %d", numColumns);
}

template class QorArrayOfVectors<QorVectorInt>;
template class QorArrayOfVectors<QorVector>;

// QorVectorIntArray

QorVectorIntArray::QorVectorIntArray()
    : QorArrayOfVectors("QorVectorIntArray class\n", NewObjectNumber()) {}

QorVectorIntArray::QorVectorIntArray(int numColumns, const QorVectorInt &rowSizes)
    : QorVectorIntArray() {
  Allocate(numColumns, rowSizes);
}

QorVectorIntArray::~QorVectorIntArray() {
  Free();
  CountDestroyedObject();
}

void QorVectorIntArray::QorPrint() {
  PrintHead("QorVectorIntArray", "numRows or numVectors");
  for (int i = 1; i <= numRows; ++i)
    for (int j = 1; j <= rows[i].Size(); ++j) QorPrintMessage("\n%5d %5d     %d", i, j, rows[i][j]);
}

// QorVectorArray

QorVectorArray::QorVectorArray() : QorArrayOfVectors("QorVectorArray class\n", NewObjectNumber()) {}

QorVectorArray::QorVectorArray(int numColumns, const QorVectorInt &rowSizes) : QorVectorArray() {
  Allocate(numColumns, rowSizes);
}

QorVectorArray::~QorVectorArray() {
  Free();
  CountDestroyedObject();
}

void QorVectorArray::QorPrint() {
  PrintHead("QorVectorArray", "numVectors");
  for (int i = 1; i <= numRows; ++i)
    for (int j = 1; j <= rows[i].Size(); ++j)
      QorPrintMessage("\n%5d %5d   %25.15e", i, j, rows[i][j]);
}
