/*
 * Implements a sparse matrix held as an array of singly linked element lists, one per row and
 * indexed from 1, with element allocation, search and insertion left to the qor_sparse_rows
 * helpers. Construction, reshaping and assignment go through Initialize and Reshape, which delete
 * the old elements before sizes change; the row-head array is rebuilt only when the row count
 * changes. A scan cursor (scanRow, scanElement) is shared state: removals step it past the element
 * that leaves, and operations that replace whole lists reset it. The counting, band and profile
 * queries only walk the lists. Save writes a text or binary form, and ReadFile reads into fresh
 * storage, keeping it only when the whole file was accepted.
 */
#include "matrix/matrix_sparse.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "foundation/file_input.h"
#include "foundation/save.h"
#include "foundation/vector_storage.h"
#include "matrix/matrix.h"
#include "matrix/sparse_rows.h"

using qor_sparse_rows::classText;

namespace {

// Reports an error under the sparse-rows class text used throughout this file.
void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(classText, message, kind, operation);
}

// What a file reader met; `noRoom` and `outOfRange` have been reported already.
enum class ReadStatus { ok, unreadable, noSize, noRoom, outOfRange };

// Only unreadable and noSize print here: unreadable names the file and whether a constructor or
// Load failed, while noSize means the text ended before both sizes were read and is fatal. ok
// prints nothing.
void ReportRead(ReadStatus status, const char *fileName, bool constructor, const char *text) {
  const char *kind = constructor ? qorKindConstructor : qorKindFunction;
  const char *operation = constructor ? "FILE" : "Load";
  if (status == ReadStatus::unreadable)
    QorReportFileError(text, QOR_CANT_READ_FILE, fileName, kind, operation);
  else if (status == ReadStatus::noSize)
    QorFatalError("%s EOF", text);
}

// A count of 0 reads nothing and succeeds, so an empty block is not taken as a short read.
bool ReadInt32(FILE *file, int32_t *values, size_t count) {
  return count == 0 || std::fread(values, sizeof(int32_t), count, file) == count;
}

// The whole block is written as one item, so fwrite returns 1 only when every byte went out; an
// empty block succeeds without a call.
template <class T>
bool WriteBlock(FILE *file, const std::vector<T> &block) {
  return block.empty() || std::fwrite(block.data(), block.size() * sizeof(T), 1, file) == 1;
}

}  // namespace

// Free lists

void DeleteFreeList(QorSparseElement **list) {
  // The head is nulled after the delete, so a later call, such as the QorSparseFreeList
  // destructor, finds an empty list rather than freed elements.
  qor_sparse_rows::DeleteList(*list);
  *list = nullptr;
}

int QorSparseFreeList::Count() const { return qor_sparse_rows::Length(head); }

// Storage

void QorMatrixSparse::Initialize(int newRows, int newColumns) {
  objectNumber = NewObjectNumber();
  // Starting from no array and 0 x 0, Reshape deletes nothing and allocates a fresh row-head
  // array.
  rowHeads = nullptr;
  rows = columns = 0;
  lowerBandWidth = upperBandWidth = 0;
  Reshape(newRows, newColumns);
}

void QorMatrixSparse::DeleteAllElements() {
  // Rows 1..rows are freed and their heads nulled; the array and the sizes stay.
  for (int i = 1; i <= rows; ++i) {
    qor_sparse_rows::DeleteList(rowHeads[i]);
    rowHeads[i] = nullptr;
  }
  // The cursor may have pointed into a freed list, so it goes back to the start.
  ResetScan();
}

void QorMatrixSparse::Reshape(int newRows, int newColumns) {
  // Negative sizes become 0; Reshape(-3, 5) gives 0 rows and 5 columns.
  newRows = std::max(newRows, 0);
  newColumns = std::max(newColumns, 0);
  // Elements are deleted while rows still holds the old row count, so every old list is freed.
  DeleteAllElements();
  // With an unchanged row count the array is kept, so a change of columns alone allocates nothing.
  if (rowHeads == nullptr || newRows != rows) {
    delete[] rowHeads;
    // Sizes are zeroed before allocating so that, when NewHeads returns null, the matrix is 0 x 0
    // without an array rather than claiming rows it has no heads for.
    rows = columns = 0;
    rowHeads = qor_sparse_rows::NewHeads(newRows, classText);
    if (rowHeads == nullptr) return;
  }
  rows = newRows;
  columns = newColumns;
}

// Needs this matrix to have B's row count and empty lists, as Initialize and Reshape leave it;
// copying stops at the first row whose CopyList fails, so later rows stay empty.
void QorMatrixSparse::CopyListsOf(const QorMatrixSparse &B) {
  for (int i = 1; i <= rows; ++i)
    if (!qor_sparse_rows::CopyList(B.rowHeads[i], &rowHeads[i], classText)) return;
}

void QorMatrixSparse::Install(QorSparseElement **heads, int newRows, int newColumns) {
  // The old lists and array are freed before heads is adopted, so heads must not be this matrix's
  // own array.
  qor_sparse_rows::DeleteRows(rowHeads, rows);
  rowHeads = heads;
  rows = newRows;
  columns = newColumns;
  // The cursor pointed into the freed lists.
  ResetScan();
}

void QorMatrixSparse::TakeListsOf(QorMatrixSparse *source) {
  Install(source->rowHeads, source->rows, source->columns);
  // Nulling the source's array keeps its destructor from freeing the lists this matrix now owns.
  source->rowHeads = nullptr;
  source->rows = source->columns = 0;
  source->ResetScan();
}

void ChangeDimensions(int rows, int columns, QorMatrixSparse *A) { A->Reshape(rows, columns); }

void MakeEmpty(QorMatrixSparse *A) {
  // A matrix without an array is left as it is, so repeated calls, such as the destructor's after
  // an explicit one, do nothing.
  if (A->rowHeads == nullptr) return;
  // DeleteAllElements must run before the array is freed, because it walks rowHeads[1..rows].
  A->DeleteAllElements();
  delete[] A->rowHeads;
  A->rowHeads = nullptr;
  A->rows = A->columns = 0;
}

// Construction and assignment

QorMatrixSparse::QorMatrixSparse() { Initialize(0, 0); }

QorMatrixSparse::QorMatrixSparse(int rows, int columns) { Initialize(rows, columns); }

QorMatrixSparse::QorMatrixSparse(const QorMatrixSparse &B) : QorBaseClass(B) {
  // Initialize gives B's sizes with empty lists, as CopyListsOf needs, and a new object number,
  // although the base part is copied from B.
  Initialize(B.rows, B.columns);
  CopyListsOf(B);
}

QorMatrixSparse::QorMatrixSparse(const char *fileName) {
  // Starting at 0 x 0, a refused file leaves an empty matrix, because ReadFile restores the state
  // it found.
  Initialize(0, 0);
  ReadFile(fileName, false, true, classText);
}

QorMatrixSparse::~QorMatrixSparse() {
  MakeEmpty(this);
  CountDestroyedObject();
}

QorMatrixSparse &QorMatrixSparse::operator=(const QorMatrixSparse &B) {
  if (this == &B) return *this;
  // Reshape deletes this matrix's elements first and does not touch objectNumber.
  Reshape(B.rows, B.columns);
  // When the head allocation failed, rows is 0 and differs from B.rows unless B has no rows, so
  // nothing is copied into a missing array.
  if (rows == B.rows) CopyListsOf(B);
  return *this;
}

QorMatrixSparse &QorMatrixSparse::operator=(const QorMatrix &A) {
  Reshape(A.Rows(), A.Columns());
  if (rows != A.Rows()) return *this;
  for (int i = 1; i <= rows; ++i) {
    // link always addresses the slot where the next element goes, so each row is built in
    // ascending column order by appending at the tail, with no search.
    QorSparseElement **link = &rowHeads[i];
    for (int j = 1; j <= columns; ++j) {
      // Only exact zeros are skipped; any other value, however small, is stored.
      if (A[i][j] == 0.0) continue;
      *link = qor_sparse_rows::NewElement(j, A[i][j], nullptr, classText, "InsertElement");
      // On an allocation failure the rows built so far stay and the rest stay empty.
      if (*link == nullptr) return *this;
      link = &(*link)->next;
    }
  }
  return *this;
}

// Element access

double &QorMatrixSparse::Reference(int i, int j, const char *text) {
  // An index out of range is reported and a scratch double is returned, so a caller's write
  // reaches no element of the matrix.
  if (!IndexFits(i, j)) {
    QorReportError(text, QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "()");
    return qor_vector_storage::Scratch<double>();
  }
  // Even a read through this reference inserts a missing element, so A(i, j) grows the row; when
  // the insertion fails the scratch double stands in.
  double *value = qor_sparse_rows::FindOrInsert(&rowHeads[i], j, nullptr, text);
  return value ? *value : qor_vector_storage::Scratch<double>();
}

double &QorMatrixSparse::operator()(int i, int j) { return Reference(i, j, classText); }

void QorMatrixSparse::SetValue(int i, int j, double v) {
  if (!IndexFits(i, j)) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "SetValue");
    return;
  }
  // Setting 0.0 stores or keeps an element rather than removing it.
  double *value = qor_sparse_rows::FindOrInsert(&rowHeads[i], j, nullptr, classText);
  if (value) *value = v;
}

double QorMatrixSparse::GetValue(int i, int j) const {
  if (!IndexFits(i, j)) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "GetValue");
    return 0.0;
  }
  // A missing element reads as 0.0, the same as a stored 0.0; Existing tells them apart.
  const QorSparseElement *e = qor_sparse_rows::Find(rowHeads[i], j);
  return e ? e->value : 0.0;
}

char QorMatrixSparse::Existing(int i, int j) const {
  if (!IndexFits(i, j)) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "Existing");
    return 0;
  }
  return qor_sparse_rows::Find(rowHeads[i], j) ? 1 : 0;
}

QorVector QorMatrixSparse::GetRow(int i) const {
  // The result starts with no elements, so an error returns an empty vector.
  QorVector result('*', 0);
  if (rowHeads == nullptr || i < 1 || i > rows) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "GetRow");
  } else {
    ChangeDimensions(columns, &result);
    // One walk of the row writes each stored element into its own column.
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next) result[e->column] = e->value;
  }
  result.MarkTemporary();
  return result;
}

QorVector QorMatrixSparse::GetColumn(int j) const {
  QorVector result('*', 0);
  if (rowHeads == nullptr || j < 1 || j > columns) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "GetColumn");
  } else {
    ChangeDimensions(rows, &result);
    // Each row is searched for column j, so this costs a search per row where GetRow needs a
    // single walk.
    for (int i = 1; i <= rows; ++i) {
      const QorSparseElement *e = qor_sparse_rows::Find(rowHeads[i], j);
      if (e) result[i] = e->value;
    }
  }
  result.MarkTemporary();
  return result;
}

void QorMatrixSparse::SetDiagonal(int k, double v) {
  // For negative k, i starts at 1 - k so that column i + k is at least 1; the loop stops when the
  // rows or column i + k run out, and the sum is formed in long long so that a large k cannot
  // overflow. A 3 x 4 matrix with k = 1 sets (1,2), (2,3) and (3,4); with k = -1 it sets (2,1) and
  // (3,2).
  for (int i = std::max(1, 1 - k); i <= rows && static_cast<long long>(i) + k <= columns; ++i) {
    double *value = qor_sparse_rows::FindOrInsert(&rowHeads[i], i + k, nullptr, classText);
    // An allocation failure stops the loop; the diagonal elements already set keep v.
    if (value == nullptr) return;
    *value = v;
  }
}

QorSparseElement *QorMatrixSparse::GetRowHead(int i) const {
  if (rowHeads == nullptr || i < 1 || i > rows) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "");
    return nullptr;
  }
  return rowHeads[i];
}

// Removing elements. An element under the scan cursor moves the cursor on first, so that the
// cursor never stands on a freed or moved element.

void QorMatrixSparse::RemoveElement(int i, int j, QorSparseElement **list) {
  if (rowHeads == nullptr || !IndexFits(i, j)) return;
  // The element leaves the row, the cursor moves off it, and only then is it recycled, so the
  // cursor never addresses recycled memory.
  QorSparseElement *e = qor_sparse_rows::Unlink(&rowHeads[i], j);
  if (e == nullptr) return;
  StepScanPast(e);
  // A null list frees the element; a caller's list keeps it for reuse.
  qor_sparse_rows::Recycle(e, list);
}

void QorMatrixSparse::RemoveElement(int i, int j) { RemoveElement(i, j, nullptr); }

void QorMatrixSparse::ClearRow(int i, QorSparseElement **list) {
  if (rowHeads == nullptr || i < 1 || i > rows) return;
  while (rowHeads[i]) {
    QorSparseElement *e = rowHeads[i];
    // The cursor moves before the head advances, while e->next still leads to the rest of this
    // row.
    StepScanPast(e);
    rowHeads[i] = e->next;
    qor_sparse_rows::Recycle(e, list);
  }
}

void QorMatrixSparse::ClearRow(int i) { ClearRow(i, nullptr); }

void QorMatrixSparse::ClearColumn(int j, QorSparseElement **list) {
  if (rowHeads == nullptr || j < 1 || j > columns) return;
  // Column j is removed from each row with a separate search.
  for (int i = 1; i <= rows; ++i) RemoveElement(i, j, list);
}

void QorMatrixSparse::ClearColumn(int j) { ClearColumn(j, nullptr); }

void QorMatrixSparse::ClearAll() { DeleteAllElements(); }

void QorMatrixSparse::MoveElementsToFreeList(QorSparseElement **list) {
  for (int i = 1; i <= rows; ++i) {
    // Last walks to the row's tail, so the whole row is spliced in front of the free list with one
    // link. With row 1 a, b, row 2 c and the list holding f, the list becomes a b f, then c a b f.
    QorSparseElement *last = qor_sparse_rows::Last(rowHeads[i]);
    if (last == nullptr) continue;
    last->next = *list;
    *list = rowHeads[i];
    rowHeads[i] = nullptr;
  }
  ResetScan();
}

void QorMatrixSparse::InsertStoredElement(int i, int j, double v, QorSparseElement **list) {
  if (!IndexFits(i, j)) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "()");
    return;
  }
  double *value = qor_sparse_rows::FindOrInsert(&rowHeads[i], j, list, classText);
  if (value) *value = v;
}

// Scan cursor

void QorMatrixSparse::ResetScan() {
  // scanRow 1 with no element makes the next ScanNextElement call search from row 1 for the first
  // non-empty row.
  scanRow = 1;
  scanElement = nullptr;
}

void QorMatrixSparse::AdvanceScan() {
  // Needs a non-null scanElement; within a row the cursor just follows next.
  if (scanElement->next) {
    scanElement = scanElement->next;
    return;
  }
  // At a row's end the next non-empty row below supplies the element.
  for (int r = scanRow + 1; r <= rows; ++r) {
    if (rowHeads[r] == nullptr) continue;
    scanRow = r;
    scanElement = rowHeads[r];
    return;
  }
  // Past the last element scanRow becomes 0, which ScanNextElement takes as the end of a pass.
  scanRow = 0;
  scanElement = nullptr;
}

void QorMatrixSparse::StepScanPast(const QorSparseElement *element) {
  if (scanElement != nullptr && scanElement == element) AdvanceScan();
}

double *QorMatrixSparse::ScanNextElement(int *i, int *j, double *value) {
  // A matrix without an array reports nothing and leaves i, j and value unchanged.
  if (rowHeads == nullptr) return nullptr;
  // A finished pass is reported once with zeros and the cursor is rearmed at row 1, which may be
  // empty; the search below then finds the first non-empty row.
  if (scanRow == 0) {
    *i = *j = 0;
    *value = 0.0;
    scanRow = 1;
    scanElement = rows >= 1 ? rowHeads[1] : nullptr;
    return nullptr;
  }
  // After ResetScan, or after rearming on an empty first row, scanElement is null and the first
  // non-empty row from scanRow on is found here.
  if (scanElement == nullptr && scanRow >= 1 && scanRow <= rows) {
    while (scanRow <= rows && rowHeads[scanRow] == nullptr) ++scanRow;
    if (scanRow <= rows) scanElement = rowHeads[scanRow];
  }
  // When no row holds an element, null comes back from here with i, j and value unchanged and
  // scanRow never set to 0, so later calls return null the same way.
  if (scanRow > rows || scanElement == nullptr) return nullptr;
  QorSparseElement *reported = scanElement;
  *i = scanRow;
  *j = reported->column;
  *value = reported->value;
  // The cursor moves on before the address is returned, so the caller may remove the reported
  // element without the cursor standing on it.
  AdvanceScan();
  return &reported->value;
}

// Counts and structure

int QorMatrixSparse::CountStoredElements() const {
  int count = 0;
  // Stored zeros count like any other element.
  for (int i = 1; i <= rows; ++i) count += qor_sparse_rows::Length(rowHeads[i]);
  return count;
}

void QorMatrixSparse::MarkNonEmptyRows(QorVectorInt *v) const {
  ChangeDimensions(rows, v);
  // A vector that could not be resized to rows entries gets nothing written.
  if (v->Size() != rows) return;
  for (int i = 1; i <= rows; ++i) (*v)[i] = rowHeads[i] ? 1 : 0;
}

void QorMatrixSparse::CountElementsInRows(QorVectorInt *r) const {
  ChangeDimensions(rows, r);
  if (r->Size() != rows) return;
  for (int i = 1; i <= rows; ++i) (*r)[i] = qor_sparse_rows::Length(rowHeads[i]);
}

void QorMatrixSparse::CountElementsInColumns(QorVectorInt *c) const {
  ChangeDimensions(columns, c);
  if (c->Size() != columns) return;
  // One walk over all elements adds 1 to the entry of each element's column.
  for (int i = 1; i <= rows; ++i)
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next) ++(*c)[e->column];
}

void QorMatrixSparse::CountElementsInRowsAndColumns(QorVectorInt *r, QorVectorInt *c) const {
  CountElementsInRows(r);
  CountElementsInColumns(c);
}

void QorMatrixSparse::FindRowsWithSingletonColumns(QorVectorInt *r, QorVectorInt *c,
                                                   QorVectorInt *list) const {
  CountElementsInRowsAndColumns(r, c);
  // list is emptied first and filled in ascending row order as the outer loop goes.
  ChangeDimensions(0, list);
  if (c->Size() != columns) return;
  for (int i = 1; i <= rows; ++i)
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next)
      if ((*c)[e->column] == 1) {
        list->Append(i);
        // One qualifying element is enough, and the break keeps a row from being listed twice.
        // With elements (1,1), (1,2) and (2,2), column 1 counts 1 and row 1 is listed; row 2 holds
        // only column 2, which counts 2.
        break;
      }
}

void QorMatrixSparse::GetBandWidths(int *lower, int *upper) {
  // Both start at 0, so a matrix without elements gives 0 and 0, and one with nothing below the
  // diagonal gives lower 0.
  int low = 0, up = 0;
  for (int i = 1; i <= rows; ++i)
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next) {
      // Elements (4,1) and (1,3) give lower 3 and upper 2.
      low = std::max(low, i - e->column);
      up = std::max(up, e->column - i);
    }
  *lower = lowerBandWidth = low;
  *upper = upperBandWidth = up;
}

int QorMatrixSparse::CountElementsBelowBand(int k) const {
  int below = 0, above = 0;
  if (k > columns) return 0;
  // No j - i can reach the column count, so with it as the upper limit only the below count
  // matters.
  CountElementsOutsideBand(k, columns, &below, &above);
  return below;
}

int QorMatrixSparse::CountElementsAboveBand(int k) const {
  int below = 0, above = 0;
  if (k > columns) return 0;
  // i - j is at most rows - 1, so rows as the lower limit leaves the below count at 0.
  CountElementsOutsideBand(rows, k, &below, &above);
  return above;
}

void QorMatrixSparse::CountElementsOutsideBand(int lower, int upper, int *below, int *above) const {
  *below = *above = 0;
  for (int i = 1; i <= rows; ++i)
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next) {
      // The comparisons are strict: an element exactly lower (upper) away from the diagonal is
      // inside the band. With lower 1, (3,1) counts below and (2,1) does not.
      if (i - e->column > lower) ++*below;
      if (e->column - i > upper) ++*above;
    }
}

// The elements are counted by their distance from the diagonal once; each entry of a profile
// is then the sum of the counts beyond its width.
void QorMatrixSparse::GetBandProfile(int *below, int *above, QorVectorInt *belowByWidth,
                                     QorVectorInt *aboveByWidth) const {
  // left[d] and right[d] count the elements d places below or above the diagonal; d is at most
  // rows - 1 or columns - 1, so both vectors are long enough.
  std::vector<int> left(static_cast<size_t>(rows) + 1), right(static_cast<size_t>(columns) + 1);
  *below = *above = 0;
  for (int i = 1; i <= rows; ++i)
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next) {
      if (e->column < i) ++left[i - e->column];
      if (e->column > i) ++right[e->column - i];
    }
  // The profile vectors get rows - 2 entries, at least 0, whatever the column count.
  int widths = std::max(rows - 2, 0);
  ChangeDimensions(widths, belowByWidth);
  ChangeDimensions(widths, aboveByWidth);
  // When either resize fails, the totals stay at the 0 set above.
  if (belowByWidth->Size() != widths || aboveByWidth->Size() != widths) return;
  // Walking d down, beyond holds the elements farther out than d when entry d is written. With
  // left[1..4] = 2, 1, 3, 0 and rows 4 (widths 2): d = 4 and d = 3 write nothing and beyond
  // reaches 3; d = 2 writes 3; d = 1 writes 4; the total is 6.
  auto profile = [widths](const std::vector<int> &count, int *total, QorVectorInt *byWidth) {
    int beyond = 0;
    for (int d = static_cast<int>(count.size()) - 1; d >= 1; --d) {
      if (d <= widths) (*byWidth)[d] = beyond;
      beyond += count[d];
    }
    *total = beyond;
  };
  profile(left, below, belowByWidth);
  profile(right, above, aboveByWidth);
}

// Print-outs

void QorMatrixSparse::QorPrint() {
  QorPrintMessage("\n\nQorMatrixSparse No.%d", objectNumber);
  QorPrintMessage("\nrows %d columns %d", rows, columns);
  // One element per line, in scan order, as row, column and value.
  for (int i = 1; i <= rows; ++i)
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next)
      QorPrintMessage("\n%5d %5d   %22.14e", i, e->column, e->value);
}

void QorMatrixSparse::PrintStructure() const {
  QorPrintMessage("\nQorMatrixSparse No.%d", objectNumber);
  qor_sparse_rows::PrintStructure(rowHeads, rows, columns);
}

void QorMatrixSparse::PrintElementPositions() const {
  qor_sparse_rows::PrintElementPositions(rowHeads, rows, columns);
}

// Files

void QorMatrixSparse::Save(const char *fileName) const {
  FILE *file = std::fopen(fileName, "w");
  if (file == nullptr) {
    QorReportFileError(classText, QOR_CANT_OPEN_FILE, fileName, qorKindFunction, "Save");
    return;
  }
  // Unlike the save-stream text form, no element count is written; ReadFile reads triples until
  // the text ends. The loops stop at the first failed write.
  bool written = std::fprintf(file, " %d %d\n", rows, columns) >= 0;
  for (int i = 1; written && i <= rows; ++i)
    for (const QorSparseElement *e = rowHeads[i]; written && e; e = e->next)
      written = std::fprintf(file, "\n%d %d %22.14e", i, e->column, e->value) >= 0;
  // A failing fclose counts as a write failure, since buffered output may only be flushed there.
  if (std::fclose(file) != 0) written = false;
  if (!written) Report(QOR_CANT_WRITE_FILE, qorKindFunction, "Save");
}

// The three element blocks are left out when there is no element: a block of no bytes is
// nothing to write.
bool QorMatrixSparse::WriteUnformatted(FILE *file) const {
  // The indices and values are gathered into three parallel arrays in scan order so that each
  // block goes out in one fwrite; ReadFile checks the count in the header against the file size.
  std::vector<int32_t> header = {rows, columns, CountStoredElements()}, rowIndex, columnIndex;
  std::vector<double> values;
  for (int i = 1; i <= rows; ++i)
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next) {
      rowIndex.push_back(i);
      columnIndex.push_back(e->column);
      values.push_back(e->value);
    }
  return WriteBlock(file, header) && WriteBlock(file, rowIndex) && WriteBlock(file, columnIndex) &&
         WriteBlock(file, values);
}

void QorMatrixSparse::Save(char, const char *fileName) const {
  FILE *file = std::fopen(fileName, "wb");
  if (file == nullptr) {
    QorReportFileError(classText, QOR_CANT_OPEN_FILE, fileName, qorKindFunction, "Save");
    return;
  }
  bool written = WriteUnformatted(file);
  if (std::fclose(file) != 0) written = false;
  if (!written) Report(QOR_CANT_WRITE_FILE, qorKindFunction, "Save");
}

QorSave &operator<<(QorSave &save, const QorMatrixSparse &A) {
  // The writer serves both forms for save.Put: binary uses WriteUnformatted, as the binary Save
  // does.
  auto write = [&](FILE *file, bool binary) {
    if (binary) return A.WriteUnformatted(file);
    bool written =
        std::fprintf(file, "\n %d %d\n %d", A.rows, A.columns, A.CountStoredElements()) >= 0;
    for (int i = 1; written && i <= A.rows; ++i)
      for (const QorSparseElement *e = A.rowHeads[i]; written && e; e = e->next)
        written = std::fprintf(file, "\n%d %d %22.15le", i, e->column, e->value) >= 0;
    return written;
  };
  return save.Put(write, "Save");
}

namespace {

// A size read from a file is refused when negative, or when its row-head array could not be
// what a real matrix needs.
bool SizeAcceptable(long long rows, long long columns) {
  // Taking long long lets shape test the values read before any narrowing to int.
  return rows >= 0 && columns >= 0 && rows <= qor_sparse_rows::maxRows;
}

}  // namespace

void QorMatrixSparse::ReadFile(const char *fileName, bool binary, bool constructor,
                               const char *text) {
  // The file is opened before anything changes, so a file that cannot be opened leaves the matrix
  // untouched.
  FILE *file = std::fopen(fileName, binary ? "rb" : "r");
  if (file == nullptr) {
    QorReportFileError(text, QOR_CANT_OPEN_FILE, fileName,
                       constructor ? qorKindConstructor : qorKindFunction,
                       constructor ? "FILE" : "Load");
    return;
  }
  // The file is read into new storage; the old one comes back when the file is refused.
  QorSparseElement **oldHeads = rowHeads;
  int oldRows = rows, oldColumns = columns;
  // With no array and 0 x 0, the Reshape in shape deletes nothing of the old lists and allocates
  // fresh heads.
  rowHeads = nullptr;
  rows = columns = 0;

  // An out-of-range index is reported here and gives outOfRange; a repeated (i, j) overwrites the
  // earlier value rather than adding an element.
  auto store = [this, text](int i, int j, double value) {
    if (!IndexFits(i, j)) {
      QorReportError(text, QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "()");
      return ReadStatus::outOfRange;
    }
    double *element = qor_sparse_rows::FindOrInsert(&rowHeads[i], j, nullptr, classText);
    if (element == nullptr) return ReadStatus::noRoom;
    *element = value;
    return ReadStatus::ok;
  };
  // A bad size is unreadable; a failed head allocation gives noRoom.
  auto shape = [this](long long newRows, long long newColumns) {
    if (!SizeAcceptable(newRows, newColumns)) return ReadStatus::unreadable;
    Reshape(static_cast<int>(newRows), static_cast<int>(newColumns));
    return rowHeads ? ReadStatus::ok : ReadStatus::noRoom;
  };

  ReadStatus status = ReadStatus::ok;
  if (binary) {
    long size = QorFileSize(file);
    int32_t header[3];
    // Fewer than 8 bytes cannot hold the two sizes. When either size is 0, the count and the
    // blocks are not read and the file is taken as an empty matrix of that shape.
    if (size < 8 || !ReadInt32(file, header, 2)) {
      status = ReadStatus::unreadable;
    } else if ((status = shape(header[0], header[1])) == ReadStatus::ok && rows > 0 &&
               columns > 0) {
      // room is the number of elements that fit after the 12-byte header at two int32 indices and
      // one double each; with 8-byte doubles a 60-byte file gives (60 - 12) / 16 = 3.
      long long room = (size - 12) / static_cast<long long>(2 * sizeof(int32_t) + sizeof(double));
      // A negative count is refused before it becomes a size_t.
      if (!ReadInt32(file, header + 2, 1) || header[2] < 0 || header[2] > room) {
        status = ReadStatus::unreadable;
      } else {
        size_t count = static_cast<size_t>(header[2]);
        std::vector<int32_t> rowIndex(count), columnIndex(count);
        std::vector<double> values(count);
        // The blocks are read in the order WriteUnformatted writes them.
        if (!ReadInt32(file, rowIndex.data(), count) ||
            !ReadInt32(file, columnIndex.data(), count) ||
            (count > 0 && std::fread(values.data(), sizeof(double), count, file) != count))
          status = ReadStatus::unreadable;
        // Stored from the last to the first, so that a file in row order inserts at the heads.
        for (size_t k = count; status == ReadStatus::ok && k-- > 0;)
          status = store(rowIndex[k], columnIndex[k], values[k]);
      }
    }
  } else {
    // Text that ends before both sizes is noSize; any other bad size text is unreadable.
    int newRows, newColumns;
    if (!QorReadTextInt(file, &newRows) || !QorReadTextInt(file, &newColumns))
      status = QorAtEndOfText(file) ? ReadStatus::noSize : ReadStatus::unreadable;
    else
      status = shape(newRows, newColumns);
    // Triples are read until the text ends; a partial triple is unreadable and refuses the whole
    // file.
    while (status == ReadStatus::ok && !QorAtEndOfText(file)) {
      int i, j;
      double value;
      if (!QorReadTextInt(file, &i) || !QorReadTextInt(file, &j) ||
          !QorReadTextDouble(file, &value))
        status = ReadStatus::unreadable;
      else
        status = store(i, j, value);
    }
  }
  // The file is closed before anything is reported, whatever the status.
  std::fclose(file);
  ReportRead(status, fileName, constructor, text);

  if (status == ReadStatus::ok) {
    qor_sparse_rows::DeleteRows(oldHeads, oldRows);
  } else {
    // After a refusal, noRoom and outOfRange included, the partly read lists are freed before the
    // old array and sizes return.
    qor_sparse_rows::DeleteRows(rowHeads, rows);
    rowHeads = oldHeads;
    rows = oldRows;
    columns = oldColumns;
  }
  // The cursor restarts in both cases.
  ResetScan();
}

void Load(QorMatrixSparse *A, const char *fileName) {
  A->ReadFile(fileName, false, false, classText);
}

void Load(QorMatrixSparse *A, char, const char *fileName) {
  A->ReadFile(fileName, true, false, classText);
}
