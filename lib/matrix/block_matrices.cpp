/*
 * Keeps two grids as arrays of singly linked row lists, heads[1..count] with entry 0 unused, every
 * list sorted by column. QorMatrixBlocks stores a dense block in each node, QorMatricesExistence
 * only the column. Lookups walk a row with FindInRow and stores go through FindOrInsertInRow, so a
 * row never holds two nodes of one column. Initialize always empties first and takes a fresh
 * object number, and the counts are set only after the heads exist. A refused or failed set-up
 * therefore leaves counts of 0, and the index checks refuse every later access. The stored-rows
 * matrices are printed and emptied here too.
 */
#include "matrix/block_matrices.h"

#include <cstddef>
#include <new>

#include "foundation/messages.h"

namespace {

const char *const blocksClass = "QorMatrixBlocks class\n";
const char *const existenceClass = "QorMatricesExistence class\n";

// The node of column j in a row list sorted by column, or null; the walk stops at the first
// column not below j.
template <class Node>
Node *FindInRow(Node *node, int j) {
  while (node && node->column < j) node = node->next.get();
  // Because the list is sorted, reaching a column above j ends the search just as reaching the end
  // does.
  return node && node->column == j ? node : nullptr;
}

// The node of column j, inserted in its sorted place when the row does not hold it yet.
template <class Node>
Node *FindOrInsertInRow(std::unique_ptr<Node> *link, int j) {
  while (*link && (*link)->column < j) link = &(*link)->next;
  if (*link && (*link)->column == j) return link->get();
  // The new node takes over the rest of the list from the link, which keeps the order: with
  // columns 2 and 5 and j = 3, the link stops at node 2's next, and node 3 takes node 5 as its
  // next.
  auto node = std::make_unique<Node>();
  node->column = j;
  node->next = std::move(*link);
  *link = std::move(node);
  return link->get();
}

// Frees a row list one node at a time, so that a long row cannot exhaust the stack.
template <class Node>
void ClearRow(std::unique_ptr<Node> *head) {
  // Each step moves the next node out before the old one dies, so every node is destroyed with a
  // null next and no recursion builds up.
  std::unique_ptr<Node> node = std::move(*head);
  while (node) node = std::move(node->next);
}

// Row heads 0..count, all null; null after a report when the storage is not there.
template <class Node>
std::unique_ptr<std::unique_ptr<Node>[]> NewHeads(int count, const char *classText) {
  // There are count + 1 entries so that index count is valid, and nothrow turns a failed
  // allocation into a null pointer.
  std::unique_ptr<std::unique_ptr<Node>[]> heads(
      new (std::nothrow) std::unique_ptr<Node>[static_cast<std::size_t>(count) + 1]);
  if (!heads) QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, "Initialize");
  return heads;
}

template <class Node>
void ClearRows(std::unique_ptr<std::unique_ptr<Node>[]> *heads, int count) {
  // A grid never set up or failed to allocate has nothing to free. count must still be the count
  // the heads were made with, so callers clear before zeroing their counts.
  if (!*heads) return;
  for (int i = 0; i <= count; ++i) ClearRow(&(*heads)[i]);
  heads->reset();
}

// The pattern line of one row: '+' for an existing diagonal element, 'x' for another existing
// element, '.' for a missing one.
template <class Node>
void PrintPatternRow(const Node *node, int i, int columns) {
  // The node pointer only moves forward as j grows, so the row is read in one pass; no newline is
  // printed.
  for (int j = 1; j <= columns; ++j) {
    while (node && node->column < j) node = node->next.get();
    bool exists = node && node->column == j;
    QorPrintMessage("%s", !exists ? "." : (i == j ? "+" : "x"));
  }
}

}  // namespace

void QorMatrixStoredRows::MakeEmpty() {
  rows = columns = 0;
  std::vector<double>().swap(values);
  ::MakeEmpty(&firstColumn);
  ::MakeEmpty(&lastColumn);
}

void QorMatrixStoredRows::PrintRows(const char *className, int number) const {
  QorPrintMessage("\n%s No.%d\n", className, number);
  QorPrintMessage("\nrows %d columns %d\n", rows, columns);
  std::size_t k = 0;
  // k walks values in storage order, so values must hold exactly lastColumn[i] - firstColumn[i] +
  // 1 elements per row, in row order.
  for (int i = 1; i <= rows; ++i)
    for (int j = firstColumn[i]; j <= lastColumn[i]; ++j)
      QorPrintMessage("%5d %5d     %22.14e\n", i, j, values[k++]);
}

QorMatrixBlocks::QorMatrixBlocks() {
  CountTakenOverObject();
  Initialize(0, 0);
}

QorMatrixBlocks::~QorMatrixBlocks() {
  MakeEmpty();
  CountDestroyedObject();
}

void QorMatrixBlocks::Initialize(int numVariables, int numDiagonalMatrices) {
  MakeEmpty();
  // The number is taken before any check, so an empty or refused grid also gets a new one.
  number = createdObjects.fetch_add(1) + 1;
  if (numDiagonalMatrices <= 0) return;
  if (numVariables < numDiagonalMatrices) {
    QorFatalError("%snumDiagonalMatrices > NumVariables", blocksClass);
    return;
  }
  heads = NewHeads<QorMatrixBlockNode>(numDiagonalMatrices, blocksClass);
  // The failed allocation is already reported; the grid stays empty with counts 0.
  if (!heads) return;
  this->numVariables = numVariables;
  numBlocks = numDiagonalMatrices;
}

void QorMatrixBlocks::MakeEmpty() {
  ClearRows(&heads, numBlocks);
  numVariables = numBlocks = 0;
}

bool QorMatrixBlocks::InGrid(int i, int j, const char *operation) const {
  if (i >= 1 && i <= numBlocks && j >= 1 && j <= numBlocks) return true;
  QorReportError(blocksClass, QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, operation);
  return false;
}

QorMatrix *QorMatrixBlocks::operator()(int i, int j) {
  if (!InGrid(i, j, "()")) return nullptr;
  // A missing block gives null, not a zero matrix, so callers must test the result before use.
  QorMatrixBlockNode *node = FindInRow(heads[i].get(), j);
  return node ? &node->block : nullptr;
}

int QorMatrixBlocks::BlockExists(int i, int j) {
  if (!InGrid(i, j, "BlockExists")) return 0;
  return FindInRow(heads[i].get(), j) ? 1 : 0;
}

void QorMatrixBlocks::SetBlock(int i, int j, const QorMatrix &A) {
  if (!InGrid(i, j, "SetBlock")) return;
  // A new node is inserted with a default block and then assigned the copy; an existing block is
  // overwritten.
  FindOrInsertInRow(&heads[i], j)->block = A;
}

void QorMatrixBlocks::QorPrint() {
  for (int i = 1; i <= numBlocks; ++i) {
    QorPrintMessage("\n");
    PrintPatternRow(heads[i].get(), i, numBlocks);
  }
  // The pattern comes first, then a pause for a key, then every existing block, row by row in
  // column order.
  QorWaitKey();
  for (int i = 1; i <= numBlocks; ++i) {
    for (QorMatrixBlockNode *node = heads[i].get(); node; node = node->next.get()) {
      QorPrintMessage("\n\nQorMatrix A[%d][%d]", i, node->column);
      node->block.QorPrint();
    }
  }
}

QorMatricesExistence::QorMatricesExistence() {
  CountTakenOverObject();
  Initialize(0, 0);
}

QorMatricesExistence::~QorMatricesExistence() {
  MakeEmpty();
  CountDestroyedObject();
}

void QorMatricesExistence::Initialize(int numRows, int numColumns) {
  MakeEmpty();
  number = createdObjects.fetch_add(1) + 1;
  if (numRows <= 0 || numColumns <= 0) return;
  heads = NewHeads<QorExistenceNode>(numRows, existenceClass);
  if (!heads) return;
  this->numRows = numRows;
  this->numColumns = numColumns;
  // The print-out reads one diagonal dimension per row.
  ChangeDimensions(numRows, &dimensions);
}

void QorMatricesExistence::MakeEmpty() {
  ClearRows(&heads, numRows);
  numRows = numColumns = 0;
  ::MakeEmpty(&dimensions);
}

bool QorMatricesExistence::InPattern(int i, int j, const char *operation) const {
  if (i >= 1 && i <= numRows && j >= 1 && j <= numColumns) return true;
  QorReportError(existenceClass, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
  return false;
}

void QorMatricesExistence::SetExisting(int i, int j) {
  // Marking an element twice still leaves one node.
  if (InPattern(i, j, "SetExisting")) FindOrInsertInRow(&heads[i], j);
}

int QorMatricesExistence::Exists(int i, int j) {
  if (!InPattern(i, j, "Exists")) return 0;
  return FindInRow(heads[i].get(), j) ? 1 : 0;
}

void QorMatricesExistence::QorPrint() {
  QorPrintMessage("\nQorMatricesExistence No.%d", number);
  QorPrintMessage("\nDimensions of Diagonal Matrices");
  for (int i = 1; i <= numRows; ++i) QorPrintMessage("\nrow %d n %d", i, dimensions[i]);
  QorPrintMessage("\n\nrows %d columns %d\n", numRows, numColumns);
  for (int i = 1; i <= numRows; ++i) {
    PrintPatternRow(heads[i].get(), i, numColumns);
    QorPrintMessage("\n");
  }
  QorPrintMessage("\nLegend");
  QorPrintMessage("\n+ Existing diagonal element");
  QorPrintMessage("\nx Existing non-diagonal element");
  QorPrintMessage("\n. Non-existing element\n\n");
}
