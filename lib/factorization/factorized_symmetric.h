// The symmetric factorizations: QorFactorizedSymmetricBase owns a symmetric matrix in the packed
// lower triangle and its factor in the same shape, decides when the factorization is
// (re)computed and whether the factor keeps the matrix or consumes it, and offers the solves,
// the determinant, the condition estimate and the rank-one and rank-two updates; the classes
// supply the numerical work. QorFactorizedCholesky and QorFactorizedSymmetricPositive factor a
// positive definite matrix as L D L^T, QorFactorizedSymmetric an indefinite one with 1 x 1 and
// 2 x 2 pivots and symmetric interchanges.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_SYMMETRIC_H
#define ORVANUM_FACTORIZATION_FACTORIZED_SYMMETRIC_H

#include <atomic>
#include <type_traits>

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"
#include "matrix/matrix_left.h"
#include "matrix/matrix_symmetric.h"

class QorFactorizedSymmetricBase;

// Re-sizes F to rows x columns keeping its number, unfactored; every element 0 unless keep.
void ChangeDimensions(int rows, int columns, QorFactorizedSymmetricBase *F, char keep = 0);
// F becomes 0 x 0 with its number.
void MakeEmpty(QorFactorizedSymmetricBase *F);
// F takes A's packed storage without copying (A is left empty with its number); F is unfactored.
void ReplaceQorMatrixWithQorFactorized(QorMatrixSymmetric *A, QorFactorizedSymmetricBase *F);

// Solves with the factorization: given by reference, the matrix is kept (the factor is a
// separate copy, made again after the matrix changed); given by pointer, the matrix storage is
// factored in place on first use and the matrix is destroyed. The right-hand side needs `rows`
// elements (rows); a result that is the right-hand side itself (same object number) is solved in
// place. A factorization that failed is reported again and leaves the result as it was.
void Solve(QorFactorizedSymmetricBase &F, QorVector *bx);
void Solve(QorFactorizedSymmetricBase &F, const QorVector &b, QorVector *x);
void Solve(QorFactorizedSymmetricBase &F, QorMatrix *BX);
void Solve(QorFactorizedSymmetricBase &F, const QorMatrix &B, QorMatrix *X);
void Solve(QorFactorizedSymmetricBase *F, QorVector *bx);
void Solve(QorFactorizedSymmetricBase *F, const QorVector &b, QorVector *x);
void Solve(QorFactorizedSymmetricBase *F, QorMatrix *BX);
void Solve(QorFactorizedSymmetricBase *F, const QorMatrix &B, QorMatrix *X);

// A keeping solve followed by up to ten passes of iterative refinement on the intact matrix.
void SolveWithRefinement(QorFactorizedSymmetricBase &F, const QorVector &b, QorVector *x);
void SolveWithRefinement(QorFactorizedSymmetricBase &F, QorVector *bx);

// A = A + alpha v v^T: the stored matrix unless it was consumed, and a factored, unchanged factor
// follows without a new factorization. v needs `rows` elements and is not changed.
void RankOneUpdate(QorFactorizedSymmetricBase *F, double alpha, const QorVector &v);
void RankOneUpdate(QorFactorizedSymmetricBase &F, double alpha, const QorVector &v);
// A = A + alpha u u^T + beta v v^T as two rank-one updates, the larger coefficient first; a
// coefficient of magnitude at most 2^-52 is skipped.
void RankTwoUpdate(QorFactorizedSymmetricBase *F, double alpha, const QorVector &u, double beta,
                   const QorVector &v);
void RankTwoUpdate(QorFactorizedSymmetricBase &F, double alpha, const QorVector &u, double beta,
                   const QorVector &v);

class QorFactorizedSymmetricBase : public QorBaseClass {
 public:
  enum MatrixState { intact = 0, destroyed = 1, changed = 2 };

  static constexpr const char *classText = "QorFactorizedSymmetricBase class\n";
  // One creation counter for the whole family; there is no alive counter.
  static inline std::atomic<int> createdObjects{0};

  // Refused: reports and builds an empty factorization.
  QorFactorizedSymmetricBase(const QorFactorizedSymmetricBase &F);
  QorFactorizedSymmetricBase &operator=(const QorFactorizedSymmetricBase &) = delete;
  virtual ~QorFactorizedSymmetricBase();

  int Rows() const { return rows; }
  int Columns() const { return columns; }
  int Size() const { return size; }
  int GetObjectNumber() const { return objectNumber; }
  int GetFactoredFlag() const { return factored; }
  MatrixState GetMatrixState() const { return matrixState; }
  double GetTolerance() const { return tolerance; }

  // The stored element (max(i, j), min(i, j)); a destroyed matrix is refused, and any access
  // to a factored object marks its matrix changed, so that the next keeping solve factors again.
  virtual double &operator()(int i, int j);

  // Replaces the matrix by a copy of A, unfactored.
  virtual void SetQorMatrixSymmetric(const QorMatrixSymmetric &A);

  // Make a valid factor: kept apart from the matrix, or in the matrix storage. False when there
  // is none (reported, an empty object, or a failed factorization, which is reported again).
  bool PrepSolve();
  bool PrepOnlySolve();
  // The largest row sum of absolute values of the symmetric matrix.
  virtual void ComputeNorm();

  // The product of the pivots (of A + E for Gill-Murray).
  virtual double Determinant();
  // An estimate of the condition number in the infinity norm; 1.7976931348623153e308 when a
  // pivot is 0.
  virtual double ConditionNumber();
  // 1 unless a modified factorization had to correct the matrix (then -1).
  char GetDefinitenessFlag();
  void Inverse(QorMatrix *X);
  QorMatrix Inverse();

  void QorPrint() override;

 protected:
  QorFactorizedSymmetricBase();
  // Storage not cleared: the element-list constructors fill it.
  QorFactorizedSymmetricBase(char marker, int rows, int columns);
  QorFactorizedSymmetricBase(int rows, int columns);
  QorFactorizedSymmetricBase(int rows, int columns, const double *values);
  explicit QorFactorizedSymmetricBase(const QorMatrixSymmetric &A);

  // Slots. Factorization works on `factor` and returns the failure sentence, or null; the
  // solutions and the update run only on a valid factor. x and v are indexed 1..rows.
  virtual const char *Factorization() = 0;
  virtual void Solution(double *x) = 0;
  virtual void ChangeFactorization(double alpha, double *v) = 0;
  // The sub-diagonals kept: rows - 1 for the whole triangle, the band width for a band.
  virtual int LowerWidth() const { return rows - 1; }
  // Whether the class refuses an operation that needs the packed triangle (a symmetric matrix, a
  // rank-one term), reporting it as not implemented.
  virtual bool RefusesPacked(const char *) { return false; }

  // A new number, then storage for the packed triangle of order rows (elements not set).
  void Initialize(int rows, int columns);
  // A new number, then storage of `count` doubles in the lower band of `width` sub-diagonals;
  // the refused shapes leave an empty object.
  void InitializeLayout(int rows, int columns, int width, long long count, const char *operation);
  // Frees the factor and starts unfactored and intact; the matrix storage is kept when the order
  // stays, otherwise the object starts again as Initialize does (number kept).
  void ReInitialize(int rows, int columns);
  // Empty storage, then InitializeLayout for the class's layout (the number stays).
  virtual void ReLayout(int rows, int columns);
  // The factor as a separate copy of the matrix; false after a report.
  bool QorFactorizedInitialize();
  // Every element 0, and the elements from a 0-based list, reported under the constructor's
  // name when there are too few (the object is then emptied).
  void Zero();
  void FillFromList(const double *values, int count, const char *constructor);
  // After a report that left the factor out of step with the matrix: the next keeping solve
  // factors again when the matrix is there, otherwise the factor stays refused.
  void MarkFactorStale(const char *sentence);
  // Frees matrix and factor and leaves the object 0 x 0.
  void ReleaseStorage();
  // False, reported, when the matrix has been consumed.
  bool Present() const;
  // The stored element (max(i, j), min(i, j)) of the factor; indices not tested.
  double Factor(int i, int j) const { return i >= j ? factor[i][j] : factor[j][i]; }
  double &Factor(int i, int j) { return i >= j ? factor[i][j] : factor[j][i]; }

  int factored = 0;
  MatrixState matrixState = intact;
  // Row pointers: entry 0 is the block of `size` doubles, entry i [j] is element (i, j), j <= i.
  // The matrix is null while destroyed; the factor is null while there is no factorization.
  double **matrix = nullptr;
  double **factor = nullptr;
  int rows = 0;
  int columns = 0;
  int size = 0;
  int objectNumber = 0;
  double norm = 0.0;
  double tolerance = 1e-10;
  char definitenessFlag = 1;
  // The sentence of a failed factorization (reported again by every later use), or null.
  const char *failure = nullptr;

 private:
  friend class QorFactorizedSymmetricAccess;

  bool Factor();
  void FactorInMatrixStorage();
  double ConditionEstimate() const;
};

class QorFactorizedCholesky : public QorFactorizedSymmetricBase {
 public:
  QorFactorizedCholesky();
  QorFactorizedCholesky(int rows, int columns);
  explicit QorFactorizedCholesky(const QorMatrixSymmetric &A);
  // The lower triangle by rows, a11, a21, a22, ...; fewer values are refused.
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)), int> = 0>
  QorFactorizedCholesky(int rows, int columns, Values... values)
      : QorFactorizedCholesky('*', rows, columns) {
    const double list[] = {static_cast<double>(values)...};
    FillFromList(list, static_cast<int>(sizeof...(Values)), "QorFactorizedCholesky");
  }
  // Refused through the base: reports and builds an empty factorization.
  QorFactorizedCholesky(const QorFactorizedCholesky &F) = default;
  // Refused: reports and leaves the object as it was.
  QorFactorizedCholesky &operator=(const QorFactorizedCholesky &F);
  QorFactorizedCholesky &operator=(const QorMatrixSymmetric &A);

  // Factors in place (the matrix is consumed); d gets D and L the unit lower triangle.
  void GetFactors(QorVector *d, QorMatrixLeft *L);

 protected:
  QorFactorizedCholesky(char marker, int rows, int columns);

  // The inner-product Cholesky, unless the first two columns hold n or more zeros: then the
  // outer-product L D L^T that skips them.
  const char *Factorization() override;
  // The L D L^T solution, shared by the classes whose factor is L D L^T.
  void Solution(double *x) override;
  void ChangeFactorization(double alpha, double *v) override;

  // The factorizations of the line, on `factor` of order rows.
  const char *InnerProductCholesky();
  const char *OuterProductFactorization();
};

class QorFactorizedSymmetricPositive : public QorFactorizedCholesky {
 public:
  QorFactorizedSymmetricPositive();
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)), int> = 0>
  QorFactorizedSymmetricPositive(int rows, int columns, Values... values)
      : QorFactorizedCholesky('*', rows, columns) {
    const double list[] = {static_cast<double>(values)...};
    FillFromList(list, static_cast<int>(sizeof...(Values)), "QorFactorizedSymmetricPositive");
  }
  QorFactorizedSymmetricPositive(const QorFactorizedSymmetricPositive &F) = default;
  QorFactorizedSymmetricPositive &operator=(const QorFactorizedSymmetricPositive &F);
  QorFactorizedSymmetricPositive &operator=(const QorMatrixSymmetric &A);

 protected:
  // Always the outer-product L D L^T.
  const char *Factorization() override;
};

class QorFactorizedSymmetric : public QorFactorizedCholesky {
 public:
  QorFactorizedSymmetric();
  explicit QorFactorizedSymmetric(const QorMatrixSymmetric &A);
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)), int> = 0>
  QorFactorizedSymmetric(int rows, int columns, Values... values)
      : QorFactorizedCholesky('*', rows, columns) {
    const double list[] = {static_cast<double>(values)...};
    FillFromList(list, static_cast<int>(sizeof...(Values)), "QorFactorizedSymmetric");
  }
  QorFactorizedSymmetric(const QorFactorizedSymmetric &F) = default;
  QorFactorizedSymmetric &operator=(const QorFactorizedSymmetric &F);
  QorFactorizedSymmetric &operator=(const QorMatrixSymmetric &A);

  // Not offered for the block factor: reported, and 1.
  double ConditionNumber() override;
  double Determinant() override;
  // 1 when a pivot smaller than 1e-30 in magnitude was set to 0 (the solution then has 0 there).
  char GetZeroPivot() { return PrepSolve() ? zeroPivot : 0; }

 protected:
  const char *Factorization() override;
  void Solution(double *x) override;
  // Reported: the block factor cannot follow an update.
  void ChangeFactorization(double alpha, double *v) override;

 private:
  // The steps of the factorization at column k.
  void SinglePivot(int k, double *w1);
  void BlockPivot(int k, double *w1, double *w2);
  void Interchange(int k, int r);
  bool ColumnBelowIsZero(int k) const;
  // x[d] (and x[d + 1] for a block) divided by the pivots.
  void DivideByPivots(double *x) const;

  QorVectorInt blockStart;
  QorVectorInt interchange;
  QorVector blockRatio;
  QorVector blockCorner;
  // The used lengths of the three block lists.
  int blocks = 0;
  char zeroPivot = 0;
};

#endif
