// QorFactorized: the base of the dense factorizations of a QorMatrix. It owns the matrix that the
// user fills and the factor, decides when the factorization is (re)computed and where the factor
// lives (a separate copy, or the matrix storage itself), and offers the solves; the derived
// classes supply only the numerical work through their virtual slots.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_H
#define ORVANUM_FACTORIZATION_FACTORIZED_H

#include <atomic>

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"

class QorFactorized;

// Re-sizes F to rows x columns keeping its number, unfactored; every element 0 unless keep.
void ChangeDimensions(int rows, int columns, QorFactorized *F, char keep = 0);
// F becomes 0 x 0 with its number.
void MakeEmpty(QorFactorized *F);
// F takes A's storage without copying (A is left 0 x 0 with its number); F is unfactored.
void ReplaceQorMatrixWithQorFactorized(QorMatrix *A, QorFactorized *F);
// A = c A + I.
void ScaleAndAddIdentity(double c, QorFactorized *A);
// Row i times c1 plus 1 on its diagonal element where kind[i] is 1, else times c2.
void ScaleRowsAndAddIdentity(double c1, double c2, const QorVectorInt &kind, QorFactorized *A);

// Solves with the factorization: given by reference, the matrix is kept (the factor is a
// separate copy, made again after the matrix changed); given by pointer, the matrix storage is
// factored in place on first use and the matrix is destroyed. The right-hand side needs `rows`
// elements (`columns` for the transposed solves); a result that is the right-hand side itself
// (same object number) is solved in place.
void Solve(QorFactorized &F, QorVector *bx);
void Solve(QorFactorized &F, const QorVector &b, QorVector *x);
void Solve(QorFactorized &F, QorMatrix *BX);
void Solve(QorFactorized &F, const QorMatrix &B, QorMatrix *X);
void TransposeSolve(QorFactorized &F, QorVector *bx);
void TransposeSolve(QorFactorized &F, const QorVector &b, QorVector *x);
void TransposeSolve(QorFactorized &F, QorMatrix *BX);
void TransposeSolve(QorFactorized &F, const QorMatrix &B, QorMatrix *X);
void Solve(QorFactorized *F, QorVector *bx);
void Solve(QorFactorized *F, const QorVector &b, QorVector *x);
void Solve(QorFactorized *F, QorMatrix *BX);
void Solve(QorFactorized *F, const QorMatrix &B, QorMatrix *X);
void TransposeSolve(QorFactorized *F, QorVector *bx);
void TransposeSolve(QorFactorized *F, const QorVector &b, QorVector *x);
void TransposeSolve(QorFactorized *F, QorMatrix *BX);
void TransposeSolve(QorFactorized *F, const QorMatrix &B, QorMatrix *X);

// A keeping solve followed by up to ten passes of iterative refinement on the intact matrix.
void SolveWithRefinement(QorFactorized &F, const QorVector &b, QorVector *x);
void SolveWithRefinement(QorFactorized &F, QorVector *bx);

// The members of the same names.
double ConditionNumber(QorFactorized &F);
char IsSingular(QorFactorized &F);

class QorFactorized : public QorBaseClass {
 public:
  enum MatrixState { intact = 0, destroyed = 1, changed = 2, reused = 3 };

  // One creation counter for the whole family; there is no alive counter.
  static inline std::atomic<int> createdObjects{0};

  // Refused: reports and builds an empty factorization.
  QorFactorized(const QorFactorized &F);
  QorFactorized &operator=(const QorFactorized &) = delete;
  virtual ~QorFactorized();

  int Rows() const { return rows; }
  int Columns() const { return columns; }
  int GetObjectNumber() const { return objectNumber; }
  int GetFactoredFlag() const { return factored; }
  MatrixState GetMatrixState() const { return matrixState; }

  // Checked element access; a destroyed matrix is refused. Writing into a factored object
  // marks its matrix changed, so that the next keeping solve factors again.
  double &operator()(int i, int j);
  double GetValue(int i, int j) const;
  void SetValue(int i, int j, double x);
  QorVector GetRow(int i) const;
  QorVector GetColumn(int j) const;
  // Diagonal k: the elements (i, i + k) for k >= 0, (i - k, i) for k < 0; square matrices only.
  QorVector GetDiagonal(int k) const;
  void SetRow(int i, const double &value);
  void SetRow(int i, const QorVector &v);
  void SetColumn(int j, const double &value);
  void SetColumn(int j, const QorVector &v);
  void SetDiagonal(int k, const double &value);
  void SetDiagonal(int k, const QorVector &v);

  // Replaces the matrix by a copy of A, unfactored.
  virtual void SetQorMatrix(const QorMatrix &A);
  // Zeroes the matrix; after an in-place factorization the factor storage becomes the matrix
  // again, so that it can be refilled without a new allocation.
  void ClearMatrix();

  // Make a valid factor: kept apart from the matrix, or in the matrix storage. False when there
  // is none (reported, or an empty object).
  bool PrepSolve();
  bool PrepOnlySolve();
  // The largest row sum of absolute values of the matrix.
  void ComputeNorm();

  double Determinant();
  double ConditionNumber();
  char IsSingular();
  void Inverse(QorMatrix *X);
  QorMatrix Inverse();

  // Balanced solves of A x = b: A's rows and columns are scaled by BalanceRowsAndColumns, this
  // object takes the scaled matrix over and factors it in place, and bx becomes x. Given by
  // pointer, A is handed over (it comes back 0 x 0); given by reference, A stays as it was and
  // a copy is kept, so that a later right-hand side with a large element the row factors would
  // not cover can balance afresh. The one-argument form solves a further right-hand side with
  // the same factors; it needs a balanced solve of the present matrix before it.
  void SolveWithBalancing(QorMatrix *A, QorVector *bx);
  void SolveWithBalancing(const QorMatrix &A, QorVector *bx);
  void SolveWithBalancing(QorVector *bx);

  void QorPrint() override;

 protected:
  QorFactorized();
  // Storage not cleared: the element-list constructors fill it.
  QorFactorized(char marker, int rows, int columns);
  QorFactorized(int rows, int columns);
  QorFactorized(int rows, int columns, const double *values);
  QorFactorized(const QorMatrix &A);
  // The leading rows x columns block of A, or the block whose first element is A(i0, j0).
  QorFactorized(int rows, int columns, const QorMatrix &A);
  QorFactorized(int rows, int columns, int i0, int j0, const QorMatrix &A);

  // The first rows x columns values of an element list, row by row; a shorter list is
  // reported under the constructor's name and leaves the object empty.
  void FillFromList(const double *values, int count, const char *constructor);
  // The report of a refused assignment from another factorization.
  void RefuseAssignment(const QorFactorized &F);

  // Slots. Factorization works on `factor` (its rows may be permuted) and sets `singular`; the
  // solutions and the two scalar slots run only on a valid factor.
  virtual void Factorization() = 0;
  // The class's own storage for the current dimensions; false after a report.
  virtual bool SpecificInitialize() = 0;
  virtual void SpecificDeinitialize() = 0;
  virtual void Solution(QorMatrix *BX) = 0;
  virtual void Solution(const QorMatrix &B, QorMatrix *X) = 0;
  virtual void Solution(QorVector *bx) = 0;
  virtual void Solution(const QorVector &b, QorVector *x) = 0;
  virtual void TransposeSolution(QorMatrix *BX) = 0;
  virtual void TransposeSolution(const QorMatrix &B, QorMatrix *X) = 0;
  virtual void TransposeSolution(QorVector *bx) = 0;
  virtual void TransposeSolution(const QorVector &b, QorVector *x) = 0;
  virtual double FactorConditionNumber() = 0;
  virtual double FactorDeterminant() = 0;

  // Releases the factor and the class storage and starts unfactored and intact; the matrix
  // storage, and the factor's for the next factorization, are kept when the dimensions stay.
  // The number stays.
  void Reinitialize(int rows, int columns);
  // The factor as a separate copy of the matrix; false after a report.
  bool QorFactorizedInizialize();

  int factored = 0;
  MatrixState matrixState = intact;
  // Row pointers: entry 0 is the block of `size` doubles, entry i [j] is element (i, j). The
  // matrix is null while destroyed; the factor is null while there is no factorization.
  double **matrix = nullptr;
  double **factor = nullptr;
  int rows = 0;
  int columns = 0;
  int size = 0;
  int objectNumber = 0;
  char singular = 0;
  double norm = 0.0;

 private:
  friend class QorFactorizedAccess;

  // The factor storage that Reinitialize kept, of spareRows x spareColumns.
  double **spareFactor = nullptr;
  int spareRows = 0;
  int spareColumns = 0;

  void Initialize(int rows, int columns);
  void InitializeStorage(int rows, int columns);
  void CopyIn(const double *first);
  // The matrix storage becomes the factor; the matrix is destroyed.
  void FactorInMatrixStorage();
  void Refactor();
  void Zero();
  bool Present() const;
  void MarkWritten();
  bool Fits(int i, int j) const { return i >= 1 && i <= rows && j >= 1 && j <= columns; }
  // A balanced, taken over and solved for bx in `mode`.
  void BalancedSolve(QorMatrix *A, QorVector *bx, int mode);
  // bx scaled by the row factors, solved in place, the solution scaled by the column factors.
  void ScaledSolve(QorVector *bx);
  bool BalancedSideFits(const QorVector &bx, int n);

  // 0 no balanced solve of the present matrix, 1 balanced with the matrix handed over, 2 with a
  // copy kept in savedMatrix.
  int balancingMode = 0;
  QorVector rowFactors;
  QorVector columnFactors;
  QorMatrix savedMatrix;
};

#endif
