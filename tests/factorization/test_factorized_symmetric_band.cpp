// QorFactorizedSymmetricBand: residuals on random positive definite band matrices, the dense
// factorization of the same matrix bit for bit at full width, the solve and the condition
// estimate of narrow bands against the plain loops bit for bit, the Thomas recurrence, width 0,
// the take-over of a band matrix, the object numbers, and the refusal of the operations that
// would leave the band layout.
#include <cstring>
#include <string>
#include <vector>

#include "support/paths_and_threads.h"
#include "support/qor_test.h"
#include "support/random_data.h"
#include "support/symmetric_data.h"

namespace {

class BandFactorizationTest : public QorTest {};

const std::string classText = "QorFactorizedSymmetricBase class\n";

// A positive definite band matrix of width w: random couplings, diagonal n + 1 more.
QorMatrixSymmetric PositiveBand(int n, int w, unsigned seed) {
  QorMatrixSymmetric S = RandomPositiveDefinite(n, seed);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j < i - w; ++j) S[i][j] = 0.0;
  return S;
}

void Fill(const QorMatrixSymmetric &S, QorFactorizedSymmetricBand *F) {
  for (int i = 1; i <= S.Rows(); ++i)
    for (int j = qor_lower_band::FirstColumn(i, F->BandWidth()); j <= i; ++j) (*F)(i, j) = S[i][j];
}

}  // namespace

TEST_F(BandFactorizationTest, ResidualsAndTheDenseFactorization) {
  for (int n : {1, 2, 5, 40}) {
    for (int w : {0, 1, 2, n - 1}) {
      if (w > n - 1) continue;
      QorMatrixSymmetric S = PositiveBand(n, w, 3 * n + w);
      QorVector b = RandomVector(n, w), x, y;
      QorFactorizedSymmetricBand F(n, n, w);
      Fill(S, &F);
      Solve(F, b, &x);
      EXPECT_LT(ScaledResidual(S, x, b), 30.0) << "n " << n << " w " << w;
      // The refinement's residual and the condition estimate stay within the band.
      QorVector refined;
      SolveWithRefinement(F, b, &refined);
      EXPECT_LT(ScaledResidual(S, refined, b), 30.0);
      EXPECT_GE(F.ConditionNumber(), 1.0 - 1e-12);
      // In place, and the matrix right-hand sides.
      QorMatrix B = RandomMatrix(n, 2), X;
      Solve(&F, B, &X);
      for (int j = 1; j <= n; ++j)
        EXPECT_LT(ScaledResidual(S, X.GetColumn(j), B.GetColumn(j)), 30.0);
      // The same loops as the dense outer-product factorization: bit for bit.
      QorFactorizedSymmetricPositive P;
      P = S;
      Solve(P, b, &y);
      if (w == n - 1) {
        EXPECT_EQ(Values(x), Values(y));
        EXPECT_EQ(F.Determinant(), P.Determinant());
      }
    }
  }
}

// Narrow bands, whose rows start at different columns, through the solve's sums four rows side
// by side, and the norm of the condition estimate: the plain loops on the full matrix (which
// touch no element outside the band) to the last bit, on every kernel setting.
TEST_F(BandFactorizationTest, SolveAndConditionGiveThePlainLoopsBits) {
  OnEveryPathAndThreadCount(QorSweep::serialOnce, [&](const std::string &setting) {
    for (int n : {7, 50, 101})
      for (int w : {1, 2, 3, 4, 5, 9, n - 2}) {
        if (w > n - 1) continue;
        SCOPED_TRACE("n " + std::to_string(n) + " w " + std::to_string(w) + setting);
        const QorMatrixSymmetric S = PositiveBand(n, w, 5 * n + w);
        const std::vector<std::vector<double>> factor = PlainOuterProductFactor(S);
        const QorVector b = RandomVector(n, w);
        const std::vector<double> expected = PlainUnitLowerSolution(factor, b);
        QorFactorizedSymmetricBand F(n, n, w);
        Fill(S, &F);
        QorVector x;
        Solve(F, b, &x);
        ASSERT_EQ(x.Size(), n);
        for (int i = 1; i <= n; ++i)
          ASSERT_EQ(std::memcmp(&x[i], &expected[i], sizeof(double)), 0) << "x " << i;
        const double condition = F.ConditionNumber(), plain = PlainConditionNumber(S, factor);
        EXPECT_EQ(std::memcmp(&condition, &plain, sizeof(double)), 0);
      }
  });
  EXPECT_EQ(Output(), "");
}

TEST_F(BandFactorizationTest, TridiagonalAndDiagonal) {
  // Width 1: l(k+1,k) = a(k+1,k) / d(k), d(k+1) = a(k+1,k+1) - l(k+1,k) a(k+1,k).
  const int n = 6;
  QorFactorizedSymmetricBand F(n, n, 1);
  F.SetDiagonal(0, 4.0);
  F.SetDiagonal(-1, QorVector(5, 1.0, -1.0, 0.5, 2.0, 1.0));
  QorVector d(n), l(n);
  d[1] = 4.0;
  for (int k = 1; k < n; ++k) {
    const double a = QorVector(5, 1.0, -1.0, 0.5, 2.0, 1.0)[k];
    l[k] = a * (1.0 / d[k]);
    d[k + 1] = 4.0 - l[k] * a;
  }
  double determinant = 1.0;
  for (int k = 1; k <= n; ++k) determinant *= d[k];
  EXPECT_EQ(F.Determinant(), determinant);
  // Width 0 divides by the diagonal.
  QorFactorizedSymmetricBand D(3, 3, 0, 2.0, 4.0, 8.0);
  QorVector b(3, 1.0, 1.0, 1.0);
  Solve(D, &b);
  EXPECT_EQ(Values(b), (std::vector<double>{0.5, 0.25, 0.125}));
  // The condition estimate uses the norm of the band matrix.
  EXPECT_EQ(D.ConditionNumber(), 4.0);
  EXPECT_EQ(Output(), "");
}

TEST_F(BandFactorizationTest, TakeOverNumbersAndStates) {
  QorFactorizedSymmetricBand A;
  QorFactorizedSymmetricBand B(2, 2, 1);
  EXPECT_EQ(B.GetObjectNumber() - A.GetObjectNumber(), 2);
  QorMatrixSymmetricBand M(3, 3, 1, 2.0, 1.0, 2.0, 1.0, 2.0, 0.0, 0.0);
  const int number = M.GetObjectNumber();
  ReplaceQorMatrixWithQorFactorized(&M, &B);
  EXPECT_EQ(M.Rows(), 0);
  EXPECT_EQ(M.BandWidth(), 1);
  EXPECT_EQ(M.GetObjectNumber(), number);
  EXPECT_EQ(B.Rows(), 3);
  EXPECT_EQ(B.BandWidth(), 1);
  QorVector x(3, 3.0, 4.0, 3.0);
  Solve(&B, &x);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(x[i], 1.0, 1e-15);
  B(2, 1);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "QorMatrix Destroyed"));
  B.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorFactorizedSymmetricBand No." + std::to_string(B.GetObjectNumber()) +
                              "\nQorFactorizedSymm Destroyed");
  // A copy of a band matrix keeps the number; writing into a factored object changes it.
  QorMatrixSymmetricBand N(2, 2, 1, 4.0, 1.0, 4.0, 0.0);
  const int own = B.GetObjectNumber();
  B = N;
  EXPECT_EQ(B.GetObjectNumber(), own);
  EXPECT_EQ(B.Rows(), 2);
  QorVector y(2, 5.0, 5.0);
  Solve(B, &y);
  B(2, 2) = 9.0;
  EXPECT_EQ(B.GetMatrixState(), QorFactorizedSymmetricBase::changed);
  B.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorFactorizedSymmetricBand No." + std::to_string(own) +
                              "\nrows 2 columns 2\n\n1 1   4.00000000000000e+00\n"
                              "\n2 1   1.00000000000000e+00\n2 2   9.00000000000000e+00\n");
  MakeEmpty(&B);
  EXPECT_EQ(B.Rows(), 0);
  EXPECT_EQ(B.BandWidth(), 0);
}

TEST_F(BandFactorizationTest, RefusalsAndFailures) {
  QorFactorizedSymmetricBand F(3, 3, 1);
  F(1, 2);
  F(3, 1);
  F(4, 1);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nIndex out of range\n\nOperator: ()") +
                              FatalText(classText + "\nIndex out of range\n\nOperator: ()") +
                              FatalText(classText));
  QorFactorizedSymmetricBand W(2, 2, 3);
  EXPECT_EQ(W.Rows(), 0);
  EXPECT_EQ(TakeOutput(),
            FatalText(classText + "\nDimension check failure\n\nFunction: InitializeBand"));
  // The operations that would leave the band layout.
  F.SetDiagonal(0, 1.0);
  QorVector v(3, 1.0, 1.0, 1.0), x(v);
  Solve(F, &x);
  RankOneUpdate(F, 1.0, v);
  F.SetQorMatrixSymmetric(QorMatrixSymmetric(3, 3));
  QorMatrixSymmetric packed(3, 3);
  ReplaceQorMatrixWithQorFactorized(&packed, &F);
  EXPECT_EQ(packed.Rows(), 3);
  EXPECT_EQ(TakeOutput(),
            FatalText("RankOneUpdate\nFunction not implemented\n") +
                FatalText("SetQorMatrixSymmetric\nFunction not implemented\n") +
                FatalText("ReplaceQorMatrixWithQorFactorized\nFunction not implemented\n"));
  EXPECT_EQ(F.Rows(), 3);
  F.SetDiagonal(2, 1.0);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorMatrixSymmetricBand class\n\nIndex out of range\nSetDiagonal"));
  // Only a zero pivot is refused, the last one included.
  QorFactorizedSymmetricBand Z(2, 2, 1, 1.0, 1.0, 1.0, 0.0);
  Solve(Z, &x);
  QorVector y(2, 1.0, 1.0);
  Solve(Z, &y);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nDimension check failure\n\nFunction: Solve") +
                              FatalText(classText + " The matrix is singular"));
  EXPECT_EQ(Values(y), (std::vector<double>{1.0, 1.0}));
}
