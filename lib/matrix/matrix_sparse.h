// QorMatrixSparse: the general sparse matrix of doubles. Only the elements that were created are
// stored, one singly linked list per row, each list in ascending column order; rows and columns
// are indexed from 1. There is no temporary flag: a copy always copies.
#ifndef ORVANUM_MATRIX_MATRIX_SPARSE_H
#define ORVANUM_MATRIX_MATRIX_SPARSE_H

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"

class QorMatrix;
class QorMatrixSparse;
class QorFactorizedSparseGauss;

// One stored element; 0.0 is a legal stored value.
struct QorSparseElement {
  int column;
  double value;
  QorSparseElement *next;
};

// Deletes every element of the list and leaves it null.
void DeleteFreeList(QorSparseElement **list);

// A free list of elements that a caller keeps between factorizations; the destructor deletes
// whatever is left in it.
class QorSparseFreeList {
 public:
  QorSparseFreeList() = default;
  QorSparseFreeList(const QorSparseFreeList &) = delete;
  QorSparseFreeList &operator=(const QorSparseFreeList &) = delete;
  ~QorSparseFreeList() { DeleteFreeList(&head); }
  int Count() const;

  QorSparseElement *head = nullptr;
};

// Deletes every element; the column count becomes `columns`; the row-head array is made anew
// only when the row count changes. The number stays. Sizes below 0 are taken as 0.
void ChangeDimensions(int rows, int columns, QorMatrixSparse *A);
// Deletes every element and the row-head array: A is 0 x 0 without storage, number kept.
void MakeEmpty(QorMatrixSparse *A);
// The text and the binary file forms (the char only selects the binary one). A file that
// cannot be read whole leaves A as it was.
void Load(QorMatrixSparse *A, const char *fileName);
void Load(QorMatrixSparse *A, char binary, const char *fileName);

class QorMatrixSparse : public QorBaseClass, public QorObjectNumbering<QorMatrixSparse> {
 public:
  QorMatrixSparse();
  QorMatrixSparse(int rows, int columns);
  QorMatrixSparse(const QorMatrixSparse &B);
  // The text file form: " rows columns", then row, column and value triples.
  explicit QorMatrixSparse(const char *fileName);
  ~QorMatrixSparse();

  // The number stays; assigning a matrix to itself changes nothing.
  QorMatrixSparse &operator=(const QorMatrixSparse &B);
  // Every element of A that is not 0.0.
  QorMatrixSparse &operator=(const QorMatrix &A);

  int Rows() const { return rows; }
  int Columns() const { return columns; }
  int GetObjectNumber() const { return objectNumber; }

  // Element access. The reference operator and SetValue insert a missing element (value 0.0);
  // GetValue and Existing never insert.
  double &operator()(int i, int j);
  void SetValue(int i, int j, double v);
  double GetValue(int i, int j) const;
  char Existing(int i, int j) const;
  QorVector GetRow(int i) const;
  QorVector GetColumn(int j) const;
  // Element (i, i + k) = v for every row whose column i + k exists; k may be negative.
  void SetDiagonal(int k, double v);
  // The first element of row i, null when the row is empty.
  QorSparseElement *GetRowHead(int i) const;
  // Removing and clearing: an index out of range does nothing.
  void RemoveElement(int i, int j);
  void ClearRow(int i);
  void ClearColumn(int j);
  void ClearAll();

  // The scan cursor visits the stored elements row by row, each row in column order, and
  // returns the address of the value it reports, or null after the last one (with i, j and
  // value 0; the call after that starts the next pass).
  void ResetScan();
  double *ScanNextElement(int *i, int *j, double *value);

  // Counts and structure.
  int CountStoredElements() const;
  // v[i] = 1 for every row that holds an element, else 0.
  void MarkNonEmptyRows(QorVectorInt *v) const;
  void CountElementsInRows(QorVectorInt *r) const;
  void CountElementsInColumns(QorVectorInt *c) const;
  void CountElementsInRowsAndColumns(QorVectorInt *r, QorVectorInt *c) const;
  // r and c as above; list gets, once and ascending, every row holding an element whose column
  // holds no other.
  void FindRowsWithSingletonColumns(QorVectorInt *r, QorVectorInt *c, QorVectorInt *list) const;
  // The largest i - j and j - i over the stored elements, neither below 0; kept in the object.
  void GetBandWidths(int *lower, int *upper);
  // The elements with i - j > k (j - i > k); 0 when k exceeds the column count.
  int CountElementsBelowBand(int k) const;
  int CountElementsAboveBand(int k) const;
  void CountElementsOutsideBand(int lower, int upper, int *below, int *above) const;
  // below and above count the elements left and right of the diagonal; entry k of the two
  // vectors (sized rows - 2, at least 0) the elements with i - j > k, respectively j - i > k.
  void GetBandProfile(int *below, int *above, QorVectorInt *belowByWidth,
                      QorVectorInt *aboveByWidth) const;

  // Forms that recycle elements through a caller's free list instead of freeing them.
  void RemoveElement(int i, int j, QorSparseElement **list);
  void ClearRow(int i, QorSparseElement **list);
  void ClearColumn(int j, QorSparseElement **list);
  // Every row list in turn, first to last, goes in front of the list.
  void MoveElementsToFreeList(QorSparseElement **list);
  // Element (i, j) = v, a missing element taken from the list when it has one.
  void InsertStoredElement(int i, int j, double v, QorSparseElement **list);

  void QorPrint() override;
  // One character per element: '+' a stored diagonal element, 'x' another, '.' none.
  void PrintStructure() const;
  void PrintElementPositions() const;
  void Save(const char *fileName) const;
  void Save(char binary, const char *fileName) const;

 private:
  friend void ChangeDimensions(int rows, int columns, QorMatrixSparse *A);
  friend void MakeEmpty(QorMatrixSparse *A);
  friend void Load(QorMatrixSparse *A, const char *fileName);
  friend void Load(QorMatrixSparse *A, char binary, const char *fileName);
  friend class QorFactorizedSparseGauss;

  void Initialize(int rows, int columns);
  // Deletes every element; with a new row count (or no array) the array is made anew.
  void Reshape(int rows, int columns);
  void DeleteAllElements();
  void CopyListsOf(const QorMatrixSparse &B);
  // Reads a file into new storage and takes it only when the whole file was read.
  void ReadFile(const char *fileName, bool binary, bool constructor);
  // The rows, columns and lists of `source`, which is left 0 x 0 without an array.
  void TakeListsOf(QorMatrixSparse *source);
  bool IndexFits(int i, int j) const { return i >= 1 && i <= rows && j >= 1 && j <= columns; }
  // The element under the cursor is about to leave its place: the cursor moves on.
  void StepScanPast(const QorSparseElement *element);
  void AdvanceScan();
  // The reference operator with the class text of the caller's reports.
  double &Reference(int i, int j, const char *classText);

  int rows = 0;
  int columns = 0;
  int objectNumber = 0;
  QorSparseElement **rowHeads = nullptr;
  QorSparseElement *scanElement = nullptr;
  int scanRow = 1;
  int lowerBandWidth = 0;
  int upperBandWidth = 0;
};

#endif
