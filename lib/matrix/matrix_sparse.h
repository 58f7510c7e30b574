// QorMatrixSparse: the general sparse matrix of doubles. Only the elements that were created are
// stored, one singly linked list per row, each list in ascending column order; rows and columns
// are indexed from 1. There is no temporary flag: a copy always copies.
#ifndef ORVANUM_MATRIX_MATRIX_SPARSE_H
#define ORVANUM_MATRIX_MATRIX_SPARSE_H

#include <vector>

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"

class QorMatrix;
class QorMatrixSparse;
class QorSave;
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

  // Operations (matrix_sparse_operations.cpp). Results are built so that every position that
  // receives a term is stored, even when the terms cancel to 0.0.

  // Sizes must agree; a matrix added to itself is doubled.
  QorMatrixSparse &operator+=(const QorMatrixSparse &B);
  QorMatrixSparse &operator-=(const QorMatrixSparse &B);

  // The largest signed row sum, never below 0.0.
  double GetMaxRowSum() const;
  // Per row (rows elements) or per column (columns elements); empty ones give 0.0.
  void GetRowsNorm2(QorVector *v) const;
  void GetRowsNorm1(QorVector *v) const;
  void GetRowsSum(QorVector *v) const;
  void GetColumnsSum(QorVector *v) const;
  void GetColumnsNorm2(QorVector *v) const;
  // v_i = the root mean square of the x_j over the columns that row i stores.
  void GetRowsNorm2X(const QorVector &x, QorVector *v) const;

  // Triangular solves on a square matrix: bx holds b on entry and x on exit. The forward forms
  // start at the first component of b that is not 0.0, the backward forms at the last; skipped
  // components stay 0.0. A missing or zero diagonal element writes a "Singular" line (while
  // qorPrintFlag is 'Y') and gives 0 in that component. The int only selects the unit forms.
  void SolveRight(QorVector *bx);
  void SolveLeft(QorVector *bx);
  // (I + strictly lower part) x = b: the diagonal and the upper part are ignored.
  void SolveUnitLeft(QorVector *bx, int);
  void TransposeSolveRight(QorVector *bx);
  void TransposeSolveLeft(QorVector *bx);
  // The first element of each row stands for a unit diagonal and is not read.
  void TransposeSolveUnitRight(QorVector *bx, int);
  void TransposeSolveUnitLeft(QorVector *bx, int);
  // Estimates of the condition number of the upper (lower) triangle held in a square matrix:
  // the largest absolute row sum times the largest |z_i| of a sweep with right-hand sides
  // +1 or -1 chosen to make z grow.
  double ConditionNumberRight() const;
  double ConditionNumberLeft() const;

  // Reshaping. Elements are relinked, never copied; the scan cursor starts afresh.
  // An index out of range does nothing.
  void DeleteRow(int i);
  void DeleteColumn(int j);
  void AppendEmptyRow();
  void AppendEmptyRows(int n);
  // n >= rows leaves the matrix 0 x 0 without storage.
  void DeleteLastRows(int n);
  // This keeps columns 1..a; B gets columns a+1.., renumbered from 1. a >= columns: nothing.
  void SplitByColumns(QorMatrixSparse *B, int a);
  // This keeps rows 1..r; B gets rows r+1... r >= rows: nothing.
  void SplitByRows(QorMatrixSparse *B, int r);
  // B's rows below this matrix's, B's columns to the right of them; B is left 0 x 0.
  void Append(QorMatrixSparse *B);
  void Merge(QorMatrixSparse *B);
  void SwapRows(int a, int b);
  void SwapColumns(int a, int b);
  void SwapElements(int i1, int j1, int i2, int j2);
  // Deletes every element with |value| < |tol|.
  void RemoveSmallElements(double tol);

  // Orderings and structural analysis (matrix_sparse_orderings.cpp). A position vector gives,
  // for each old row or column, its new place; a sequence gives, for each new place, the old
  // index.

  // Positions that keep Gauss elimination sparse: sparse columns with their rows first, dense
  // rows with their best columns last. An order that does not close is fatal.
  void OrderingGauss(QorVectorInt *rowPos, QorVectorInt *colPos) const;
  // Positions for a square matrix, one index per step for both rows and columns.
  void OrderingDiagonal(QorVectorInt *rowPos, QorVectorInt *colPos) const;
  // Sequences: rows by fewest elements left, each followed by its columns.
  void OrderingByRows(QorVectorInt *rowSeq, QorVectorInt *colSeq) const;
  // The matrix reordered by OrderingGauss (OrderingDiagonal), element (i, j) going to
  // (rowPos[i], colPos[j]). The dense forms turn the positions into sequences; B may be this.
  void GetOrderedQorMatrix(QorMatrix *A, QorVectorInt *rowOrder, QorVectorInt *colOrder) const;
  void GetOrderedQorMatrixSparse(QorMatrixSparse *B, QorVectorInt *rowPos,
                                 QorVectorInt *colPos) const;
  void GetDiagonalOrderedQorMatrix(QorMatrix *A, QorVectorInt *rowOrder,
                                   QorVectorInt *colOrder) const;
  void GetDiagonalOrderedQorMatrixSparse(QorMatrixSparse *B, QorVectorInt *rowPos,
                                         QorVectorInt *colPos) const;
  // The elements of L and U after Gauss elimination without pivoting (square matrices),
  // saturated at INT_MAX.
  int GaussFillingUp() const;
  // One distinct column per row, the one with the largest |a_ij x_j|; 0, or the first row that
  // found none.
  int SelectPivotColumns(const QorVector &x, QorVectorInt *columns) const;
  // Pairs of rows i < k (i in first, k in second) whose cosine c passes: |c| >= min(|tol|, 1);
  // c >= tol limited to [0, 1]; c <= tol limited to [-1, 0].
  void FindCollinearRows(QorVectorInt *first, QorVectorInt *second, double tol) const;
  void FindCollinearRowsPositive(QorVectorInt *first, QorVectorInt *second, double tol) const;
  void FindCollinearRowsNegative(QorVectorInt *first, QorVectorInt *second, double tol) const;
  // Removes the collinear parts between the rows of A x = b, printing as it goes. 0, or 1 when
  // the pass limit stopped rows that stay collinear.
  int EliminateCollinearRows(QorVector *b, double tol);

 private:
  friend void ChangeDimensions(int rows, int columns, QorMatrixSparse *A);
  friend void MakeEmpty(QorMatrixSparse *A);
  friend void Load(QorMatrixSparse *A, const char *fileName);
  friend void Load(QorMatrixSparse *A, char binary, const char *fileName);
  friend class QorFactorizedSparseGauss;
  friend QorSave &operator<<(QorSave &save, const QorMatrixSparse &A);
  friend void ReplaceQorMatrixWithQorFactorized(QorMatrixSparse *A, QorFactorizedSparseGauss *F);
  friend class QorSparseProducts;
  friend void ExchangeStorage(QorMatrixSparse *A, QorMatrixSparse *B);
  friend void Transpose(QorMatrixSparse *A);
  friend void MoveRowsFromFirstMatrixAndAppendToSecond(QorVectorInt *list, QorMatrixSparse *A,
                                                       QorMatrixSparse *B);

  void Initialize(int rows, int columns);
  // Deletes every element; with a new row count (or no array) the array is made anew.
  void Reshape(int rows, int columns);
  void DeleteAllElements();
  void CopyListsOf(const QorMatrixSparse &B);
  // The binary form: rows, columns and the element count, then the row indices, the column
  // indices and the values of the elements in scan order.
  bool WriteUnformatted(FILE *file) const;
  // Reads a file into new storage and takes it only when the whole file was read.
  void ReadFile(const char *fileName, bool binary, bool constructor, const char *text);
  // The rows, columns and lists of `source`, which is left 0 x 0 without an array.
  void TakeListsOf(QorMatrixSparse *source);
  // Takes the given lists (an array of rows + 1 heads) in place of its own.
  void Install(QorSparseElement **heads, int rows, int columns);
  // A copy of the transpose, as an array of columns + 1 heads; null after a report.
  QorSparseElement **TransposedLists() const;
  // Adds (subtracts) B's elements row by row, each row in one walk.
  void Accumulate(const QorMatrixSparse &B, bool subtract);
  void MoveRowsToEnd(QorSparseElement **moved, int count);
  // Moves the element of column `from` in row i to column `to`, or exchanges the values.
  void SwapInRow(int i, int from, int to);
  // What the triangular solves report under: the class text, the singular lines of the direct
  // and the transposed forms, and the name of a size error. A factorization's rows may also
  // hold elements right of the diagonal, which SolveLeft then ignores.
  struct SolveReports {
    const char *classText;
    const char *singular;
    const char *transposedSingular;
    const char *operation;
    bool upperIgnored;
  };
  static const SolveReports ownReports;
  void SolveRight(QorVector *bx, const SolveReports &reports);
  void SolveLeft(QorVector *bx, const SolveReports &reports);
  void TransposeSolveRight(QorVector *bx, const SolveReports &reports);
  void TransposeSolveLeft(QorVector *bx, const SolveReports &reports);
  // The orderings as position vectors (0-based entries unused); false after a fatal report.
  bool OrderGauss(std::vector<int> *rowPos, std::vector<int> *colPos) const;
  bool OrderDiagonal(std::vector<int> *rowPos, std::vector<int> *colPos) const;
  void BuildReordered(const std::vector<int> &rowPos, const std::vector<int> &colPos,
                      QorMatrixSparse *B) const;
  void BuildReordered(const std::vector<int> &rowPos, const std::vector<int> &colPos,
                      QorMatrix *A) const;
  template <class Passes>
  void FindRowPairs(QorVectorInt *first, QorVectorInt *second, bool zeroPasses,
                    Passes passes) const;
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

// The save stream's form: the binary file form, or in text the dimensions, the element count
// and the elements as row, column and value, each after a line feed.
QorSave &operator<<(QorSave &save, const QorMatrixSparse &A);

// Operations (matrix_sparse_operations.cpp). A result that is also an input (equal object
// numbers) gets the value it would get as a distinct object.

QorMatrixSparse operator+(const QorMatrixSparse &A, const QorMatrixSparse &B);
QorMatrixSparse operator-(const QorMatrixSparse &A, const QorMatrixSparse &B);
// Every stored value times c.
void Product(double c, QorMatrixSparse *A);

// y = A x (y re-sized to rows), y = A^T x (re-sized to columns); the two-argument forms
// overwrite x.
void Product(const QorMatrixSparse &A, const QorVector &x, QorVector *y);
void Product(const QorMatrixSparse &A, QorVector *x);
QorVector operator*(const QorMatrixSparse &A, const QorVector &x);
void TProduct(const QorMatrixSparse &A, const QorVector &x, QorVector *y);
void TProduct(const QorMatrixSparse &A, QorVector *x);
QorVector TProduct(const QorMatrixSparse &A, const QorVector &x);

// C = A B. A dense factor times a sparse one gives, in a sparse result, every element of the
// rows (columns) of the dense factor that meet a stored element, zeros included.
void Product(const QorMatrixSparse &A, const QorMatrixSparse &B, QorMatrix *C);
void Product(const QorMatrix &A, const QorMatrixSparse &B, QorMatrix *C);
void Product(const QorMatrixSparse &A, const QorMatrix &B, QorMatrix *C);
void Product(const QorMatrixSparse &A, const QorMatrixSparse &B, QorMatrixSparse *C);
void Product(const QorMatrix &A, const QorMatrixSparse &B, QorMatrixSparse *C);
void Product(const QorMatrixSparse &A, const QorMatrix &B, QorMatrixSparse *C);
// C = A^T B and C = A B^T.
void TProduct(const QorMatrixSparse &A, const QorMatrixSparse &B, QorMatrixSparse *C);
void ProductT(const QorMatrixSparse &A, const QorMatrixSparse &B, QorMatrixSparse *C);

// Exchanges the lists and sizes; numbers and band widths stay with their objects.
void ExchangeStorage(QorMatrixSparse *A, QorMatrixSparse *B);
// A becomes its transpose; a matrix without rows stays as it is.
void Transpose(QorMatrixSparse *A);
// The rows of A named in the list (sorted in place; distinct rows of A) move, in A's order,
// below the rows of B; A's other rows close up.
void MoveRowsFromFirstMatrixAndAppendToSecond(QorVectorInt *list, QorMatrixSparse *A,
                                              QorMatrixSparse *B);

// Rows of A as constraints sum_j a_ij x_j = b_i (or inequalities) against the bounds xL <= x <=
// xU of the variables; a bound of -1e30 or less (1e30 or more) is absent, and a residual up to
// 1e-5 counts as 0 (matrix_sparse_orderings.cpp).

// state_i: 0 compatible, -1 or -2 incompatible (-2 when the row stays below b_i), -3 when the
// search for a compatible point did not settle within its pass limit.
void AnalyzeCompatibilities(const QorMatrixSparse &A, const QorVector &b, const QorVector &xL,
                            const QorVector &xU, QorVectorInt *state);
// state_i at x: 0 not degenerate, 1 weakly, 2 with one variable to move (listed), 3 (4 for
// inequalities at their low side) strongly; `variables` lists the variables to move.
void AnalyzeEqualityDegeneration(const QorMatrixSparse &A, const QorVector &b, const QorVector &xL,
                                 const QorVector &xU, const QorVector &x, QorVectorInt *state,
                                 QorVectorInt *variables);
void AnalyzeInequalityDegeneration(const QorMatrixSparse &A, const QorVector &b,
                                   const QorVector &xL, const QorVector &xU, const QorVector &x,
                                   QorVectorInt *state, QorVectorInt *variables);
// Moves variables off their bounds, one at a time (listed in chosen), until no constraint is
// degenerate: 0; 1 when a constraint is strongly degenerate (nothing moved); 2 when every
// variable has been tried and some constraint stays degenerate.
char FindVariablesForDegeneration(const QorMatrixSparse &E, const QorVector &bE,
                                  const QorMatrixSparse &I, const QorVector &bI,
                                  const QorVector &xL, const QorVector &xU, QorVector *x,
                                  QorVectorInt *chosen);

#endif
