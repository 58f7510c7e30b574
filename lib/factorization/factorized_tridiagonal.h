// Factorizations of a tridiagonal matrix of order 3 or more given by its three diagonals, which
// the object takes over and overwrites with the factors (no copy of the matrix is kept):
// QorFactorizedTridiagonalWithoutPivoting by the Thomas recurrence, QorFactorizedTridiagonalGauss
// by Gauss elimination with scaled partial pivoting between neighbouring rows, whose exchanges
// fill one more super-diagonal of U.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_TRIDIAGONAL_H
#define ORVANUM_FACTORIZATION_FACTORIZED_TRIDIAGONAL_H

#include <atomic>

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"

class QorFactorizedTridiagonalBase;

// The solves, which factor F on first use. The right-hand side needs `Rows()` elements (rows for
// a matrix); a result that is the right-hand side itself (same object number) is solved in place.
// After a reported singular matrix the outputs are left as they were.
void Solve(QorFactorizedTridiagonalBase &F, const QorVector &b, QorVector *x);
void Solve(QorFactorizedTridiagonalBase &F, QorVector *bx);
void Solve(QorFactorizedTridiagonalBase &F, QorMatrix *BX);
void Solve(QorFactorizedTridiagonalBase &F, const QorMatrix &B, QorMatrix *X);

class QorFactorizedTridiagonalBase : public QorBaseClass {
 public:
  // One creation counter for both classes; there is no alive counter.
  static inline std::atomic<int> createdObjects{0};

  virtual ~QorFactorizedTridiagonalBase() = default;
  QorFactorizedTridiagonalBase(const QorFactorizedTridiagonalBase &) = delete;
  QorFactorizedTridiagonalBase &operator=(const QorFactorizedTridiagonalBase &) = delete;

  int Rows() const { return rows; }
  int GetObjectNumber() const { return objectNumber; }
  int GetFactoredFlag() const { return factored; }

  // New diagonals taken over as by the constructor; unfactored, the number stays.
  virtual void ReInitialize(QorVector *subDiagonal, QorVector *diagonal,
                            QorVector *superDiagonal) = 0;
  // Factors unless factored; false after a report (order below 3, singular matrix).
  bool PrepSolve();
  // The sign of the row exchanges times the product of the pivots; 0 when singular.
  double Determinant();

  void QorPrint() override;

 protected:
  QorFactorizedTridiagonalBase() { Initialize(); }

  void Initialize();
  // Unfactored with no diagonals, then those given taken over; false (reported, order 0) unless
  // the diagonal has 3 or more elements and each off-diagonal one less.
  bool TakeOver(QorVector *subDiagonal, QorVector *diagonal, QorVector *superDiagonal);
  // The order, then the rows of the matrix, from a text file; false after a report.
  bool Read(const char *fileName);

  // The factors in the diagonals; false (reported) at a zero pivot.
  virtual bool Factorization() = 0;
  // x holds the right-hand side on entry and the solution on exit.
  virtual void Solution(QorVector *bx) const = 0;

  QorVector subDiagonal, diagonal, superDiagonal;
  int rows = 0;
  int permutationSign = 1;

 private:
  friend void Solve(QorFactorizedTridiagonalBase &F, const QorVector &b, QorVector *x);
  friend void Solve(QorFactorizedTridiagonalBase &F, QorMatrix *BX);

  int factored = 0;
  bool singular = false;
  int objectNumber = 0;
};

// L U without interchanges: afterwards subDiagonal holds the multipliers and diagonal the pivots.
class QorFactorizedTridiagonalWithoutPivoting : public QorFactorizedTridiagonalBase {
 public:
  // The caller's vectors come back empty.
  QorFactorizedTridiagonalWithoutPivoting(QorVector *subDiagonal, QorVector *diagonal,
                                          QorVector *superDiagonal);
  explicit QorFactorizedTridiagonalWithoutPivoting(const char *fileName);

  void ReInitialize(QorVector *subDiagonal, QorVector *diagonal, QorVector *superDiagonal) override;

 protected:
  bool Factorization() override;
  void Solution(QorVector *bx) const override;
};

// P A = L U with an exchange of rows i and i + 1 at step i where row i + 1 is the better scaled
// pivot; U gains the super-diagonal `fill`.
class QorFactorizedTridiagonalGauss : public QorFactorizedTridiagonalBase {
 public:
  QorFactorizedTridiagonalGauss(QorVector *subDiagonal, QorVector *diagonal,
                                QorVector *superDiagonal);
  explicit QorFactorizedTridiagonalGauss(const char *fileName);

  void ReInitialize(QorVector *subDiagonal, QorVector *diagonal, QorVector *superDiagonal) override;

  // The row exchanged with row i at step i (i or i + 1; pivot[n] = n) once factored, 0 for an i
  // outside 1..n.
  int Pivot(int i) const { return i >= 1 && i <= pivot.Size() ? pivot[i] : 0; }

 protected:
  bool Factorization() override;
  void Solution(QorVector *bx) const override;

 private:
  // fill zeroed and pivot sized for the order (both empty for order 0).
  void SetUpFill();

  // fill[i]: element (i, i + 2) of U.
  QorVector fill;
  QorVectorInt pivot;
};

#endif
