// The Gill-Murray factorization: the corrections, the solution and the negative-curvature
// direction on the matrices of the example programs (values derived by hand), L D L^T = A + E
// and the Cholesky factor bit for bit on positive definite matrices, a large indefinite matrix
// against the plain loops bit for bit, the updates with their threshold, and the refusal of a
// factor that overflows.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/paths_and_threads.h"
#include "support/qor_test.h"
#include "support/random_data.h"
#include "support/symmetric_data.h"

namespace {

class GillMurrayTest : public QorTest {};

const std::string classText = "QorFactorizedSymmetricBase class\n";

// d^T S d in long double.
double Curvature(const QorMatrixSymmetric &S, const QorVector &d) {
  long double sum = 0.0;
  for (int i = 1; i <= S.Rows(); ++i)
    for (int j = 1; j <= S.Rows(); ++j)
      sum += static_cast<long double>(d[i]) * SymmetricElement(S, i, j) * d[j];
  return static_cast<double>(sum);
}

// The modified factorization transcribed plainly, and the solution of (A + E) x = b with it: the
// corrections in e, x returned.
std::vector<double> PlainModifiedSolution(const QorMatrixSymmetric &S, const QorVector &b,
                                          std::vector<double> *e) {
  const int n = S.Rows();
  double largest = 0.0;
  for (int i = 1; i <= n; ++i) largest = std::fmax(largest, std::fabs(S[i][i]));
  double delta = 0.01 * largest;
  if (delta == 0.0) delta = 0.001;
  e->assign(n + 1, 0.0);
  const auto factor = PlainInnerProductFactor(S, [&](int i, double *c) {
    if (*c > delta) return;
    (*e)[i] = delta - *c;
    *c = delta;
  });
  return PlainUnitLowerSolution(factor, b);
}

}  // namespace

TEST_F(GillMurrayTest, ExampleProgramMatrix) {
  QorFactorizedGillMurray G(5, 5, 5, 2, 4, 0, 0, 0, 0, 2, 0, 8, 2, 0, 0, 1, 5);
  QorVector x(5, -3, 2, 4, -1, 5);
  Solve(G, &x);
  EXPECT_EQ(G.GetDefinitenessFlag(), -1);
  EXPECT_EQ(Values(G.corrections), (std::vector<double>{0, 0, 0.08, 0, 0}));
  const std::vector<double> exact = {-25.0 / 11, 23.0 / 11, 50.0, -10.0 / 11, 23.0 / 11};
  for (int i = 1; i <= 5; ++i) ExpectRelClose(x[i], exact[i - 1], 1e-14, "x");
  // det(A + E) = the product of D = 5 * 3.2 * 0.08 * 6.75 * 11/3.
  ExpectRelClose(G.Determinant(), 5 * 3.2 * 0.08 * 6.75 * 11.0 / 3, 1e-14, "determinant");
  // The Hessian [0 1; 1 0]: delta 0.001, D = (0.001, 0.001), L21 = 1000; the direction of
  // negative curvature solves L^T d = e_2.
  QorFactorizedGillMurray H(2, 2, 0, 1, 0);
  QorVector d;
  EXPECT_EQ(H.GetNegativeCurvatureDirection(&d), -1);
  ExpectRelClose(H.corrections[1], 0.001, 1e-15, "correction 1");
  ExpectRelClose(H.corrections[2], 1000.001, 1e-12, "correction 2");
  ExpectRelClose(d[1], -1000.0, 1e-12, "d1");
  EXPECT_EQ(d[2], 1.0);
  QorVector step(2, 1.0, 1.0);
  Solve(H, &step);
  // (A + E) step = (1, 1) with A + E = [0.001 1; 1 1000.001].
  EXPECT_NEAR(0.001 * step[1] + step[2], 1.0, 1e-6);
  EXPECT_NEAR(step[1] + 1000.001 * step[2], 1.0, 1e-6);
}

TEST_F(GillMurrayTest, SmallCasesOfTheDefinition) {
  // The zero matrix: every pivot raised to 0.001, x = 1000 b.
  QorFactorizedGillMurray Z(3, 3, 0, 0, 0, 0, 0, 0);
  QorVector x(3, 1.0, -2.0, 0.5);
  Solve(Z, &x);
  EXPECT_EQ(Values(Z.corrections), (std::vector<double>{0.001, 0.001, 0.001}));
  for (int i = 1; i <= 3; ++i)
    ExpectRelClose(x[i], 1000.0 * QorVector(3, 1.0, -2.0, 0.5)[i], 1e-15, "x");
  // diag(1, -1): delta 0.01, the second pivot raised by 1.01, direction e_2.
  QorFactorizedGillMurray D(2, 2, 1, 0, -1);
  QorVector d;
  EXPECT_EQ(D.GetNegativeCurvatureDirection(&d), -1);
  ExpectRelClose(D.corrections[2], 1.01, 1e-15, "correction");
  EXPECT_EQ(Values(d), (std::vector<double>{0, 1}));
  // Without a correction: flag 1 and a zero direction of n elements.
  QorFactorizedGillMurray P(2, 2, 2, 1, 2);
  EXPECT_EQ(P.GetNegativeCurvatureDirection(&d), 1);
  EXPECT_EQ(Values(d), (std::vector<double>{0, 0}));
  EXPECT_EQ(Output(), "");
}

TEST_F(GillMurrayTest, PositiveDefiniteGivesTheCholeskyFactorBitForBit) {
  for (int n : {1, 2, 5, 20}) {
    QorMatrixSymmetric S = RandomPositiveDefinite(n, 3 * n);
    QorFactorizedGillMurray G(S);
    QorFactorizedCholesky C(S);
    QorVector b = RandomVector(n, n), x, y;
    Solve(G, b, &x);
    Solve(C, b, &y);
    EXPECT_EQ(G.GetDefinitenessFlag(), 1);
    EXPECT_EQ(Values(G.corrections), std::vector<double>(n, 0.0));
    EXPECT_EQ(Values(x), Values(y)) << "n " << n;
    EXPECT_EQ(G.Determinant(), C.Determinant());
  }
}

TEST_F(GillMurrayTest, IndefiniteMatricesAreCorrected) {
  for (int n : {2, 4, 9, 16}) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      // Every third diagonal element negative, the couplings weak: the unbounded factor grows
      // without limit on strongly indefinite matrices (see the overflow test).
      QorMatrixSymmetric S = RandomSymmetric(n, seed * 31 + n);
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j < i; ++j) S[i][j] *= 0.25 / n;
        S[i][i] = i % 3 == 2 ? -1.0 - 0.5 * S[i][i] : 4.0 + S[i][i];
      }
      QorFactorizedGillMurray G(S);
      QorVector b = RandomVector(n, seed), x, d;
      Solve(G, b, &x);
      ASSERT_EQ(x.Size(), n);
      ASSERT_EQ(G.GetDefinitenessFlag(), -1) << "n " << n;
      // A + E is what was solved, and it is positive definite: Cholesky takes it.
      QorMatrixSymmetric corrected(S);
      for (int i = 1; i <= n; ++i) {
        EXPECT_GE(G.corrections[i], 0.0);
        corrected[i][i] += G.corrections[i];
      }
      EXPECT_LT(ScaledResidual(corrected, x, b), 30.0) << "n " << n;
      QorFactorizedCholesky C(corrected);
      C.Determinant();
      EXPECT_EQ(Output(), "");
      G.GetNegativeCurvatureDirection(&d);
      ASSERT_EQ(d.Size(), n);
      EXPECT_LT(Curvature(S, d), 0.0) << "n " << n << " seed " << seed;
    }
  }
}

// Large enough for the factorization by panels: the corrections, raised in panels after the
// first, and the solution are the plain loops' to the last bit on every kernel setting.
TEST_F(GillMurrayTest, LargeIndefiniteMatrixGivesThePlainLoopsBits) {
  const int n = 150;
  QorMatrixSymmetric S = RandomSymmetric(n, 77);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j < i; ++j) S[i][j] *= 0.25 / n;
    S[i][i] = i % 7 == 3 ? -1.0 - 0.5 * S[i][i] : 4.0 + S[i][i];
  }
  const QorVector b = RandomVector(n, 78);
  std::vector<double> e;
  const std::vector<double> expected = PlainModifiedSolution(S, b, &e);
  OnEveryPathAndThreadCount(QorSweep::serialOnce, [&](const std::string &setting) {
    SCOPED_TRACE(setting);
    QorFactorizedGillMurray G(S);
    QorVector x;
    Solve(G, b, &x);
    ASSERT_EQ(x.Size(), n);
    EXPECT_EQ(G.GetDefinitenessFlag(), -1);
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(std::memcmp(&x[i], &expected[i], sizeof(double)), 0) << "x " << i;
      EXPECT_EQ(G.corrections[i], e[i]) << "correction " << i;
    }
  });
  EXPECT_EQ(Output(), "");
}

TEST_F(GillMurrayTest, UpdatesRaiseSmallPivotsSilently) {
  QorFactorizedGillMurray G(2, 2, 1.0, 0.0, 1.0);
  EXPECT_EQ(G.GetTolerance(), 0.0 + 1e-10);
  QorVector x(2, 1.0, 1.0);
  Solve(G, &x);
  QorVector v(2, 0.0, 1.0);
  RankOneUpdate(G, -1.0, v);
  EXPECT_EQ(G.GetDefinitenessFlag(), -1);
  EXPECT_EQ(G.corrections[2], 1e-10);
  EXPECT_EQ(Output(), "");
  // A well-conditioned update follows refactoring.
  QorMatrixSymmetric S = RandomPositiveDefinite(6, 2);
  QorFactorizedGillMurray F(S);
  EXPECT_EQ(F.GetTolerance(), QorFactorizedGillMurray::updateTolerance);
  QorVector u = RandomVector(6, 1), w = RandomVector(6, 2), b = RandomVector(6, 3), y(b);
  Solve(F, &y);
  RankTwoUpdate(F, 0.5, u, -0.25, w);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= i; ++j) S[i][j] += 0.5 * u[i] * u[j] - 0.25 * w[i] * w[j];
  y = b;
  Solve(F, &y);
  EXPECT_LT(ScaledResidual(S, y, b), 30.0);
  EXPECT_EQ(F.GetDefinitenessFlag(), 1);
  // A change of order takes the threshold back to 1e-10.
  ChangeDimensions(3, 3, &F);
  EXPECT_EQ(F.GetTolerance(), 1e-10);
  QorFactorizedGillMurray E;
  EXPECT_EQ(E.GetTolerance(), 1.0842021724855044e-19);
}

TEST_F(GillMurrayTest, AnOverflowingFactorIsRefused) {
  // Tiny pivots against unit couplings: L grows like 1 / sqrt(delta) at every raised pivot.
  const int n = 5;
  QorMatrixSymmetric S(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) S[i][j] = i == j ? 1e-200 : 1.0;
  QorFactorizedGillMurray G(S);
  QorVector x(n, 1.0, 2.0, 3.0, 4.0, 5.0);
  Solve(G, &x);
  EXPECT_EQ(TakeOutput(), FatalText(classText + " The corrected matrix cannot be factored"));
  EXPECT_EQ(Values(x), (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST_F(GillMurrayTest, RefusedAssignment) {
  QorFactorizedGillMurray A, B;
  A = B;
  EXPECT_EQ(TakeOutput(),
            FatalText("\n" + classText + "Viene usata una assegnazione \n con QorFactorized N. " +
                      std::to_string(B.GetObjectNumber())));
  A = QorMatrixSymmetric(1, 1, 4.0);
  QorVector x(1, 2.0);
  Solve(A, &x);
  EXPECT_EQ(x[1], 0.5);
}
