// The symmetric family: residuals over sweeps of sizes and kinds for every solve form of both
// groups, the factors against the matrix, the indefinite pivoting (the lost-pivot case and 2 x 2
// blocks) against a dense Gauss solve, updates against refactoring, the states, the failure
// texts, the scalar results and the inverse products of QorMatrixSymmetric.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/paths_and_threads.h"
#include "support/qor_test.h"
#include "support/random_data.h"
#include "support/symmetric_data.h"

namespace {

class SymmetricTest : public QorTest {};

const std::string classText = "QorFactorizedSymmetricBase class\n";

enum class Kind { cholesky, positive, indefinite };

std::unique_ptr<QorFactorizedSymmetricBase> Make(Kind kind, const QorMatrixSymmetric &S) {
  switch (kind) {
    case Kind::cholesky:
      return std::make_unique<QorFactorizedCholesky>(S);
    case Kind::positive: {
      auto F = std::make_unique<QorFactorizedSymmetricPositive>();
      *F = S;
      return F;
    }
    default:
      return std::make_unique<QorFactorizedSymmetric>(S);
  }
}

// Every solve form of both groups on one right-hand side, each on a fresh factorization for the
// in-place group; the largest scaled residual.
double WorstResidual(Kind kind, const QorMatrixSymmetric &S, unsigned seed) {
  const int n = S.Rows();
  QorVector b = RandomVector(n, seed);
  QorMatrix B = RandomMatrix(n, seed + 1);
  double worst = 0.0;
  auto check = [&](const QorVector &x, const QorVector &rhs) {
    worst = std::max(worst, ScaledResidual(S, x, rhs));
  };
  auto checkColumns = [&](const QorMatrix &X) {
    for (int j = 1; j <= n; ++j) check(X.GetColumn(j), B.GetColumn(j));
  };
  for (bool inPlace : {false, true}) {
    using Solver = std::function<void(QorFactorizedSymmetricBase *)>;
    std::vector<Solver> forms = {[&](QorFactorizedSymmetricBase *F) {
                                   QorVector x(b);
                                   inPlace ? Solve(F, &x) : Solve(*F, &x);
                                   check(x, b);
                                 },
                                 [&](QorFactorizedSymmetricBase *F) {
                                   QorVector x;
                                   inPlace ? Solve(F, b, &x) : Solve(*F, b, &x);
                                   check(x, b);
                                 },
                                 [&](QorFactorizedSymmetricBase *F) {
                                   QorMatrix X(B);
                                   inPlace ? Solve(F, &X) : Solve(*F, &X);
                                   checkColumns(X);
                                 },
                                 [&](QorFactorizedSymmetricBase *F) {
                                   QorMatrix X;
                                   inPlace ? Solve(F, B, &X) : Solve(*F, B, &X);
                                   checkColumns(X);
                                 }};
    for (const Solver &form : forms) form(Make(kind, S).get());
  }
  return worst;
}

// A symmetric matrix whose diagonal is 0 where (i + seed) is even: the indefinite factorization
// must form 2 x 2 blocks and interchange rows.
QorMatrixSymmetric ZeroDiagonal(int n, unsigned seed) {
  QorMatrixSymmetric S = RandomSymmetric(n, seed);
  for (int i = 1; i <= n; ++i)
    if ((i + seed) % 2 == 0) S[i][i] = 0.0;
  return S;
}

// Zero sub-columns: a block diagonal of 1 x 1 pivots and [0 x; x 0] blocks, permuted
// symmetrically, so that some columns have nothing below their diagonal.
QorMatrixSymmetric SplitBlocks(int n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(0.5, 2.0);
  QorMatrix D(n, n);
  for (int i = 1; i <= n;) {
    if (i < n && generator() % 2) {
      D[i][i + 1] = D[i + 1][i] = uniform(generator);
      i += 2;
    } else {
      D[i][i] = generator() % 2 ? uniform(generator) : -uniform(generator);
      ++i;
    }
  }
  std::vector<int> p(n);
  for (int i = 0; i < n; ++i) p[i] = i + 1;
  std::shuffle(p.begin(), p.end(), generator);
  QorMatrixSymmetric S(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) S[i][j] = D[p[i - 1]][p[j - 1]];
  return S;
}

QorVector DenseSolution(const QorMatrixSymmetric &S, const QorVector &b) {
  QorVector x;
  Solve(QorMatrix(S), b, &x);
  return x;
}

double MaxDifference(const QorVector &x, const QorVector &y) {
  double d = 0.0;
  for (int i = 1; i <= x.Size(); ++i) d = std::max(d, std::fabs(x[i] - y[i]));
  return d;
}

// The two factorizations of the Cholesky line transcribed plainly on a full square array:
// D in d, the unit lower L below the diagonal of l.
void PlainFactors(const QorMatrixSymmetric &S, bool outer, std::vector<double> *d,
                  std::vector<std::vector<double>> *l) {
  *l = outer ? PlainOuterProductFactor(S) : PlainInnerProductFactor(S, [](int, double *) {});
  d->assign(S.Rows() + 1, 0.0);
  for (int i = 1; i <= S.Rows(); ++i) (*d)[i] = (*l)[i][i];
}

// D S D with D = diag(10^-140 .. 10^140): the products of the factor's elements span the whole
// exponent range, down to subnormal numbers.
QorMatrixSymmetric WidelyScaled(QorMatrixSymmetric S) {
  const int n = S.Rows();
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j)
      S[i][j] *= std::pow(10.0, -140.0 + 280.0 * (i - 1) / (n - 1)) *
                 std::pow(10.0, -140.0 + 280.0 * (j - 1) / (n - 1));
  return S;
}

// Zeros of both signs in about a third of the elements off the diagonal beyond the second
// column (the first two stay full, so the inner-product path is taken): terms with a zero factor
// stay in the sums.
QorMatrixSymmetric WithZeros(QorMatrixSymmetric S, unsigned seed) {
  std::mt19937 generator(seed);
  for (int i = 4; i <= S.Rows(); ++i)
    for (int j = 3; j < i; ++j)
      if (generator() % 3 == 0) S[i][j] = generator() % 2 ? 0.0 : -0.0;
  return S;
}

}  // namespace

TEST_F(SymmetricTest, FactorsEqualThePlainLoopsBitForBit) {
  for (int n : {1, 4, 9, 37}) {
    QorMatrixSymmetric S = RandomPositiveDefinite(n, 5 * n);
    for (bool outer : {false, true}) {
      std::unique_ptr<QorFactorizedCholesky> F;
      if (outer) {
        auto P = std::make_unique<QorFactorizedSymmetricPositive>();
        *P = S;
        F = std::move(P);
      } else {
        F = std::make_unique<QorFactorizedCholesky>(S);
      }
      QorVector d;
      QorMatrixLeft L;
      F->GetFactors(&d, &L);
      std::vector<double> plainD;
      std::vector<std::vector<double>> plainL;
      PlainFactors(S, outer, &plainD, &plainL);
      for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(d[i], plainD[i]) << "n " << n << " outer " << outer;
        for (int j = 1; j < i; ++j) EXPECT_EQ(L[i][j], plainL[i][j]) << i << " " << j;
      }
    }
  }
}

// The inner-product factorization by panels, with its sums from the block kernel and the rows
// side by side, and the solve: the plain loops' factor and solution to the last bit, over sizes
// on both sides of the panels and of the threads' cut-off, for every instruction set, thread
// count and parallel setting.
TEST_F(SymmetricTest, LargeCholeskyGivesThePlainLoopsBits) {
  std::vector<std::pair<std::string, QorMatrixSymmetric>> matrices;
  for (int n : {95, 96, 97, 98, 145, 250, 601}) {
    const std::string size = " " + std::to_string(n);
    matrices.push_back({"random" + size, RandomPositiveDefinite(n, n)});
    matrices.push_back({"zeros" + size, WithZeros(RandomPositiveDefinite(n, 2 * n), n)});
  }
  matrices.push_back({"scaled", Scaled(RandomPositiveDefinite(211, 3))});
  matrices.push_back({"widely scaled", WidelyScaled(RandomPositiveDefinite(170, 4))});
  OnEveryPathAndThreadCount(QorSweep::serialOnce, [&](const std::string &setting) {
    for (const auto &[name, S] : matrices) {
      SCOPED_TRACE(name + setting);
      const int n = S.Rows();
      std::vector<double> plainD;
      std::vector<std::vector<double>> plainL;
      PlainFactors(S, false, &plainD, &plainL);
      const QorVector b = RandomVector(n, n);
      const std::vector<double> plainX = PlainUnitLowerSolution(plainL, b);
      QorFactorizedCholesky F(S);
      QorVector x;
      Solve(F, b, &x);
      for (int i = 1; i <= n; ++i) ASSERT_TRUE(SameBits(x[i], plainX[i])) << "x " << i;
      EXPECT_TRUE(SameBits(F.ConditionNumber(), PlainConditionNumber(S, plainL)));
      QorVector d;
      QorMatrixLeft L;
      F.GetFactors(&d, &L);
      for (int i = 1; i <= n; ++i) {
        ASSERT_TRUE(SameBits(d[i], plainD[i])) << "d " << i;
        for (int j = 1; j < i; ++j)
          ASSERT_TRUE(SameBits(L[i][j], plainL[i][j])) << "L " << i << " " << j;
      }
    }
  });
  EXPECT_EQ(Output(), "");
}

// A pivot that is not positive in a later panel is reported as in a small matrix.
TEST_F(SymmetricTest, LargeMatrixNotPositiveDefiniteIsReported) {
  for (int bad : {2, 97, 150, 200}) {
    QorMatrixSymmetric S = RandomPositiveDefinite(200, 9);
    S[bad][bad] = -1.0;
    QorFactorizedCholesky F(S);
    QorVector x = RandomVector(200, 1);
    const QorVector b(x);
    Solve(&F, &x);
    EXPECT_EQ(TakeOutput(), FatalText(classText + " The matrix is not definite positive"));
    EXPECT_EQ(Values(x), Values(b));
  }
}

TEST_F(SymmetricTest, PositiveDefiniteResidualsOverSizesAndKinds) {
  for (int n : {1, 2, 3, 5, 10, 31, 64}) {
    std::vector<std::pair<const char *, QorMatrixSymmetric>> cases;
    cases.emplace_back("random", RandomPositiveDefinite(n, 7 * n));
    cases.emplace_back("scaled", Scaled(RandomPositiveDefinite(n, 11 * n)));
    if (n <= 10) cases.emplace_back("hilbert", Hilbert(n));
    QorMatrixSymmetric tridiagonal(n, n);
    for (int i = 1; i <= n; ++i) {
      tridiagonal[i][i] = 4.0 + i;
      if (i > 1) tridiagonal[i][i - 1] = -1.0 - 0.1 * i;
    }
    cases.emplace_back("tridiagonal", std::move(tridiagonal));
    for (auto &[name, S] : cases)
      for (Kind kind : {Kind::cholesky, Kind::positive, Kind::indefinite})
        EXPECT_LT(WorstResidual(kind, S, n), 30.0)
            << name << " n " << n << " kind " << static_cast<int>(kind);
  }
}

TEST_F(SymmetricTest, IndefiniteResidualsWithBlocksAndInterchanges) {
  for (int n : {2, 3, 4, 7, 16, 40}) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      for (const QorMatrixSymmetric &S : {RandomSymmetric(n, seed * 101 + n), ZeroDiagonal(n, seed),
                                          SplitBlocks(n, seed * 13 + n)}) {
        EXPECT_LT(WorstResidual(Kind::indefinite, S, seed), 30.0) << "n " << n << " seed " << seed;
      }
    }
  }
}

TEST_F(SymmetricTest, ZeroSubColumnKeepsItsPivot) {
  QorFactorizedSymmetric F(3, 3, 2, 0, 0, 0, 1, 0);
  QorVector b(3, 2, 3, 4), x;
  Solve(F, b, &x);
  EXPECT_EQ(Values(x), (std::vector<double>{1, 4, 3}));
  EXPECT_EQ(F.GetZeroPivot(), 0);
  // Every nonsingular block-split matrix against the dense Gauss solve.
  for (unsigned seed = 1; seed <= 60; ++seed) {
    const int n = 2 + seed % 9;
    QorMatrixSymmetric S = SplitBlocks(n, seed);
    QorVector rhs = RandomVector(n, seed), y;
    IProduct(S, rhs, &y);
    QorVector reference = DenseSolution(S, rhs);
    EXPECT_LT(MaxDifference(y, reference),
              1e-12 * (1.0 + ArrayMaxAbs(n, reference.FirstElementAddress())))
        << "seed " << seed;
  }
}

TEST_F(SymmetricTest, SmallIndefiniteCases) {
  QorFactorizedSymmetric swap(2, 2, 0, 1, 0);
  QorVector b(2, 3.5, -2.0), x;
  Solve(swap, b, &x);
  EXPECT_EQ(Values(x), (std::vector<double>{-2.0, 3.5}));
  // A 1 x 1 value below 1e-30 counts as zero: the solution is 0, without a message.
  QorFactorizedSymmetric tiny(1, 1, 1e-31);
  QorVector y(1, 5.0);
  Solve(tiny, &y);
  EXPECT_EQ(y[1], 0.0);
  EXPECT_EQ(tiny.GetZeroPivot(), 1);
  EXPECT_EQ(Output(), "");
}

TEST_F(SymmetricTest, FactorsReconstructTheMatrixOnBothCholeskyPaths) {
  for (int n : {1, 2, 6, 25}) {
    QorMatrixSymmetric dense = RandomPositiveDefinite(n, n);
    QorMatrixSymmetric sparse(n, n);
    for (int i = 1; i <= n; ++i) {
      sparse[i][i] = 3.0 + i;
      if (i > 2) sparse[i][i - 2] = 0.5;
      if (i == n && n > 3) sparse[i][3] = -0.25;
    }
    for (const QorMatrixSymmetric *S : {&dense, &sparse}) {
      QorFactorizedCholesky F(*S);
      QorVector d;
      QorMatrixLeft L;
      F.GetFactors(&d, &L);
      EXPECT_LT(ReconstructionError(*S, d, L), 4 * n * DBL_EPSILON) << "n " << n;
      EXPECT_EQ(F.GetMatrixState(), QorFactorizedSymmetricBase::destroyed);
    }
  }
  // A positive diagonal (squares, so that the square roots are exact): D is the diagonal on
  // both paths.
  for (int n : {2, 4}) {
    QorMatrixSymmetric S(n, n);
    for (int i = 1; i <= n; ++i) S[i][i] = (i + 1.0) * (i + 1.0);
    QorFactorizedCholesky F(S);
    QorVector d;
    QorMatrixLeft L;
    F.GetFactors(&d, &L);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(d[i], (i + 1.0) * (i + 1.0));
  }
}

TEST_F(SymmetricTest, NotPositiveDefiniteIsReportedAndLeavesTheSolutionAlone) {
  const std::string notPositive = FatalText(classText + " The matrix is not definite positive");
  QorFactorizedCholesky F(2, 2, 1.0, 2.0, 1.0);
  QorVector x(2, 7.0, 8.0);
  Solve(F, &x);
  EXPECT_EQ(TakeOutput(), notPositive);
  EXPECT_EQ(Values(x), (std::vector<double>{7.0, 8.0}));
  // Every later use reports again; the in-place group too.
  Solve(&F, &x);
  EXPECT_EQ(TakeOutput(), notPositive);
  EXPECT_EQ(Values(x), (std::vector<double>{7.0, 8.0}));
  // NaN in the matrix is not positive definite either.
  QorFactorizedCholesky N(2, 2, 1.0, 0.5, NAN);
  Solve(N, &x);
  EXPECT_EQ(TakeOutput(), notPositive);
  // The outer-product forms refuse a zero pivot, the last one too.
  QorFactorizedSymmetricPositive P(3, 3, 1.0, 0.0, 2.0, 0.0, 0.0, 0.0);
  QorVector y(3, 1.0, 1.0, 1.0);
  Solve(P, &y);
  EXPECT_EQ(TakeOutput(), FatalText(classText + " The matrix is singular"));
  EXPECT_EQ(Values(y), (std::vector<double>{1.0, 1.0, 1.0}));
  // A dimension mismatch.
  QorFactorizedCholesky G(RandomPositiveDefinite(3, 1));
  QorVector wrong(2);
  Solve(G, &wrong);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nDimension check failure\n\nFunction: Solve"));
}

TEST_F(SymmetricTest, StatesFollowTheTables) {
  QorMatrixSymmetric S = RandomPositiveDefinite(4, 3);
  QorFactorizedCholesky F(S);
  QorVector b = RandomVector(4, 5), x;
  Solve(F, b, &x);
  EXPECT_EQ(F.GetFactoredFlag(), 1);
  EXPECT_EQ(F.GetMatrixState(), QorFactorizedSymmetricBase::intact);
  // A write makes the matrix changed; the next keeping solve factors the new matrix.
  F(1, 2) = S[2][1] + 0.5;
  S[2][1] += 0.5;
  EXPECT_EQ(F.GetMatrixState(), QorFactorizedSymmetricBase::changed);
  Solve(F, b, &x);
  EXPECT_LT(ScaledResidual(S, x, b), 30.0);
  EXPECT_EQ(F.GetMatrixState(), QorFactorizedSymmetricBase::intact);
  // In place: the matrix is consumed; reading it is refused, solving from the factor is not.
  Solve(&F, b, &x);
  EXPECT_EQ(F.GetMatrixState(), QorFactorizedSymmetricBase::destroyed);
  F(1, 1);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "QorMatrix Destroyed"));
  QorVector y;
  Solve(F, b, &y);
  EXPECT_EQ(Values(y), Values(x));
  EXPECT_EQ(Output(), "");
  // An unfactored, consumed matrix cannot be factored again.
  QorMatrixSymmetric T = RandomPositiveDefinite(3, 8);
  QorFactorizedCholesky G;
  ReplaceQorMatrixWithQorFactorized(&T, &G);
  EXPECT_EQ(T.Rows(), 0);
  EXPECT_EQ(G.Rows(), 3);
  // The refinement needs the matrix.
  QorVector c = RandomVector(3, 2);
  Solve(&G, &c);
  SolveWithRefinement(G, &c);
  EXPECT_EQ(TakeOutput(),
            FatalText(classText + "QorMatrix Destroyed\nFunction: SolveWithRefinement"));
  // Re-sizing keeps the number and does not advance the counter.
  int number = G.GetObjectNumber(), created = QorFactorizedSymmetricBase::createdObjects;
  ChangeDimensions(5, 5, &G);
  EXPECT_EQ(G.GetObjectNumber(), number);
  EXPECT_EQ(QorFactorizedSymmetricBase::createdObjects, created);
  EXPECT_EQ(G.GetMatrixState(), QorFactorizedSymmetricBase::intact);
  MakeEmpty(&G);
  EXPECT_EQ(G.Rows(), 0);
}

TEST_F(SymmetricTest, RankOneUpdatesFollowRefactoring) {
  for (int n : {1, 3, 12}) {
    QorMatrixSymmetric S = RandomPositiveDefinite(n, n + 40);
    QorVector u = RandomVector(n, 3), v = RandomVector(n, 4);
    for (bool inPlace : {false, true}) {
      QorFactorizedCholesky F(S);
      QorVector b = RandomVector(n, 9), x(b);
      inPlace ? Solve(&F, &x) : Solve(F, &x);
      RankTwoUpdate(F, 0.75, u, -0.5, v);
      EXPECT_EQ(Values(u), Values(RandomVector(n, 3)));
      QorMatrixSymmetric updated(S);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j) updated[i][j] += 0.75 * u[i] * u[j] - 0.5 * v[i] * v[j];
      x = b;
      Solve(F, &x);
      QorVector fresh;
      QorFactorizedCholesky G(updated);
      Solve(G, b, &fresh);
      EXPECT_LT(MaxDifference(x, fresh), 1e-12) << "n " << n;
      EXPECT_EQ(F.GetMatrixState(), inPlace ? QorFactorizedSymmetricBase::destroyed
                                            : QorFactorizedSymmetricBase::intact);
      if (!inPlace) {
        EXPECT_LT(ScaledResidual(updated, x, b), 30.0);
      }
    }
  }
  // The positive term comes first: I + 4 e1 e1^T - 4 e1 e1^T stays definite only in that order.
  QorFactorizedCholesky I(2, 2, 1.0, 0.0, 1.0);
  QorVector e(2, 2.0, 0.0), x(2, 1.0, 1.0);
  Solve(I, &x);
  RankTwoUpdate(&I, -1.0, e, 1.0, e);
  EXPECT_EQ(Output(), "");
  // The vector's length is checked; the indefinite factor cannot follow an update.
  QorVector shortVector(1, 1.0);
  RankOneUpdate(I, 1.0, shortVector);
  EXPECT_EQ(TakeOutput(),
            FatalText(classText + "\nDimension check failure\n\nFunction: RankOneUpdate"));
  QorFactorizedSymmetric F(2, 2, 0, 1, 0);
  Solve(F, &x);
  RankOneUpdate(F, 1.0, e);
  EXPECT_EQ(TakeOutput(), FatalText("ChangeFactorization\nFunction not implemented\n"));
  QorVector b(2, 1.0, 1.0);
  Solve(F, b, &x);
  EXPECT_LT(ScaledResidual(QorMatrixSymmetric(2, 2, 4.0, 1.0, 0.0), x, b), 30.0);
  // An update that makes the matrix indefinite is the numerical failure.
  QorFactorizedCholesky P(2, 2, 1.0, 0.0, 1.0);
  Solve(P, &x);
  RankOneUpdate(&P, -1.0, e);
  EXPECT_EQ(TakeOutput(), FatalText(classText + " The matrix is not definite positive"));
}

TEST_F(SymmetricTest, DeterminantConditionAndInverse) {
  QorMatrixSymmetric S = RandomPositiveDefinite(6, 21);
  QorFactorizedCholesky F(S);
  QorFactorizedGauss G{QorMatrix(S)};
  ExpectRelClose(F.Determinant(), G.Determinant(), 1e-13, "determinant");
  QorMatrix X = F.Inverse(), product;
  Product(S, X, &product);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(product[i][j], i == j ? 1.0 : 0.0, 1e-14);
  // Exact for a diagonal matrix: max |D| / min |D|.
  QorFactorizedCholesky D(3, 3, 2.0, 0.0, 8.0, 0.0, 0.0, 0.5);
  EXPECT_EQ(D.ConditionNumber(), 16.0);
  // In place, the norm is taken before the matrix is consumed.
  QorVector b(3, 1.0, 1.0, 1.0);
  Solve(&D, &b);
  EXPECT_EQ(D.ConditionNumber(), 16.0);
  // A zero pivot is refused before any estimate.
  QorFactorizedSymmetricPositive Z(2, 2, 1.0, 0.0, 0.0);
  EXPECT_EQ(Z.ConditionNumber(), 0.0);
  TakeOutput();
  // The block factor offers neither.
  QorFactorizedSymmetric B(2, 2, 0, 1, 0);
  EXPECT_EQ(B.ConditionNumber(), 1.0);
  EXPECT_EQ(B.Determinant(), 1.0);
  EXPECT_EQ(TakeOutput(), FatalText("ConditionNumber\nFunction not implemented\n") +
                              FatalText("Determinant\nFunction not implemented\n"));
  QorFactorizedSymmetricBase &base = B;
  EXPECT_EQ(base.ConditionNumber(), 1.0);
  TakeOutput();
}

TEST_F(SymmetricTest, RefinementImprovesOrKeepsTheSolution) {
  QorMatrixSymmetric S = Scaled(RandomPositiveDefinite(12, 5));
  QorFactorizedCholesky F(S);
  QorVector b = RandomVector(12, 6), x;
  SolveWithRefinement(F, b, &x);
  EXPECT_LT(ScaledResidual(S, x, b), 30.0);
  QorVector bx(b);
  SolveWithRefinement(F, &bx);
  EXPECT_EQ(Values(bx), Values(x));
}

TEST_F(SymmetricTest, RefusedCopiesAndPrint) {
  QorFactorizedCholesky F(2, 2, 4.0, 1.0, 3.0);
  QorFactorizedCholesky G(F);
  EXPECT_EQ(G.Rows(), 0);
  EXPECT_EQ(TakeOutput(), FatalText("\n" + classText +
                                    "Uses copy-initializer constructor\nQorFactorizedSymm N. " +
                                    std::to_string(F.GetObjectNumber())));
  G = F;
  EXPECT_EQ(
      TakeOutput(),
      FatalText("\n" + classText + "An assignment is being used \n with QorFactorizedCholesky N. " +
                std::to_string(F.GetObjectNumber())));
  QorFactorizedSymmetric A, B;
  A = B;
  EXPECT_EQ(TakeOutput(),
            FatalText("\n" + classText +
                      "An assignment is being used \n with QorFactorizedSymmetric N. " +
                      std::to_string(B.GetObjectNumber())));
  F.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorFactorizedSymmetric No." + std::to_string(F.GetObjectNumber()) +
                              "\nrows 2 columns 2\n   4.00000000000000e+00   1.00000000000000e+00\n"
                              "   1.00000000000000e+00   3.00000000000000e+00\n");
  QorVector x(2, 1.0, 1.0);
  Solve(&F, &x);
  F.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorFactorizedSymmetric No." + std::to_string(F.GetObjectNumber()) +
                              "\nQorFactorizedSymmetric Destroyed");
  // Too few values for the element list.
  QorFactorizedCholesky H(3, 3, 1.0, 2.0);
  EXPECT_EQ(H.Rows(), 0);
  EXPECT_EQ(
      TakeOutput(),
      FatalText(classText + "\nDimension check failure\n\nConstructor: QorFactorizedCholesky"));
}

TEST_F(SymmetricTest, InverseProductsOfASymmetricMatrix) {
  const int n = 5;
  QorMatrixSymmetric S = ZeroDiagonal(n, 3);
  QorMatrix dense(S), A = RandomMatrix(n, 4), T;
  QorMatrix inverse;
  QorFactorizedGauss G(dense);
  G.Inverse(&inverse);
  TransposeInPlace(&(T = A));
  auto expectProduct = [&](const QorMatrix &C, const QorMatrix &left, const QorMatrix &right,
                           const char *what) {
    QorMatrix expected;
    Product(left, right, &expected);
    ASSERT_EQ(C.Rows(), expected.Rows()) << what;
    for (int i = 1; i <= C.Rows(); ++i)
      for (int j = 1; j <= C.Columns(); ++j) EXPECT_NEAR(C[i][j], expected[i][j], 1e-11) << what;
  };
  using Three = void (*)(const QorMatrixSymmetric &, const QorMatrix &, QorMatrix *);
  using Two = void (*)(const QorMatrixSymmetric &, QorMatrix *);
  struct Left {
    Three three;
    Two two;
    bool transposed;
    const char *what;
  };
  for (const Left &form :
       {Left{IProduct, IProduct, false, "IProduct"}, Left{ITProduct, ITProduct, false, "ITProduct"},
        Left{IProductT, IProductT, true, "IProductT"}}) {
    QorMatrix C, W(A);
    form.three(S, A, &C);
    form.two(S, &W);
    expectProduct(C, inverse, form.transposed ? T : A, form.what);
    expectProduct(W, inverse, form.transposed ? T : A, form.what);
  }
  using RightThree = void (*)(const QorMatrix &, const QorMatrixSymmetric &, QorMatrix *);
  using RightTwo = void (*)(QorMatrix *, const QorMatrixSymmetric &);
  struct Right {
    RightThree three;
    RightTwo two;
    bool transposed;
    const char *what;
  };
  for (const Right &form : {Right{ProductI, ProductI, false, "ProductI"},
                            Right{ProductIT, ProductIT, false, "ProductIT"},
                            Right{TProductI, TProductI, true, "TProductI"}}) {
    QorMatrix C, W(A);
    form.three(A, S, &C);
    form.two(&W, S);
    expectProduct(C, form.transposed ? T : A, inverse, form.what);
    expectProduct(W, form.transposed ? T : A, inverse, form.what);
  }
  // The vector forms, and S itself unchanged.
  QorMatrixSymmetric copy(S);
  QorVector b = RandomVector(n, 8), x, bx(b);
  IProduct(S, b, &x);
  IProduct(S, &bx);
  EXPECT_LT(ScaledResidual(S, x, b), 30.0);
  EXPECT_EQ(Values(bx), Values(x));
  EXPECT_TRUE(S == copy);
  // A mismatch is the solve's report and leaves the result alone.
  QorMatrix wrong(3, 2), C(1, 1);
  IProduct(S, wrong, &C);
  EXPECT_EQ(C.Rows(), 1);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "\nDimension check failure\n\nFunction: Solve"));
}

// A coefficient of magnitude 2^-52 or less is skipped: the update is the other rank-one term
// alone, to the last bit.
TEST_F(SymmetricTest, RankTwoUpdateSkipsNegligibleCoefficients) {
  const int n = 4;
  const QorMatrixSymmetric S = RandomPositiveDefinite(n, 61);
  const QorVector u = RandomVector(n, 62), v = RandomVector(n, 63), b = RandomVector(n, 64);
  for (double tiny : {0x1p-52, -0x1p-52}) {
    QorFactorizedCholesky F(S), G(S);
    QorVector x = b, y = b;
    Solve(F, &x);
    Solve(G, &y);
    RankTwoUpdate(F, tiny, u, 0.5, v);
    RankOneUpdate(G, 0.5, v);
    x = b;
    y = b;
    Solve(F, &x);
    Solve(G, &y);
    EXPECT_EQ(Values(x), Values(y)) << tiny;
  }
  EXPECT_EQ(Output(), "");
}
