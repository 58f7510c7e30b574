// QorFactorizedBandGauss: Gauss elimination with scaled partial pivoting inside the band of a
// square band matrix, in place (the first solve consumes the matrix). Row exchanges make the
// upper factor fill in up to lower + upper diagonals, so each row keeps that room beyond the
// diagonal. A band with more diagonals below than above (both widths positive) is stored
// transposed, which keeps the fill-in small; element access and the solves hide that.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_BAND_GAUSS_H
#define ORVANUM_FACTORIZATION_FACTORIZED_BAND_GAUSS_H

#include <algorithm>
#include <atomic>

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"
#include "matrix/matrix_band.h"
#include "matrix/matrix_sparse.h"

class QorFactorizedBandGauss;

// Releases the storage; every dimension and width 0, unfactored, the number stays.
void MakeEmpty(QorFactorizedBandGauss *F);
// F becomes a copy of A (of S), which is left empty.
void ReplaceQorMatrixWithQorFactorized(QorMatrixBand *A, QorFactorizedBandGauss *F);
void ReplaceQorMatrixWithQorFactorized(QorMatrixSparse *S, QorFactorizedBandGauss *F);

// The solves, which factor F in place on first use: the right-hand side needs `rows` elements
// (rows for a matrix); a result that is the right-hand side itself (same object number) is
// solved in place. A zero pivot writes a "Singular matrix" line and gives 0 in that component.
void Solve(QorFactorizedBandGauss *F, QorVector *bx);
void Solve(QorFactorizedBandGauss *F, const QorVector &b, QorVector *x);
void Solve(QorFactorizedBandGauss *F, QorMatrix *BX);
void Solve(QorFactorizedBandGauss *F, const QorMatrix &B, QorMatrix *X);
void TransposeSolve(QorFactorizedBandGauss *F, QorVector *bx);
void TransposeSolve(QorFactorizedBandGauss *F, const QorVector &b, QorVector *x);
void TransposeSolve(QorFactorizedBandGauss *F, QorMatrix *BX);
void TransposeSolve(QorFactorizedBandGauss *F, const QorMatrix &B, QorMatrix *X);

class QorFactorizedBandGauss : public QorBaseClass {
 public:
  // One creation counter; there is no alive counter.
  static inline std::atomic<int> createdObjects{0};

  QorFactorizedBandGauss();
  // Every element 0. Widths of rows or more become rows - 1, negative widths 0.
  QorFactorizedBandGauss(int rows, int columns, int lower, int upper);
  // Refused for a factored source (reported; the copy is empty).
  QorFactorizedBandGauss(const QorFactorizedBandGauss &F);
  explicit QorFactorizedBandGauss(const QorMatrixBand &A);
  // The narrowest band holding every stored element of S, which must be square.
  explicit QorFactorizedBandGauss(const QorMatrixSparse &S);
  // The element-list text file: rows and columns, then (row, column, value) triples; the widths
  // are the largest distances of the listed elements from the diagonal.
  explicit QorFactorizedBandGauss(const char *fileName);
  ~QorFactorizedBandGauss() { MakeEmpty(this); }

  // Refused for a factored source (reported; the object is left as it was).
  QorFactorizedBandGauss &operator=(const QorFactorizedBandGauss &F);
  QorFactorizedBandGauss &operator=(const QorMatrixBand &A);
  QorFactorizedBandGauss &operator=(const QorMatrixSparse &S);

  int Rows() const { return band.rows; }
  int Columns() const { return band.columns; }
  int GetObjectNumber() const { return objectNumber; }
  int GetFactoredFlag() const { return factored; }
  int IsTransposed() const { return transposed; }
  // The stored widths (those of the transpose when it is stored), and the stored upper width
  // that the factor may fill.
  int Lower() const { return band.lower; }
  int Upper() const { return upper; }
  int UpperFactor() const { return band.upper; }
  int Width() const { return band.width; }

  // The shape rows x columns with the given widths, every element 0 and unfactored; the number
  // stays.
  void ReInitialize(int rows, int columns, int lower, int upper);
  // Unfactored with every element 0, to be filled again.
  void ClearMatrix();

  // Element (i, j) of the user's matrix, within its band; refused once factored.
  double &operator()(int i, int j);
  // Diagonal k (elements (i, i + k)) of the user's matrix, within its band: every element
  // becomes value, or the elements of v (rows - |k| of them) from the top down.
  void SetDiagonal(int k, double value);
  void SetDiagonal(int k, const QorVector &v);

  // Factors in place unless already factored.
  void Factorize();

  void QorPrint() override;

 private:
  friend void MakeEmpty(QorFactorizedBandGauss *F);
  friend void Solve(QorFactorizedBandGauss *F, QorVector *bx);
  friend void Solve(QorFactorizedBandGauss *F, const QorVector &b, QorVector *x);
  friend void Solve(QorFactorizedBandGauss *F, QorMatrix *BX);
  friend void Solve(QorFactorizedBandGauss *F, const QorMatrix &B, QorMatrix *X);
  friend void TransposeSolve(QorFactorizedBandGauss *F, QorVector *bx);
  friend void TransposeSolve(QorFactorizedBandGauss *F, const QorVector &b, QorVector *x);
  friend void TransposeSolve(QorFactorizedBandGauss *F, QorMatrix *BX);
  friend void TransposeSolve(QorFactorizedBandGauss *F, const QorMatrix &B, QorMatrix *X);

  // Shared by the constructors and ReInitialize; false after a report.
  bool Shape(int rows, int columns, int lower, int upper, const char *operation);
  void CopyFrom(const QorMatrixBand &A);
  void ReadElementList(const char *fileName);
  bool Refused(bool differ, const char *operation) const;
  bool Destroyed() const;

  // The solves of a vector or of each column of a matrix, factoring first.
  template <class RightHandSide>
  void SolveInPlace(RightHandSide *bx, bool transposedSystem, const char *operation);
  template <class RightHandSide>
  void SolveCopy(const RightHandSide &b, RightHandSide *x, bool transposedSystem,
                 const char *operation);
  void SolveColumns(QorVector *bx, bool transposedSystem);
  void SolveColumns(QorMatrix *BX, bool transposedSystem);
  // The solution on x[1..rows], by the stored shape.
  void Solution(double *x, bool transposedSystem);
  void ForwardByRows(double *x) const;
  void BackwardByRows(double *x, bool reportSingular) const;
  void ForwardByColumns(double *x, bool reportIncompatible) const;
  void BackwardByColumns(double *x) const;
  void EliminateWithExchanges(double *x) const;
  void TransposedEliminateWithExchanges(double *x) const;

  int FirstColumn(int i) const { return band.FirstColumn(i); }
  int LastColumn(int i) const { return std::min(band.rows, i + upper); }
  int LastColumnFactor(int i) const { return band.LastColumn(i); }
  int FirstRowFactor(int j) const { return std::max(1, j - band.upper); }
  int LastRow(int j) const { return band.LastRow(j); }

  int factored = 0;
  int transposed = 0;
  // Rows of lower slots left of the diagonal and upperFactor (the storage's upper width) right
  // of it; `upper` is the width of the matrix before the fill-in.
  QorBandStorage<double> band;
  int upper = 0;
  // pivot[c]: the row exchanged with row c at step c.
  QorVectorInt pivot;
  int objectNumber = 0;
};

#endif
