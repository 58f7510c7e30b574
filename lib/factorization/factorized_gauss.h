// The square LU factorizations with row pivoting: QorFactorizedPLR holds the pivots and the
// solutions, QorFactorizedGauss factors by Gauss elimination with scaled partial pivoting (row
// updates in parallel), QorFactorizedCrout by Crout's method. Both leave one factor form: for
// i > j factor[i][j] is the multiplier l_ij of a unit lower L, for i <= j it is u_ij of U, with the
// rows in pivoted order, so that P A = L U where P applies the exchanges (k, pivot[k]) for
// k = 1..n in turn.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_GAUSS_H
#define ORVANUM_FACTORIZATION_FACTORIZED_GAUSS_H

#include <cstdio>
#include <type_traits>

#include "factorization/factorized.h"
#include "foundation/vector_int.h"

// Kernels on row-pointer tables (rows 1..n, elements from column 1) and 1-based arrays.

// Factors a in place; returns 1 when a zero pivot was left. Rows are exchanged by pointer;
// `permutation` gets, for each row of the factor, the index its row had before.
char GaussFactorization(int n, double **a, int *pivot, int *sign, QorVectorInt *permutation);
char CroutFactorization(int n, double **a, int *pivot, int *sign);
// x holds b on entry and the solution of A x = b (LUTransposeSolve: A^T x = b) on exit; a zero
// pivot writes a "Singular" line and gives 0 in that component.
void LUSolve(int n, double *const *a, double *x, const int *pivot);
void LUTransposeSolve(int n, double *const *a, double *x, const int *pivot);
// The steps of an elimination with scaled partial pivoting at pivot row k, over the rows k+1..n
// below it and the columns up to n (the band factorization passes the ends of its band as n).
// The row with the largest scaled |a_ik| (a later row must be strictly larger), e getting that
// value; the first and the last column beyond k where the pivot row is nonzero (n and k when
// none); then each row with a nonzero a_ik gets its multiplier and loses it times the pivot row
// over f..l, the rows split among threads where the work is large enough.
int GaussBestCandidate(int n, int k, double *const *a, const double *s, double *e);
void GaussNonzeroSpan(int n, int k, const double *pivotRow, int *f, int *l);
void GaussEliminateBelow(int n, int k, double *const *a, int f, int l);
// An estimate of the 1-norm of the inverse; QOR_BIG for a zero pivot.
double ConditionEstimate(int n, double *const *a, const int *pivot);
// The largest |v[i]| over v[0..n-1].
double QorMaxAbs(int n, const double *v);

class QorSave;
class QorFactorizedPLR;

// Onto the save stream: the factored flag, the matrix state (0 intact, 1 destroyed, 2 changed
// or reused), the dimensions, the matrix unless destroyed, and when factored the pivots, the
// factor, the singular flag, the norm and the sign of the permutation.
QorSave &operator<<(QorSave &save, const QorFactorizedPLR &F);

class QorFactorizedPLR : public QorFactorized {
 public:
  QorFactorizedPLR(const QorFactorizedPLR &F) : QorFactorized(F) {}
  ~QorFactorizedPLR() override;

  // The ascending list of the indices, before the exchanges, of the rows whose pivot was zero
  // (empty for a regular matrix); rows is left alone while the object is unfactored.
  virtual void GetLinearlyDependentRows(QorVectorInt *rows);

 protected:
  QorFactorizedPLR() = default;
  QorFactorizedPLR(char marker, int rows, int columns) : QorFactorized(marker, rows, columns) {}
  QorFactorizedPLR(const QorMatrix &A) : QorFactorized(A) {}

  bool SpecificInitialize() override;
  void SpecificDeinitialize() override;
  void Solution(QorMatrix *BX) override;
  void Solution(const QorMatrix &B, QorMatrix *X) override;
  void Solution(QorVector *bx) override;
  void Solution(const QorVector &b, QorVector *x) override;
  void TransposeSolution(QorMatrix *BX) override;
  void TransposeSolution(const QorMatrix &B, QorMatrix *X) override;
  void TransposeSolution(QorVector *bx) override;
  void TransposeSolution(const QorVector &b, QorVector *x) override;
  double FactorConditionNumber() override;
  double FactorDeterminant() override;

  // pivot[k]: the row exchanged with row k at step k (k itself when none); entry 0 unused.
  int *pivot = nullptr;
  // The sign of the row permutation; 0 while there is no pivot array.
  int permutationSign = 0;

 private:
  friend QorSave &operator<<(QorSave &save, const QorFactorizedPLR &F);

  void SolveColumns(QorMatrix *BX, bool transposed);
  bool WriteText(FILE *file) const;
  bool WriteUnformatted(FILE *file) const;
};

class QorFactorizedGauss : public QorFactorizedPLR {
 public:
  QorFactorizedGauss() = default;
  QorFactorizedGauss(const QorMatrix &A) : QorFactorizedPLR(A) {}
  // rows x columns values, row after row.
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)), int> = 0>
  QorFactorizedGauss(int rows, int columns, Values... values)
      : QorFactorizedPLR('*', rows, columns) {
    const double list[] = {static_cast<double>(values)...};
    FillFromList(list, static_cast<int>(sizeof...(Values)), "QorFactorizedGauss");
  }
  // Refused: reports and builds an empty factorization.
  QorFactorizedGauss(const QorFactorizedGauss &F) : QorFactorizedPLR(F) {}

  QorFactorizedGauss &operator=(const QorMatrix &A);
  // Refused: reports and leaves the object as it was.
  QorFactorizedGauss &operator=(const QorFactorized &F);
  QorFactorizedGauss &operator=(const QorFactorizedGauss &F);

  // For each row of the last factor, the index that its row had before the exchanges.
  const QorVectorInt &GetPermutation() const { return permutation; }

  // The in-place solve of a large sparse system (100 equations or more, at most 10 % of the
  // elements nonzero) in the order of QorMatrixSparse::OrderingGauss, which the first call
  // computes and applies to the matrix and later calls reuse; other systems are solved as they
  // are.
  void SolveWithSparseOrdering(QorVector *bx);

 protected:
  void Factorization() override;

 private:
  // Puts the matrix in the sparse order, or marks it too dense for one.
  void PlaceInSparseOrder();

  // The sequence of the rows and the positions of the columns of the sparse order.
  QorVectorInt rowOrder;
  QorVectorInt columnOrder;
  int denseOrdering = 0;
  QorVectorInt permutation;
};

class QorFactorizedCrout : public QorFactorizedPLR {
 public:
  QorFactorizedCrout() = default;
  QorFactorizedCrout(const QorMatrix &A) : QorFactorizedPLR(A) {}
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)), int> = 0>
  QorFactorizedCrout(int rows, int columns, Values... values)
      : QorFactorizedPLR('*', rows, columns) {
    const double list[] = {static_cast<double>(values)...};
    FillFromList(list, static_cast<int>(sizeof...(Values)), "QorFactorizedCrout");
  }
  QorFactorizedCrout(const QorFactorizedCrout &F) : QorFactorizedPLR(F) {}

  QorFactorizedCrout &operator=(const QorMatrix &A);
  QorFactorizedCrout &operator=(const QorFactorized &F);
  QorFactorizedCrout &operator=(const QorFactorizedCrout &F);

 protected:
  void Factorization() override;
};

#endif
