// QorFactorizedSparseGauss: Gauss elimination on the linked rows of a square sparse matrix. The
// rows and columns are reordered once to limit fill-in, then factored in place with row
// pivoting into a unit lower factor L (the multipliers, kept in single precision) and an upper
// factor U (the object's own rows); the solves use A or A^T. A one-shot solve eliminates on the
// right-hand side directly, and an accuracy check solves A x = A 1.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_SPARSE_GAUSS_H
#define ORVANUM_FACTORIZATION_FACTORIZED_SPARSE_GAUSS_H

#include <atomic>

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"
#include "matrix/matrix_sparse.h"

class QorFactorizedSparseGauss;

// Square sizes only; everything is released, the number kept (and the orders while the size
// stays, for NonReordering).
void ChangeDimensions(int rows, int columns, QorFactorizedSparseGauss *F);
// F takes A's lists without copying (A is left 0 x 0 without storage); F is unfactored and
// will be ordered again, and keeps the orders it had.
void ReplaceQorMatrixWithQorFactorized(QorMatrixSparse *A, QorFactorizedSparseGauss *F);
// bx becomes x with A x = b (A^T x = b); the first solve orders and factors.
void Solve(QorFactorizedSparseGauss &F, QorVector *bx);
void Solve(QorFactorizedSparseGauss &F, QorMatrix *BX);
void TransposeSolve(QorFactorizedSparseGauss &F, QorVector *bx);
void TransposeSolve(QorFactorizedSparseGauss &F, QorMatrix *BX);
// Solves A x = b once while eliminating on b, with double multipliers and the factorization's
// pivot rule; F is empty afterwards.
void SolveAndDestroy(QorFactorizedSparseGauss &F, QorVector *bx);
// y = A x with the held matrix, before factoring.
void Product(const QorFactorizedSparseGauss &F, const QorVector &x, QorVector *y);
QorVector operator*(const QorFactorizedSparseGauss &F, const QorVector &x);

class QorFactorizedSparseGauss : public QorBaseClass {
 public:
  // One creation counter; there is no alive counter.
  static inline std::atomic<int> createdObjects{0};

  QorFactorizedSparseGauss();
  // An empty rows x columns matrix; rows must equal columns.
  QorFactorizedSparseGauss(int rows, int columns);
  QorFactorizedSparseGauss(const QorMatrixSparse &A);
  // The text file form of QorMatrixSparse.
  explicit QorFactorizedSparseGauss(const char *fileName);
  // Refused: reports and builds an empty object.
  QorFactorizedSparseGauss(const QorFactorizedSparseGauss &F);
  QorFactorizedSparseGauss &operator=(const QorFactorizedSparseGauss &) = delete;
  ~QorFactorizedSparseGauss();

  // A new matrix: the factorization is released and will be made again.
  QorFactorizedSparseGauss &operator=(const QorMatrixSparse &A);

  int Rows() const { return matrix.Rows(); }
  int Columns() const { return matrix.Columns(); }
  int GetObjectNumber() const { return objectNumber; }
  int GetFactoredFlag() const { return factored; }

  // Access to the matrix before factoring; refused once factored or consumed.
  double &operator()(int i, int j);
  void RemoveElement(int i, int j);
  void ClearRow(int i);
  void RemoveSmallElements(double tol);
  void InsertStoredElement(int i, int j, double v, QorSparseElement **list);
  // Every element of the rows and of L goes to the list; the object is unfactored and will be
  // ordered again.
  void MoveElementsToFreeList(QorSparseElement **list);
  // The rows, plus L once factored.
  int CountStoredElements() const;

  // Never order; keep the order already made (a matrix entered since is put in that order).
  void NonOrdering();
  void NonReordering();

  // Orders (when due) and factors unless factored; false when there is no factorization.
  bool PrepOnlySolve();

  // The accuracy check: the largest |x_i - 1| of the solution of A x = A 1 in units of the
  // double epsilon; the outputs, when both are given, get its index and x there. It runs once.
  double CheckAccuracy(int *worstIndex, double *worstValue);
  int GetCorrectDigits();
  double GetMaxDeviation();

  // Triangular solves on the object's rows, without flag checks.
  void SolveRight(QorVector *bx);
  void SolveLeft(QorVector *bx);
  void TransposeSolveRight(QorVector *bx);
  void TransposeSolveLeft(QorVector *bx);

  void QorPrint() override;
  void PrintStructure() const;
  void PrintElementPositions() const;

 private:
  friend void ChangeDimensions(int rows, int columns, QorFactorizedSparseGauss *F);
  friend void ReplaceQorMatrixWithQorFactorized(QorMatrixSparse *A, QorFactorizedSparseGauss *F);
  friend void Solve(QorFactorizedSparseGauss &F, QorVector *bx);
  friend void TransposeSolve(QorFactorizedSparseGauss &F, QorVector *bx);
  friend void SolveAndDestroy(QorFactorizedSparseGauss &F, QorVector *bx);
  friend void Product(const QorFactorizedSparseGauss &F, const QorVector &x, QorVector *y);
  // Read access to the factors and pivots, for the tests and benchmarks.
  friend class QorFactorizedSparseGaussAccess;

  enum OrderingState { orderNext = 0, neverOrder = 1, ordered = 2 };

  static QorMatrixSparse::SolveReports RowReports(const char *operation);

  void Initialize(int rows, int columns);
  // Releases L, the pivots and the flags; the matrix is kept.
  void ReleaseFactorization();
  // False (after a report) when the matrix may no longer be read or changed.
  bool Accessible() const;
  bool Square(const char *operation) const;
  // Puts the matrix in the order that solves expect, computing it when due.
  bool Order();
  // Gauss elimination on the rows. With y (the one-shot solve) the multipliers act on y in
  // double precision and are dropped; without, they are kept in L in single precision.
  bool Eliminate(QorVector *y);
  // new y[rowPositions[i]] = b_i, when ordered.
  void ToOrderedRows(const QorVector &b, QorVector *y) const;
  // new x_i = y[columnPositions[i]], when ordered.
  void FromOrderedColumns(QorVector *y) const;

  int factored = 0;
  int matrixDestroyed = 0;
  OrderingState orderingState = orderNext;
  // The held matrix is already in the order of the position vectors.
  bool inOrder = false;
  // The matrix before factoring, the upper factor U afterwards.
  QorMatrixSparse matrix;
  // The multipliers l_ij (j < i) of the unit lower factor.
  QorMatrixSparse L;
  // pivot[i]: the row exchanged with row i at step i; null while unfactored.
  int *pivot = nullptr;
  int accuracyComputed = 0;
  int correctDigits = 0;
  int worstIndex = 0;
  double deviationInEpsilons = 0.0;
  double largestDeviation = 0.0;
  double worstValue = 0.0;
  int objectNumber = 0;
  QorVectorInt rowPositions;
  QorVectorInt columnPositions;
  // The signed row sums of A: the right-hand side of the accuracy check.
  QorVector rowSums;
};

#endif
