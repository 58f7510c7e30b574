// QorFactorizedSVD: the singular value decomposition A = U S V^T of a matrix with at least as
// many rows as columns, by Householder bidiagonalization and the Golub-Reinsch iteration. Its
// solves are pseudo-inverse solves: singular values below a threshold (by default the largest
// times the double epsilon) are left out, so that least-squares problems of any rank get the
// minimum-norm solution. U (rows x columns) lives in the factor storage.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_SVD_H
#define ORVANUM_FACTORIZATION_FACTORIZED_SVD_H

#include <type_traits>

#include "factorization/factorized.h"
#include "foundation/vector.h"
#include "matrix/matrix.h"

// What the next SVD factorization builds: 1 the singular values, 2 also V, 3 also U, 4 both.
// The getters set it for their call and put 4 back.
extern int qorSvdMode;

// Kernels on row tables indexed from 1.

// A (m x n, m >= n) becomes U when the mode asks for it; w receives the n singular values (not
// sorted, never negative) and V (n x n, may be null in modes 1 and 3) the right vectors.
// Returns false when some value did not converge (warned; the values are then inexact).
bool SVDFactorization(int mode, int m, int n, double **A, double *w, double **V);
// x (n values) = V diag(1/w) U^T b over the w_i >= |t|; t = 0 gives x = 0.
void SVDBack(double t, int m, int n, double *const *U, const double *w, double *const *V,
             const double *b, double *x);
// x (m values) = U diag(1/w) V^T b over the same w_i, solving A^T x = b; the results carry
// float precision.
void SVDSolution(double t, int m, int n, double *const *U, const double *w, double *const *V,
                 const double *b, double *x);
// The largest and the smallest of v[0 .. n-1]; v[0] when n < 1.
double QorMaxValue(int n, const double *v);
double QorMinValue(int n, const double *v);

class QorFactorizedSVD : public QorFactorized {
 public:
  QorFactorizedSVD() = default;
  QorFactorizedSVD(const QorMatrix &A) : QorFactorized(A) {}
  // rows x columns values, row after row.
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)), int> = 0>
  QorFactorizedSVD(int rows, int columns, Values... values) : QorFactorized('*', rows, columns) {
    const double list[] = {static_cast<double>(values)...};
    FillFromList(list, static_cast<int>(sizeof...(Values)), "QorFactorizedSVD");
  }
  // Refused: reports and builds an empty factorization.
  QorFactorizedSVD(const QorFactorizedSVD &F) : QorFactorized(F) {}
  ~QorFactorizedSVD() override;

  QorFactorizedSVD &operator=(const QorMatrix &A);
  // Refused: reports and leaves the object as it was.
  QorFactorizedSVD &operator=(const QorFactorized &F);
  QorFactorizedSVD &operator=(const QorFactorizedSVD &F);

  // s (columns values, in factorization order), V (columns x columns), U (rows x columns).
  // An object found unfactored computes only what is asked and is left unfactored.
  void GetSingularValues(QorVector *s);
  void GetSingularValuesAndV(QorVector *s, QorMatrix *V);
  void GetSingularValuesAndU(QorVector *s, QorMatrix *U);
  // All three, the factorization kept.
  void GetSVD(QorVector *s, QorMatrix *V, QorMatrix *U);
  // The same with s decreasing and the columns of U and V following their values (equal values
  // keep their order).
  void GetSortedSVD(QorVector *s, QorMatrix *V, QorMatrix *U);
  // The columns of V (of U) of the singular values below s_1 times the double (float) epsilon:
  // the null space, empty for a regular matrix; the range space, U for a regular matrix.
  void GetNullSpace(QorMatrix *N);
  void GetRangeSpace(QorMatrix *R);
  // X (columns x rows) = V S^+ U^T over the values above s_1 times the double epsilon, at most
  // maxRank of them; returns their number, the rank.
  int PseudoInverse(QorMatrix *X);
  int PseudoInverse(QorMatrix *X, int maxRank);
  double MaxSingularValue();
  double MinSingularValue();
  // s_max / s_min, QOR_BIG when s_min is 0.
  double GetConditionNumber();

  // The solves with the threshold t in place of the default.
  void Solution(const QorVector &b, QorVector *x, double t);
  void TransposeSolution(const QorVector &b, QorVector *x, double t);

 protected:
  void Factorization() override;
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

 private:
  friend class QorSVDAccess;

  // Factors in `mode` (the full one when the object is factored already, so that a refactoring
  // never leaves a partial decomposition behind), copies out what `copy` asks, and releases a
  // factorization the call itself made. False when there is none.
  template <class Copy>
  bool WithFactorization(int mode, Copy copy);
  // The decomposition sorted by decreasing singular value.
  bool Sorted(QorVector *s, QorMatrix *V, QorMatrix *U);
  // The default threshold of the solves.
  double Threshold() const;
  bool ShapeFits(const char *operation) const;
  void SolveColumns(const QorMatrix &B, QorMatrix *X);

  QorVector singularValues;
  QorVector work;
  double **rightVectors = nullptr;
  double largestSingularValue = 0.0;
  double smallestSingularValue = 0.0;
};

// The largest singular value of A, whose storage the decomposition takes over: A is left empty.
// A needs at least as many rows as columns; 0 for an empty matrix.
double LargestSingularValue(QorMatrix *A);

// Solves through the k largest singular values (and those equal to the k-th); the forms by
// reference keep the matrix, those by pointer factor in place. b and x must differ.
void Solve(QorFactorizedSVD &F, const QorVector &b, QorVector *x, int k);
void Solve(QorFactorizedSVD *F, const QorVector &b, QorVector *x, int k);
void TransposeSolve(QorFactorizedSVD &F, const QorVector &b, QorVector *x, int k);
void TransposeSolve(QorFactorizedSVD *F, const QorVector &b, QorVector *x, int k);

#endif
