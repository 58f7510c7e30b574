// QorMatrixSparseSymmetric: a square symmetric matrix that keeps only the nonzero elements of its
// lower triangle, one list a row in increasing column order, and solves its systems by conjugate
// gradients.
#ifndef ORVANUM_SPARSE_MATRIX_SPARSE_SYMMETRIC_H
#define ORVANUM_SPARSE_MATRIX_SPARSE_SYMMETRIC_H

#include "foundation/base_class.h"
#include "foundation/vector.h"

class QorMatrixSparseSymmetric : public QorBaseClass,
                                 public QorObjectNumbering<QorMatrixSparseSymmetric> {
 public:
  // rows or columns < 1 give the empty matrix; rows != columns is refused.
  QorMatrixSparseSymmetric(int rows, int columns);
  QorMatrixSparseSymmetric(const QorMatrixSparseSymmetric &) = delete;
  QorMatrixSparseSymmetric &operator=(const QorMatrixSparseSymmetric &) = delete;
  ~QorMatrixSparseSymmetric();

  // Element (i, j), the same as (j, i); an absent element is inserted with value 0.
  double &operator()(int i, int j);

  int Rows() const { return rows; }
  int Columns() const { return columns; }
  int GetObjectNumber() const { return objectNumber; }
  void QorPrint() override;

  // y = A x.
  friend void Product(const QorMatrixSparseSymmetric &A, const QorVector &x, QorVector *y);
  // Conjugate gradients from the values x holds when its size is the order, from 0 otherwise.
  friend void Solve(const QorMatrixSparseSymmetric &A, const QorVector &b, QorVector *x);

 private:
  // Element (row, column) with column <= row, also standing for (column, row).
  struct Element {
    int column;
    double value;
    Element *next;
  };

  // A new element of value 0 in column j: the head of row i when `before` is null, else after it.
  Element *InsertElement(int i, int j, Element *before);
  void Deinitialize();

  int rows = 0;
  int columns = 0;
  int objectNumber = 0;
  Element **heads = nullptr;
};

#endif
