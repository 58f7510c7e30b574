// QorFactorizedGillMurray: the modified Cholesky factorization L D L^T = A + E. Every pivot that
// does not exceed a threshold is raised to it, so that the factorization succeeds for any
// symmetric matrix; E is diagonal and non-negative, kept in `corrections`, and a direction of
// negative curvature follows from the largest correction. The Newton and quasi-Newton
// minimizers factor their Hessians with it.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_GILL_MURRAY_H
#define ORVANUM_FACTORIZATION_FACTORIZED_GILL_MURRAY_H

#include <type_traits>

#include "factorization/factorized_symmetric.h"

class QorFactorizedGillMurray : public QorFactorizedSymmetricBase {
 public:
  // The threshold of the updates: the square root of the smallest normalized float, 2^-63.
  static constexpr double updateTolerance = 1.0842021724855044e-19;

  QorFactorizedGillMurray();
  explicit QorFactorizedGillMurray(const QorMatrixSymmetric &A);
  // The lower triangle by rows, a11, a21, a22, ...; the update threshold stays 1e-10.
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)), int> = 0>
  QorFactorizedGillMurray(int rows, int columns, Values... values)
      : QorFactorizedSymmetricBase('*', rows, columns) {
    const double list[] = {static_cast<double>(values)...};
    FillFromList(list, static_cast<int>(sizeof...(Values)), "QorFactorizedGillMurray");
  }
  // Refused through the base: reports and builds an empty factorization.
  QorFactorizedGillMurray(const QorFactorizedGillMurray &F) = default;
  // Refused: reports and leaves the object as it was.
  QorFactorizedGillMurray &operator=(const QorFactorizedGillMurray &F);
  QorFactorizedGillMurray &operator=(const QorMatrixSymmetric &A);

  // Factors when needed; d (re-sized, zeroed) solves L^T d = e_k for the position k of the
  // largest correction, a direction of negative curvature of A. Returns the definiteness flag;
  // d stays 0 when it is 1, or when no correction is positive.
  char GetNegativeCurvatureDirection(QorVector *d);

  // After a factorization: the amount added to each pivot (0 where nothing was added).
  QorVector corrections;

 protected:
  // Pivots at or below delta, 0.01 of the largest |A(i, i)| (0.001 when that is 0), are raised
  // to delta. A factor that overflows is refused.
  const char *Factorization() override;
  void Solution(double *x) override;
  // Pivots at or below the threshold are raised to it and recorded, without a message.
  void ChangeFactorization(double alpha, double *v) override;

 private:
  // The sentence of a factor with an element that is not finite, or null.
  const char *FiniteFactor() const;
};

#endif
