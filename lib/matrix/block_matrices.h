// Matrices made of blocks, the structured Jacobians the ODE engine holds beside its dense one and
// the input of the block LQ factorization: block-tridiagonal and block-diagonal matrices stored
// by rows, a square grid of dense blocks kept as sorted row lists, and the existence pattern of
// such a grid.
#ifndef ORVANUM_MATRIX_BLOCK_MATRICES_H
#define ORVANUM_MATRIX_BLOCK_MATRICES_H

#include <memory>
#include <vector>

#include "foundation/base_class.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"

// A matrix stored by rows, row i holding its columns firstColumn[i]..lastColumn[i], the values
// of all rows one after another, row 1 first. The two block forms differ only in their names.
class QorMatrixStoredRows : public QorBaseClass {
 public:
  int Rows() const { return rows; }
  int Columns() const { return columns; }
  // Frees the values, zeroes the dimensions and empties the column lists.
  void MakeEmpty();

 protected:
  QorMatrixStoredRows() = default;
  ~QorMatrixStoredRows() = default;
  // The title line with `className` and the number, the dimensions, then one line per value.
  void PrintRows(const char *className, int number) const;

  int rows = 0;
  int columns = 0;
  std::vector<double> values;
  QorVectorInt firstColumn;
  QorVectorInt lastColumn;
};

// A numbered stored-rows matrix that prints under its class name.
template <class Derived>
class QorMatrixStoredRowsNamed : public QorMatrixStoredRows, public QorObjectNumbering<Derived> {
 public:
  QorMatrixStoredRowsNamed() : number(QorObjectNumbering<Derived>::NewObjectNumber()) {}
  QorMatrixStoredRowsNamed(const QorMatrixStoredRowsNamed &) = delete;
  QorMatrixStoredRowsNamed &operator=(const QorMatrixStoredRowsNamed &) = delete;
  ~QorMatrixStoredRowsNamed() { QorObjectNumbering<Derived>::CountDestroyedObject(); }

  int GetObjectNumber() const { return number; }
  void QorPrint() override { PrintRows(Derived::className, number); }

 private:
  int number;
};

class QorMatrixTridiagonalBlocks : public QorMatrixStoredRowsNamed<QorMatrixTridiagonalBlocks> {
 public:
  static constexpr const char *className = "QorMatrixTridiagonalBlocks";
};

class QorMatrixDiagonalBlocks : public QorMatrixStoredRowsNamed<QorMatrixDiagonalBlocks> {
 public:
  static constexpr const char *className = "QorMatrixDiagonalBlocks";
};

// One block of a block row: its block column, the dense block, the next block to the right.
struct QorMatrixBlockNode {
  int column = 0;
  QorMatrix block;
  std::unique_ptr<QorMatrixBlockNode> next;
};

// One existing element of a pattern row: its column and the next element to the right.
struct QorExistenceNode {
  int column = 0;
  std::unique_ptr<QorExistenceNode> next;
};

// A square grid of numBlocks x numBlocks dense blocks over numVariables variables; each block
// row is a list sorted by block column, and a missing block is a zero block.
class QorMatrixBlocks : public QorBaseClass, public QorObjectNumbering<QorMatrixBlocks> {
 public:
  QorMatrixBlocks();
  QorMatrixBlocks(const QorMatrixBlocks &) = delete;
  QorMatrixBlocks &operator=(const QorMatrixBlocks &) = delete;
  ~QorMatrixBlocks();

  // Empties the grid and starts a new one with a new number; numDiagonalMatrices <= 0 gives
  // the empty grid, and more blocks than variables are refused (the grid is left empty).
  void Initialize(int numVariables, int numDiagonalMatrices);
  // Destroys every block and the row lists.
  void MakeEmpty();

  // The block (i, j), or null when it does not exist; i or j outside 1..numBlocks is refused.
  QorMatrix *operator()(int i, int j);
  // 1 when the block (i, j) exists, else 0; checked as operator().
  int BlockExists(int i, int j);
  // Block (i, j) becomes a copy of A, inserted in its place in row i or replacing the old one.
  void SetBlock(int i, int j, const QorMatrix &A);
  // The first block of block row i (null when the row is empty); i is not checked.
  const QorMatrixBlockNode *FirstInRow(int i) const { return heads[i].get(); }

  int GetObjectNumber() const { return number; }
  int numVariables = 0;
  int numBlocks = 0;

  void QorPrint() override;

 private:
  bool InGrid(int i, int j, const char *operation) const;

  int number = 0;
  // Entry i heads block row i; entry 0 is unused.
  std::unique_ptr<std::unique_ptr<QorMatrixBlockNode>[]> heads;
};

// Which blocks of a numRows x numColumns grid exist, row lists sorted by column, with the
// dimension of each diagonal block.
class QorMatricesExistence : public QorBaseClass, public QorObjectNumbering<QorMatricesExistence> {
 public:
  QorMatricesExistence();
  QorMatricesExistence(const QorMatricesExistence &) = delete;
  QorMatricesExistence &operator=(const QorMatricesExistence &) = delete;
  ~QorMatricesExistence();

  // Empties the pattern and starts a new one with a new number; a dimension <= 0 gives the
  // empty pattern. Every diagonal dimension starts at 0.
  void Initialize(int numRows, int numColumns);
  void MakeEmpty();

  // Marks element (i, j) as existing; outside the pattern is refused.
  void SetExisting(int i, int j);
  // 1 when element (i, j) exists, else 0; outside the pattern is refused.
  int Exists(int i, int j);

  int Rows() const { return numRows; }
  int Columns() const { return numColumns; }
  int GetObjectNumber() const { return number; }
  // The dimension of each diagonal matrix, one per row.
  QorVectorInt dimensions;

  void QorPrint() override;

 private:
  bool InPattern(int i, int j, const char *operation) const;

  int numRows = 0;
  int numColumns = 0;
  int number = 0;
  std::unique_ptr<std::unique_ptr<QorExistenceNode>[]> heads;
};

#endif
