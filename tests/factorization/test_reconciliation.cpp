// Reconciliation against the equality-constrained least squares it amounts to (selection rows
// of the measured variables under A x = b), the bounded form against an enumeration of its
// active bounds, updated LQ systems against factorizations from scratch, and the statuses of
// determined variables and inequalities.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

using ::testing::HasSubstr;

class ReconciliationTest : public QorTest {};

QorMatrix Random(int rows, int columns, unsigned seed) {
  return QorMatrix(rows, columns, RandomMatrix(std::max(rows, columns), seed));
}

// Rows e_(J_i), each times its weight.
QorMatrix Selection(int n, const QorVectorInt &J, const QorVector &weights) {
  QorMatrix S(J.Size(), n);
  for (int i = 1; i <= J.Size(); ++i) S[i][J[i]] = weights[i];
  return S;
}

QorVector Ones(int k) {
  QorVector v(k);
  for (int i = 1; i <= k; ++i) v[i] = 1.0;
  return v;
}

double Objective(const QorVector &x, const QorVectorInt &J, const QorVector &xm,
                 const QorVector &weights) {
  double sum = 0.0;
  for (int i = 1; i <= J.Size(); ++i) {
    double d = weights[i] * (x[J[i]] - xm[i]);
    sum += d * d;
  }
  return sum;
}

// The bounded reconciliation by enumeration: each variable free, on its lower or on its upper
// bound, the bound equations added to A x = b, the best feasible equality-constrained solution.
double BestBounded(const QorMatrix &A, const QorVector &b, const QorVectorInt &J,
                   const QorVector &xm, const QorVector &weights, const QorVector &lo,
                   const QorVector &hi) {
  const int n = A.Columns();
  double best = std::numeric_limits<double>::infinity();
  int combinations = 1;
  for (int i = 0; i < n; ++i) combinations *= 3;
  QorVector wxm(xm);
  for (int i = 1; i <= xm.Size(); ++i) wxm[i] *= weights[i];
  for (int code = 0; code < combinations; ++code) {
    QorMatrix C(A);
    QorVector d(b);
    for (int i = 1, c = code; i <= n; ++i, c /= 3) {
      if (c % 3 == 0) continue;
      QorVector row(n);
      row[i] = 1.0;
      C.InsertRowAtEnd(row);
      d.Append(c % 3 == 1 ? lo[i] : hi[i]);
    }
    if (C.Rows() > n) continue;
    QorFactorizedLQ check(C);
    if (check.IsSingular()) continue;
    QorVector x = LinearLeastSquaresWithEqualities(Selection(n, J, weights), wxm, C, d);
    bool feasible = true;
    for (int i = 1; i <= n; ++i)
      if (x[i] < lo[i] - 1e-9 || x[i] > hi[i] + 1e-9) feasible = false;
    if (feasible) best = std::min(best, Objective(x, J, xm, weights));
  }
  return best;
}

TEST_F(ReconciliationTest, ReconciliationIsLeastSquaresUnderTheEquations) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    const int n = 5 + seed % 3, m = 1 + seed % 3;
    QorMatrix A = Random(m, n, seed), A0(A);
    QorVector b = RandomVector(m, seed + 10), b0(b);
    QorVectorInt J(n - 1);
    for (int i = 1; i < n; ++i) J[i] = n + 1 - i;
    QorVector xm = RandomVector(n - 1, seed + 20), xm0(xm);
    QorVector x = QorLinearReconciliation(&A, &b, J, &xm);
    ASSERT_EQ(x.Size(), n);
    EXPECT_EQ(A.Rows(), 0);
    EXPECT_EQ(xm.Size(), n - m);
    QorVector reference =
        LinearLeastSquaresWithEqualities(Selection(n, J, Ones(n - 1)), xm0, A0, b0);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(x[i], reference[i], 1e-12) << seed;
    QorVector r = A0 * x - b0;
    EXPECT_LT(r.NormInfinity(), 1e-13);
    // b came back as the minimum-norm solution of A x = b.
    QorFactorizedLQ F(A0);
    QorVector x0(b0);
    Solve(F, &x0);
    EXPECT_EQ(Values(b), Values(x0));
  }
}

TEST_F(ReconciliationTest, ConsistentMeasurementsOfEveryVariableAreKept) {
  QorMatrix A(2, 4, 1, 1, 0, 0, 0, 1, 1, 1);
  QorVector truth(4, 1.0, 2.0, -1.0, 0.5), b = A * truth, xm(truth);
  QorVectorInt J(4, 1, 2, 3, 4);
  QorVector x = QorLinearReconciliation(&A, &b, J, &xm);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(x[i], truth[i], 1e-14);
  // A square system leaves nothing to reconcile.
  QorMatrix S(2, 2, 2, 0, 0, 4);
  QorVector c(2, 2.0, 4.0), ym(2, 5.0, 5.0);
  QorVectorInt K(2, 1, 2);
  QorVector y = QorLinearReconciliation(&S, &c, K, &ym);
  EXPECT_EQ(Values(y), (std::vector<double>{1.0, 1.0}));
}

TEST_F(ReconciliationTest, ReconciliationWithinBoundsReachesTheBestActiveSet) {
  int missed = 0;
  for (unsigned seed = 1; seed <= 16; ++seed) {
    const int n = 4, m = 1 + seed % 2;
    const bool weighted = seed % 4 >= 2;
    QorMatrix A = Random(m, n, seed + 100), A0(A);
    QorVector b = RandomVector(m, seed + 200), b0(b);
    QorVectorInt J(3, 1, 2, 4);
    QorVector xm = RandomVector(3, seed + 300);
    for (int i = 1; i <= 3; ++i) xm[i] *= 3.0;
    QorVector weights = weighted ? QorVector(3, 1.0, 4.0, 0.25) : Ones(3);
    QorVector lo(4, -1.0, -1.0, -1.0, -1.0), hi(4, 1.0, 1.0, 1.0, 1.0), lo0(lo), hi0(hi);
    QorVector x = weighted
                      ? QorLinearReconciliationWithConstraints(&A, &b, J, xm, weights, &lo, &hi)
                      : QorLinearReconciliationWithConstraints(&A, &b, J, xm, &lo, &hi);
    EXPECT_EQ(A.Rows() + b.Size() + lo.Size() + hi.Size(), 0);
    const double best = BestBounded(A0, b0, J, xm, weights, lo0, hi0);
    // Without step lengths the search may miss a feasible point; it then says so, and never returns
    // a point outside the bounds.
    if (x.Size() == 0) {
      EXPECT_THAT(TakeOutput(), HasSubstr("no solution within the bounds")) << seed;
      ++missed;
      continue;
    }
    ASSERT_EQ(x.Size(), n) << seed;
    ASSERT_FALSE(std::isinf(best)) << seed;
    QorVector r = A0 * x - b0;
    EXPECT_LT(r.NormInfinity(), 1e-12) << seed;
    for (int i = 1; i <= n; ++i) {
      EXPECT_GE(x[i], lo0[i] - 1e-12) << seed;
      EXPECT_LE(x[i], hi0[i] + 1e-12) << seed;
    }
    EXPECT_LE(Objective(x, J, xm, weights), best + 1e-10) << seed;
  }
  // Of the sixteen, two have no feasible point and four are missed.
  EXPECT_LE(missed, 6);
}

TEST_F(ReconciliationTest, ReconciliationInsideTheBoundsPrintsOneDistance) {
  QorMatrix A(1, 3, 1, 1, 1), A0(A);
  QorVector b(1, 3.0), b0(b), xm(3, 1.1, 0.9, 1.0), xm0(xm);
  QorVectorInt J(3, 1, 2, 3);
  QorVector lo(3, 0.0, 0.0, 0.0), hi(3, 5.0, 5.0, 5.0);
  QorVector x = QorLinearReconciliationWithConstraints(&A, &b, J, xm, &lo, &hi);
  EXPECT_THAT(TakeOutput(), ::testing::MatchesRegex("\nF = [0-9.e+-]+"));
  QorVector y = QorLinearReconciliation(&A0, &b0, J, &xm0);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(x[i], y[i], 1e-15);
  // A bound that cannot hold with the equation: reported, no vector.
  QorMatrix B(1, 2, 1, 1);
  QorVector c(1, 10.0), zm(2, 5.0, 5.0), l2(2, 0.0, 0.0), h2(2, 1.0, 1.0);
  QorVectorInt K(2, 1, 2);
  QorVector z = QorLinearReconciliationWithConstraints(&B, &c, K, zm, &l2, &h2);
  EXPECT_EQ(z.Size(), 0);
  EXPECT_THAT(TakeOutput(),
              HasSubstr("QorLinearReconciliationWithConstraints: no solution within the bounds"));
  QorMatrix D(3, 2);
  QorVector d(3);
  QorVectorInt L(1, 1);
  QorLinearReconciliation(&D, &d, L, &zm);
  EXPECT_EQ(TakeOutput(), FatalText("\nNo room in heap\n\nFunction: QorLinearReconciliation"));
}

// After added equations the solution equals that of a system started with all of them;
// deleting and resetting return to the earlier ones.
TEST_F(ReconciliationTest, UpdatedSystemsEqualSystemsStartedFromScratch) {
  const int n = 6;
  QorMatrix all = Random(5, n, 400);
  QorVector rhs = RandomVector(5, 401);
  QorFactorizedLQ F;
  F.StartingSystem(QorMatrix(2, n, all));
  for (int k = 3; k <= 5; ++k) {
    QorVector row = all.GetRow(k), bx(k, rhs);
    ASSERT_EQ(F.AddRow(&row, &bx), 0);
    EXPECT_EQ(F.Rows(), k);
    QorFactorizedLQ G;
    G.StartingSystem(QorMatrix(k, n, all));
    QorVector by(k, rhs);
    G.SolveSystem(&by);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(bx[i], by[i], 1e-13) << k;
  }
  // An equation already in the system is rejected.
  QorVector again = all.GetRow(1), bx(5, rhs);
  EXPECT_EQ(F.AddRow(&again, &bx), 1);
  EXPECT_EQ(F.Rows(), 5);
  F.DeleteLastRow();
  EXPECT_EQ(F.Rows(), 4);
  F.ResetSystem();
  EXPECT_EQ(F.Rows(), 2);
  F.DeleteLastRow();
  EXPECT_EQ(F.Rows(), 2);
  QorVector b2(2, rhs), b2Fresh(2, rhs);
  F.SolveSystem(&b2);
  QorFactorizedLQ G;
  G.StartingSystem(QorMatrix(2, n, all));
  G.SolveSystem(&b2Fresh);
  EXPECT_EQ(Values(b2), Values(b2Fresh));
  EXPECT_EQ(Output(), "");
}

TEST_F(ReconciliationTest, SystemsStartFromSparseRowsAndFromDependentEquations) {
  // Rows (1 0 2 0), (0 3 0 1), and a third equal to the first.
  QorMatrix M(3, 4, 1, 0, 2, 0, 0, 3, 0, 1, 1, 0, 2, 0);
  QorMatrixSparseLockedByRows S(3, 4, QorVectorInt(3, 2, 2, 2), QorVectorInt(6, 1, 3, 2, 4, 1, 3),
                                QorVector(6, 1.0, 2.0, 3.0, 1.0, 1.0, 2.0));
  QorFactorizedLQ dense, sparse;
  dense.StartingSystem(M);
  sparse.StartingSystem(S);
  TakeOutput();
  QorVector b(3, 5.0, 4.0, 5.0), c(b);
  EXPECT_EQ(dense.SolveSystem(&b), 1);
  EXPECT_EQ(sparse.SolveSystem(&c), 1);
  EXPECT_EQ(Values(b), Values(c));
  // Grown from a system with a dependent equation: as the factorization of all rows.
  QorVector row(4, 1.0, 1.0, 1.0, 1.0), bx(4, 5.0, 4.0, 5.0, 2.0);
  EXPECT_EQ(dense.AddRow(&row, &bx), 0);
  QorFactorizedLQ all(QorMatrix(4, 4, 1, 0, 2, 0, 0, 3, 0, 1, 1, 0, 2, 0, 1, 1, 1, 1));
  QorVector by(4, 5.0, 4.0, 5.0, 2.0);
  Solve(all, &by);
  TakeOutput();
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(bx[i], by[i], 1e-14);
}

TEST_F(ReconciliationTest, UpdatedSystemsRefuseWhatDoesNotFit) {
  QorFactorizedLQ F;
  QorVector b(2, 1.0, 1.0);
  F.SolveSystem(&b);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorized class\n\nFunction: SolveSystem: You must use StartingSystem"));
  F.DeleteLastRow();
  EXPECT_EQ(
      TakeOutput(),
      FatalText("QorFactorized class\n\nFunction: DeleteLastRow: You must use StartingSystem"));
  F.ResetSystem();
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorized class\n\nFunction: ResetSystem: You must use StartingSystem"));
  F.StartingSystem(QorMatrix(3, 2, 1, 0, 0, 1, 1, 1));
  EXPECT_EQ(TakeOutput(), FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: "
                                    "StartingSystem"));
  F.StartingSystem(QorMatrix(2, 2, 1, 0, 0, 1));
  QorVector row(2, 1.0, 1.0), bx(3, 1.0, 1.0, 1.0);
  EXPECT_EQ(F.AddRow(&row, &bx), 1);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: AddRow"));
  EXPECT_EQ(F.Rows(), 2);
}

TEST_F(ReconciliationTest, CheckDeterminedVariablesTellsWhatTheEquationsFix) {
  // x1 + x2 = 1 and x3 = 2 in three variables: x3 is fixed, on its upper bound.
  QorFactorizedLQ F(2, 3, 1, 1, 0, 0, 0, 1);
  QorVector bx(2, 1.0, 2.0), lo(3, -5.0, -5.0, 0.0), hi(3, 5.0, 5.0, 2.0);
  QorMatrix G(4, 3, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0);
  QorVector h(4, 2.0, 1.0, 3.0, 0.0);
  QorVectorInt dependent, variables, inequalities;
  EXPECT_EQ(CheckDeterminedVariables(F, &bx, G, h, lo, hi, &dependent, &variables, &inequalities),
            0);
  EXPECT_THAT(TakeOutput(), HasSubstr("\ne\n"));
  EXPECT_EQ(Values(variables), (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(Values(inequalities), (std::vector<int>{2, 1, -1, 0}));
  // x3 outside its bounds; a square system fixes every variable.
  QorFactorizedLQ S(3, 3, 1, 1, 0, 0, 1, 0, 0, 0, 1);
  QorVector by(3, 1.0, 0.5, 7.0);
  CheckDeterminedVariables(S, &by, G, h, lo, hi, &dependent, &variables, &inequalities);
  EXPECT_EQ(Values(variables), (std::vector<int>{1, 1, -1}));
  // Dependent equations are listed and stop the check.
  QorFactorizedLQ D(2, 3, 1, 1, 0, 2, 2, 0);
  QorVector bz(2, 1.0, 2.0);
  EXPECT_EQ(CheckDeterminedVariables(D, &bz, G, h, lo, hi, &dependent, &variables, &inequalities),
            1);
  EXPECT_EQ(Values(dependent), std::vector<int>{2});
}

}  // namespace
