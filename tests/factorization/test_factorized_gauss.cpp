// Gauss and Crout factorizations: residuals over sweeps of sizes and kinds, exact small cases,
// determinants, inverses, condition numbers, zero pivots, the pivoting rules, and the Gauss
// elimination against a plain loop in the same order, serially and with threads.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/paths_and_threads.h"
#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

constexpr double eps = std::numeric_limits<double>::epsilon();

class GaussTest : public QorTest {};

void ExpectRelative(double actual, double expected, double tolerance, const char *what) {
  EXPECT_NEAR(actual, expected,
              tolerance * std::fabs(expected) + (expected == 0.0 ? tolerance : 0.0))
      << what;
}

// Rows scaled by powers of ten from 1e-8 to 1e8.
QorMatrix BadlyScaled(int n, unsigned seed) {
  QorMatrix A = RandomMatrix(n, seed);
  for (int i = 1; i <= n; ++i) {
    double scale = std::pow(10.0, (i * 7) % 17 - 8);
    for (int j = 1; j <= n; ++j) A[i][j] *= scale;
  }
  return A;
}

// Only the band |i - j| <= 2 is nonzero: exercises the nonzero span of the pivot rows.
QorMatrix Banded(int n, unsigned seed) {
  QorMatrix A = RandomMatrix(n, seed);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (std::abs(i - j) > 2) A[i][j] = 0.0;
  return A;
}

QorMatrix Hilbert(int n) {
  QorMatrix A(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) A[i][j] = 1.0 / (i + j - 1);
  return A;
}

QorMatrix Transposed(const QorMatrix &A) {
  QorMatrix T(A.Columns(), A.Rows());
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j) T[j][i] = A[i][j];
  return T;
}

double NormInf(const QorMatrix &A) {
  double norm = 0.0;
  for (int i = 1; i <= A.Rows(); ++i) {
    double sum = 0.0;
    for (int j = 1; j <= A.Columns(); ++j) sum += std::fabs(A[i][j]);
    norm = std::max(norm, sum);
  }
  return norm;
}

double NormInf(const QorVector &x) {
  double norm = 0.0;
  for (int i = 1; i <= x.Size(); ++i) norm = std::max(norm, std::fabs(x[i]));
  return norm;
}

// ||A x - b|| / (||A|| ||x|| n eps), in the infinity norm.
double ScaledResidual(const QorMatrix &A, const QorVector &x, const QorVector &b) {
  const int n = A.Rows();
  double largest = 0.0;
  for (int i = 1; i <= n; ++i) {
    long double sum = 0.0L;
    for (int j = 1; j <= n; ++j) sum += static_cast<long double>(A[i][j]) * x[j];
    largest = std::max(largest, static_cast<double>(std::fabs(sum - b[i])));
  }
  return largest / (NormInf(A) * NormInf(x) * n * eps);
}

enum class Method { gauss, crout };

// A factorization of either kind behind the base class.
std::unique_ptr<QorFactorizedPLR> Factorization(Method method, const QorMatrix &A) {
  if (method == Method::gauss) return std::make_unique<QorFactorizedGauss>(A);
  return std::make_unique<QorFactorizedCrout>(A);
}

// The Gauss elimination written out plainly, step by step in the order the library fixes, on a
// copy of A with its own row order: an exact oracle for the factorization's arithmetic.
struct PlainFactor {
  std::vector<std::vector<double>> storage;
  std::vector<double *> a;
  std::vector<int> pivot;
  int sign = 1;
  char singular = 0;
};

PlainFactor PlainElimination(const QorMatrix &A) {
  const int n = A.Rows();
  PlainFactor F;
  F.storage.assign(n + 1, std::vector<double>(n + 1));
  F.a.assign(n + 1, nullptr);
  F.pivot.assign(n + 1, 0);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) F.storage[i][j] = A[i][j];
    F.a[i] = F.storage[i].data();
  }
  std::vector<double *> &a = F.a;
  std::vector<double> s(n + 1);
  for (int i = 1; i <= n; ++i) {
    double largest = 0.0;
    for (int j = 1; j <= n; ++j) largest = std::max(largest, std::fabs(a[i][j]));
    s[i] = 1.0 / (largest == 0.0 ? QOR_BIG : largest);
  }
  for (int k = 1; k < n; ++k) {
    int best = k + 1;
    double e = std::fabs(a[best][k]) * s[best];
    for (int i = k + 2; i <= n; ++i)
      if (std::fabs(a[i][k]) * s[i] > e) {
        e = std::fabs(a[i][k]) * s[i];
        best = i;
      }
    F.pivot[k] = k;
    if (e == 0.0) {
      if (a[k][k] == 0.0) F.singular = 1;
      continue;
    }
    if (!(0.9 * e <= std::fabs(a[k][k]) * s[k])) {
      std::swap(a[k], a[best]);
      std::swap(s[k], s[best]);
      F.pivot[k] = best;
      F.sign = -F.sign;
    }
    if (a[k][k] == 0.0) {
      F.singular = 1;
      continue;
    }
    int f = n, l = k;
    for (int j = n; j > k; --j)
      if (a[k][j] != 0.0) f = j;
    for (int j = k + 1; j <= n; ++j)
      if (a[k][j] != 0.0) l = j;
    const double r = 1.0 / a[k][k];
    for (int i = k + 1; i <= n; ++i) {
      if (a[i][k] == 0.0) continue;
      const double m = a[i][k] * r;
      a[i][k] = m;
      for (int j = f; j <= l; ++j) a[i][j] = a[i][j] - m * a[k][j];
    }
  }
  if (n >= 1) {
    F.pivot[n] = n;
    if (a[n][n] == 0.0) F.singular = 1;
  }
  return F;
}

// The LU solve after the plain elimination, one accumulator per sum.
QorVector PlainGaussSolve(const QorMatrix &A, const QorVector &b) {
  const int n = A.Rows();
  const PlainFactor F = PlainElimination(A);
  const std::vector<double *> &a = F.a;
  QorVector x(b);
  for (int i = 1; i <= n; ++i) {
    const double t = x[F.pivot[i]];
    x[F.pivot[i]] = x[i];
    double sum = 0.0;
    for (int j = 1; j < i; ++j) sum += a[i][j] * x[j];
    x[i] = a[i][i] == 0.0 ? 0.0 : t - sum;
  }
  for (int i = n; i >= 1; --i) {
    double sum = 0.0;
    for (int j = i + 1; j <= n; ++j) sum += a[i][j] * x[j];
    x[i] = a[i][i] == 0.0 ? 0.0 : (x[i] - sum) / a[i][i];
  }
  return x;
}

// Residuals

TEST_F(GaussTest, ResidualsAreSmallForEverySolveForm) {
  const std::vector<std::pair<const char *, std::function<QorMatrix(int, unsigned)>>> kinds = {
      {"random", RandomMatrix}, {"badly scaled", BadlyScaled}, {"banded", Banded}};
  for (const auto &kind : kinds)
    for (Method method : {Method::gauss, Method::crout})
      for (int n = 1; n <= 50; ++n) {
        SCOPED_TRACE(std::string(kind.first) + (method == Method::gauss ? " Gauss" : " Crout") +
                     " n=" + std::to_string(n));
        const QorMatrix A = kind.second(n, 100 + n);
        const QorMatrix At = Transposed(A);
        const QorVector b = RandomVector(n, 200 + n);
        auto kept = Factorization(method, A);
        QorVector x;
        Solve(*kept, b, &x);
        EXPECT_LE(ScaledResidual(A, x, b), 30.0);
        TransposeSolve(*kept, b, &x);
        EXPECT_LE(ScaledResidual(At, x, b), 30.0);
        QorMatrix B(n, 2);
        B.SetColumn(1, b);
        B.SetColumn(2, RandomVector(n, 300 + n));
        QorMatrix X;
        Solve(*kept, B, &X);
        EXPECT_LE(ScaledResidual(A, X.GetColumn(2), B.GetColumn(2)), 30.0);
        auto inPlace = Factorization(method, A);
        QorVector bx(b);
        TransposeSolve(inPlace.get(), &bx);
        EXPECT_LE(ScaledResidual(At, bx, b), 30.0);
        Solve(inPlace.get(), &B);
        EXPECT_LE(ScaledResidual(A, B.GetColumn(1), b), 30.0);
      }
  EXPECT_EQ(Output(), "");
}

TEST_F(GaussTest, SparseSymmetricExampleNeedsExchanges) {
  QorFactorizedGauss F(4, 4, 0, 0, 2, 3, 0, 0, 4, 2, 2, 4, 0, 0, 3, 2, 0, 0);
  QorVector b(4, 5, 6, 8, 6);
  Solve(F, &b);
  const QorVector expected(4, 1.0, 1.5, 1.0, 1.0);
  for (int i = 1; i <= 4; ++i) ExpectRelClose(b[i], expected[i], 4 * eps, "x");
  EXPECT_EQ(F.IsSingular(), 0);
  EXPECT_EQ(Output(), "");
}

// One object refilled again and again, its storage serving again when the shape stays (also
// after a factor took over the matrix storage, its rows exchanged), gives the bits of a fresh
// object each time; Gauss and the Householder factorization share the storage.
TEST_F(GaussTest, RefillingOneObjectGivesTheBitsOfFreshObjects) {
  struct Refill {
    int rows, columns;
    bool inPlace;
  } refills[] = {{120, 120, false}, {120, 120, false}, {120, 120, true}, {120, 120, true},
                 {120, 120, false}, {150, 150, true},  {150, 150, false}, {120, 120, false}};
  QorFactorizedGauss gauss;
  QorFactorizedQR qr;
  unsigned seed = 70;
  for (const Refill &r : refills) {
    SCOPED_TRACE(std::to_string(r.rows) + (r.inPlace ? " in place" : " kept"));
    const QorMatrix A = RandomMatrix(r.rows, ++seed);
    const QorMatrix T = RandomRectangularMatrix(r.rows + 9, r.columns - 7, ++seed);
    const QorVector b = RandomVector(r.rows, ++seed), c = RandomVector(r.rows + 9, ++seed);
    QorFactorizedGauss freshGauss(A);
    QorFactorizedQR freshQR(T);
    QorVector x, y, xFresh, yFresh;
    gauss.SetQorMatrix(A);
    qr.SetQorMatrix(T);
    if (r.inPlace) {
      Solve(&gauss, b, &x);
      Solve(&qr, c, &y);
    } else {
      Solve(gauss, b, &x);
      Solve(qr, c, &y);
    }
    Solve(freshGauss, b, &xFresh);
    Solve(freshQR, c, &yFresh);
    EXPECT_EQ(Values(x), Values(xFresh));
    EXPECT_EQ(Values(y), Values(yFresh));
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(GaussTest, OneByOneHasNoEliminationStep) {
  for (double a : {4.0, -0.5}) {
    QorFactorizedGauss F(1, 1, a);
    QorVector b(1, 2.0);
    Solve(&F, &b);
    EXPECT_EQ(b[1], 2.0 / a);
    EXPECT_EQ(F.IsSingular(), 0);
    EXPECT_EQ(F.Determinant(), a);
  }
}

// Determinants

TEST_F(GaussTest, DeterminantsTakeTheSignOfTheExchanges) {
  struct Case {
    const char *name;
    QorMatrix A;
    double determinant;
  };
  const std::vector<Case> cases = {
      {"swap", QorMatrix(2, 2, 0, 1, 1, 0), -1.0},
      {"one exchange", QorMatrix(2, 2, 1, 2, 3, 4), -2.0},
      {"no exchange", QorMatrix(2, 2, 2, 1, 1, 3), 5.0},
      {"three by three", QorMatrix(3, 3, 4, 3, 2, 1, 3, 1, 2, 1, 3), 19.0},
      {"cycle: two exchanges", QorMatrix(3, 3, 0, 1, 0, 0, 0, 1, 1, 0, 0), 1.0},
      {"upper triangular", QorMatrix(3, 3, 2, 7, -1, 0, 3, 5, 0, 0, 4), 24.0},
      {"Hilbert 4", Hilbert(4), 1.0 / 6048000.0},
      {"rank 2", QorMatrix(3, 3, 1, 2, 3, 2, 4, 6, 1, 0, 1), 0.0},
  };
  for (const Case &c : cases)
    for (Method method : {Method::gauss, Method::crout}) {
      SCOPED_TRACE(c.name);
      auto F = Factorization(method, c.A);
      ExpectRelative(F->Determinant(), c.determinant, 1e-10, c.name);
    }
  QorFactorizedGauss exchanged(QorMatrix(2, 2, 1, 2, 3, 4));
  exchanged.Determinant();
  EXPECT_EQ(exchanged.GetPermutation(), QorVectorInt(2, 2, 1));
}

TEST_F(GaussTest, InverseTimesMatrixIsTheIdentity) {
  for (Method method : {Method::gauss, Method::crout})
    for (int n = 1; n <= 30; ++n) {
      SCOPED_TRACE(n);
      const QorMatrix A = RandomMatrix(n, 400 + n);
      auto F = Factorization(method, A);
      const QorMatrix X = F->Inverse();
      QorMatrix Y;
      F->Inverse(&Y);
      EXPECT_EQ(X, Y);
      double largest = 0.0;
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
          double sum = 0.0;
          for (int k = 1; k <= n; ++k) sum += A[i][k] * X[k][j];
          largest = std::max(largest, std::fabs(sum - (i == j ? 1.0 : 0.0)));
        }
      EXPECT_LE(largest, 30.0 * n * eps * NormInf(A) * NormInf(X));
    }
}

// Condition numbers

TEST_F(GaussTest, ConditionNumbersOfSmallCasesByHand) {
  // [[1, 2], [3, 4]]: norm 7; the estimate solves U^T z = e with e = (1, -1), z = (1/3, -3.5),
  // then L^T and the exchange give y = (-3.5, 1.5), A^-1 y = (8.5, -6): 14.5 / 5 = 2.9.
  QorFactorizedGauss F(2, 2, 1, 2, 3, 4);
  ExpectRelClose(F.ConditionNumber(), 20.3, 4 * eps, "2 x 2");
  // diag(1, 2, 4): e = (1, 1, 1), y = (1, 1/2, 1/4), A^-1 y = (1, 1/4, 1/16): 0.75 times 4.
  QorFactorizedGauss D(3, 3, 1, 0, 0, 0, 2, 0, 0, 0, 4);
  EXPECT_EQ(D.ConditionNumber(), 3.0);
  QorFactorizedGauss singular(2, 2, 1, 2, 2, 4);
  EXPECT_EQ(ConditionNumber(singular), QOR_BIG);
  QorFactorizedGauss zero(2, 2, 0, 0, 0, 0);
  EXPECT_EQ(zero.ConditionNumber(), QOR_BIG);
}

// The estimate is a lower bound of ||A^-1||_1, and a close one.
TEST_F(GaussTest, ConditionEstimatesBoundTheTrueValue) {
  for (int n = 2; n <= 30; ++n) {
    SCOPED_TRACE(n);
    const QorMatrix A = RandomMatrix(n, 500 + n);
    QorFactorizedGauss F(A);
    const QorMatrix X = F.Inverse();
    const double exact = NormInf(A) * NormInf(Transposed(X));
    const double estimate = F.ConditionNumber();
    EXPECT_LE(estimate, exact * (1.0 + 1e-10));
    EXPECT_GE(estimate, exact / n);
  }
  QorFactorizedGauss H(Hilbert(6));
  const double exact = NormInf(Hilbert(6)) * NormInf(Transposed(H.Inverse()));
  ExpectRelClose(H.ConditionNumber() / exact, 1.0, 0.5, "Hilbert 6");
}

TEST_F(GaussTest, ConditionNumberAfterAnInPlaceSolveUsesTheOriginalNorm) {
  const QorMatrix A = RandomMatrix(6, 7);
  QorFactorizedGauss kept(A), inPlace(A);
  QorVector b = RandomVector(6, 8);
  Solve(&inPlace, &b);
  EXPECT_EQ(inPlace.ConditionNumber(), kept.ConditionNumber());
}

// Zero pivots

TEST_F(GaussTest, ZeroPivotsAreRecordedAndSolvedWithZeros) {
  struct Case {
    const char *name;
    QorMatrix A;
    QorVector b;
    std::string output;  // of the factorization and the solve
    QorVector x;
    QorVectorInt dependent;
  };
  const std::vector<Case> cases = {
      {"zero 1 x 1", QorMatrix(1, 1, 0.0), QorVector(1, 2.0),
       "\nSingular matrix row 1 and incompatible system", QorVector(1, 0.0), QorVectorInt(1, 1)},
      {"zero 1 x 1, zero b", QorMatrix(1, 1, 0.0), QorVector(1, 0.0), "\nSingular matrix row 1",
       QorVector(1, 0.0), QorVectorInt(1, 1)},
      // A zero column: no elimination, no message from the factorization, still singular.
      {"zero column", QorMatrix(2, 2, 0, 1, 0, 2), QorVector(2, 1.0, 2.0),
       "\nSingular matrix row 1 and incompatible system", QorVector(2, 0.0, 1.0),
       QorVectorInt(1, 1)},
      {"rank one", QorMatrix(2, 2, 1, 2, 2, 4), QorVector(2, 1.0, 2.0),
       "\nSingular matrix row 2 and incompatible system", QorVector(2, 1.0, 0.0),
       QorVectorInt(1, 2)},
      // Rows exchanged (3, 2, 1), then the last pivot vanishes: original row 1 is dependent.
      {"rank two", QorMatrix(3, 3, 1, 2, 3, 2, 4, 6, 1, 0, 1), QorVector(3, 0.0, 0.0, 0.0),
       "\nSingular matrix row 3", QorVector(3, 0.0, 0.0, 0.0), QorVectorInt(1, 1)},
      // A subnormal row has an infinite scale factor, the scaled candidate is NaN and forces
      // an exchange onto a zero pivot.
      {"subnormal row", QorMatrix(2, 2, 0.0, 1.0, 0.0, 1e-320), QorVector(2, 0.0, 0.0),
       "\nSingular: row = 1\nSingular matrix row 1", QorVector(2, 0.0, 0.0), QorVectorInt(1, 2)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QorFactorizedGauss F(c.A);
    QorVectorInt dependent(3, 7, 7, 7);
    F.GetLinearlyDependentRows(&dependent);
    EXPECT_EQ(dependent, QorVectorInt(3, 7, 7, 7));
    QorVector x;
    Solve(F, c.b, &x);
    EXPECT_EQ(TakeOutput(), c.output);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(F.IsSingular(), 1);
    EXPECT_EQ(F.ConditionNumber(), QOR_BIG);
    F.GetLinearlyDependentRows(&dependent);
    EXPECT_EQ(dependent, c.dependent);
  }
  QorFactorizedGauss regular(2, 2, 1, 2, 3, 4);
  QorVectorInt dependent(1, 5);
  regular.IsSingular();
  regular.GetLinearlyDependentRows(&dependent);
  EXPECT_EQ(dependent.Size(), 0);
}

TEST_F(GaussTest, SingularLinesAreWrittenOnlyWhilePrintingIsEnabled) {
  qorPrintFlag = 'N';
  QorFactorizedGauss F(2, 2, 1, 2, 2, 4);
  QorVector b(2, 1.0, 2.0);
  Solve(F, &b);
  EXPECT_EQ(b, QorVector(2, 1.0, 0.0));
  EXPECT_EQ(Output(), "");
}

TEST_F(GaussTest, TransposedSolveOfASingularMatrix) {
  QorFactorizedGauss F(2, 2, 1, 2, 2, 4);
  QorVector b(2, 1.0, 2.0);
  TransposeSolve(F, &b);
  // U = [[1, 2], [0, 0]], L21 = 2: U^T gives (1, 0), L^T gives x1 = 1 - 2 * 0.
  EXPECT_EQ(TakeOutput(), "\nSingular matrix row 2");
  EXPECT_EQ(b, QorVector(2, 1.0, 0.0));
}

TEST_F(GaussTest, CroutRecordsZeroPivotsWithoutAMessage) {
  QorFactorizedCrout F(2, 2, 1, 2, 2, 4);
  EXPECT_EQ(F.IsSingular(), 1);
  EXPECT_EQ(Output(), "");
  QorVectorInt dependent;
  F.GetLinearlyDependentRows(&dependent);
  EXPECT_EQ(dependent, QorVectorInt(1, 2));
}

// Pivoting rules

TEST_F(GaussTest, ScaledPivotingExchangesOnlyForAClearWinner) {
  struct Case {
    const char *name;
    QorMatrix A;
    QorVectorInt permutation;
  };
  const std::vector<Case> cases = {
      // 0.9 times the candidate equals the current row: no exchange.
      {"at the threshold", QorMatrix(2, 2, 0.9, 1, 1, 1), QorVectorInt(2, 1, 2)},
      {"below the threshold", QorMatrix(2, 2, 0.89, 1, 1, 1), QorVectorInt(2, 2, 1)},
      {"equal scaled values", QorMatrix(2, 2, 1, 0, 1, 1), QorVectorInt(2, 1, 2)},
      // Candidates tie: the first one wins.
      {"tied candidates", QorMatrix(3, 3, 0, 1, 0, 1, 0, 0, 1, 0, 1), QorVectorInt(3, 2, 1, 3)},
      // Scaled by its row, the small-looking candidate wins.
      {"scaled candidate", QorMatrix(2, 2, 1, 100, 0.5, 0.1), QorVectorInt(2, 2, 1)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QorFactorizedGauss F(c.A);
    F.IsSingular();
    EXPECT_EQ(F.GetPermutation(), c.permutation);
  }
}

// Order of operations and threads

TEST_F(GaussTest, EliminationMatchesAPlainLoopInTheSameOrder) {
  std::vector<QorMatrix> matrices;
  for (int n : {1, 2, 5, 17, 64, 130}) {
    matrices.push_back(RandomMatrix(n, 600 + n));
    matrices.push_back(BadlyScaled(n, 700 + n));
    matrices.push_back(Banded(n, 800 + n));
  }
  matrices.push_back(QorMatrix(3, 3, 1, 2, 3, 2, 4, 6, 1, 0, 1));
  for (const QorMatrix &A : matrices) {
    SCOPED_TRACE(A.Rows());
    const QorVector b = RandomVector(A.Rows(), 900);
    QorFactorizedGauss F(A);
    QorVector x;
    Solve(F, b, &x);
    EXPECT_EQ(x, PlainGaussSolve(A, b));
  }
}

TEST_F(GaussTest, ParallelEliminationEqualsSerialBitwise) {
  const int savedThreads = omp_get_max_threads();
  // Steps with more than about 320 rows below the pivot run in parallel.
  for (const QorMatrix &A : {RandomMatrix(400, 11), Banded(300, 12), BadlyScaled(350, 13)}) {
    qorParallel = 0;
    QorFactorizedGauss serial(A);
    const QorMatrix inverse = serial.Inverse();
    const double determinant = serial.Determinant();
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(threads);
      qorParallel = 1;
      omp_set_num_threads(threads);
      QorFactorizedGauss parallel(A);
      EXPECT_EQ(parallel.Inverse(), inverse);
      EXPECT_EQ(parallel.Determinant(), determinant);
      EXPECT_EQ(parallel.GetPermutation(), serial.GetPermutation());
    }
  }
  omp_set_num_threads(savedThreads);
}

// About `share` of the elements set to zero, of either sign.
QorMatrix WithZeros(QorMatrix A, double share, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j)
      if (uniform(generator) < share) A[i][j] = std::copysign(0.0, A[i][j]);
  return A;
}

// Banded with zeros of both signs outside the band: a term wrongly taken outside a pivot row's
// span would show in the sign of a zero.
QorMatrix BandedWithSignedZeros(int n, unsigned seed) {
  QorMatrix A = Banded(n, seed);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (A[i][j] == 0.0 && (i * 7 + j * 3) % 5 < 2) A[i][j] = -0.0;
  return A;
}

// Dense but for a last column of signed zeros above its last element: every pivot row's span
// stops short of the last column, which only shows once the row is up to date.
QorMatrix ZeroLastColumn(int n, unsigned seed) {
  QorMatrix A = RandomMatrix(n, seed);
  for (int i = 1; i < n; ++i) A[i][n] = i % 3 ? -0.0 : 0.0;
  return A;
}

// The elimination works in panels of this many columns; the cases below aim at their edges.
constexpr int panel = 64;

// No exchanges (a heavy diagonal); the second panel's last column c = 2 panel is zero in the
// first panel's rows and in rows panel+13 .. panel+32, which are zero in columns up to panel+12
// as well. So the second panel's first twelve pivot rows are nonzero at column c and the next
// one is zero there: a step taken ahead of the update right of the panel must stop at that row
// and leave it to the ordinary steps.
QorMatrix ZeroInPanelsLastColumn(int n, unsigned seed) {
  QorMatrix A = RandomMatrix(n, seed);
  for (int i = 1; i <= n; ++i) A[i][i] = 300.0;
  for (int i = 1; i <= panel + 32; ++i)
    if (i <= panel || i > panel + 12) A[i][2 * panel] = 0.0;
  for (int i = panel + 13; i <= panel + 32; ++i)
    for (int j = 1; j <= panel + 12; ++j) A[i][j] = 0.0;
  return A;
}

// Zero columns (steps that eliminate nothing) and a repeated row (a zero pivot) inside panels.
QorMatrix ZeroColumnsAndRepeatedRow(int n, unsigned seed) {
  QorMatrix A = RandomMatrix(n, seed);
  for (int i = 1; i <= n; ++i) A[i][30] = A[i][n / 2] = 0.0;
  for (int j = 1; j <= n; ++j) A[n - 3][j] = A[10][j];
  return A;
}

// Row n - 10 is (5e-324, -0, ..., -0, 1): its first multiplier comes out 0 from a nonzero
// element (the pivot is 8), so the step-by-step loop subtracts 0 times the pivot row from it,
// which turns -0 into +0 where the pivot row is negative; no later step touches the row.
QorMatrix UnderflowingMultiplier(int n, unsigned seed) {
  QorMatrix A = RandomMatrix(n, seed);
  A[1][1] = 8.0;
  for (int j = 2; j < n; ++j) A[n - 10][j] = -0.0;
  A[n - 10][1] = 5e-324;
  A[n - 10][n] = 1.0;
  return A;
}

// Elements of magnitude 1 or 2 only: the scaled candidates of a step tie again and again, and
// the first of the largest must win wherever it stands in the column.
QorMatrix ManyTies(int n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> pick(0, 3);
  const double values[] = {-2.0, -1.0, 1.0, 2.0};
  QorMatrix A(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) A[i][j] = values[pick(generator)];
  return A;
}

// No exchanges but for NaNs (a heavy diagonal): an infinity and a NaN among step 3's candidates,
// which the search passes over, and a NaN as the first candidate of step panel + 2, which no
// later candidate can beat, so it becomes the pivot.
QorMatrix NaNCandidates(int n, unsigned seed) {
  QorMatrix A = RandomMatrix(n, seed);
  for (int i = 1; i <= n; ++i) A[i][i] = 300.0;
  A[n - 5][3] = std::numeric_limits<double>::infinity();
  A[n - 4][3] = std::nan("");
  A[panel + 3][panel + 2] = std::nan("");
  return A;
}

// Row x and row y bit for bit, but that any NaN matches any NaN: a product of two NaNs takes
// the payload of the one the processor sees first, and the machine code may order its
// operands either way.
bool SameBitsButNaNs(int n, const double *x, const double *y) {
  for (int j = 1; j <= n; ++j)
    if (!(std::isnan(x[j]) && std::isnan(y[j])) && std::memcmp(&x[j], &y[j], sizeof(double)))
      return false;
  return true;
}

// Every element, pivot, sign and the singular flag of the factor, bit for bit (NaNs as NaNs
// where `anyNaN`), from the library's elimination (panels, the block kernel, threads) and from
// the step-by-step loop.
void ExpectTheStepByStepFactor(const QorMatrix &A, const std::string &what, bool anyNaN = false) {
  const int n = A.Rows();
  const PlainFactor expected = PlainElimination(A);
  QorMatrix copy(A);
  std::vector<double *> rows(n + 1);
  for (int i = 1; i <= n; ++i) rows[i] = copy[i];
  std::vector<int> pivot(n + 1);
  int sign = 0;
  QorVectorInt permutation;
  const char singular = GaussFactorization(n, rows.data(), pivot.data(), &sign, &permutation);
  EXPECT_EQ(singular, expected.singular) << what;
  EXPECT_EQ(sign, expected.sign) << what;
  for (int k = 1; k <= n; ++k) {
    ASSERT_EQ(pivot[k], expected.pivot[k]) << what << " step " << k;
    if (anyNaN)
      ASSERT_TRUE(SameBitsButNaNs(n, rows[k], expected.a[k])) << what << " row " << k;
    else
      ASSERT_EQ(std::memcmp(rows[k] + 1, expected.a[k] + 1, n * sizeof(double)), 0)
          << what << " row " << k;
  }
}

// The factor is the step-by-step loop's to the last bit, the sign of every zero included, over
// sizes on both sides of the panels and the kernel's tiles, for every instruction
// set of the kernel, thread count and parallel setting: dense matrices (the kernel), zeros
// (skipped terms), bands (spans that stop short of the panel's right), zero columns and a zero
// pivot, and a multiplier that underflows to 0.
TEST_F(GaussTest, BlockedEliminationGivesTheStepByStepFactor) {
  std::vector<std::pair<std::string, QorMatrix>> matrices;
  for (int n : {1, 2, 7, 47, 48, 49, 50, 63, 64, 65, 97, 127, 128, 129, 145, 257}) {
    matrices.push_back({"random " + std::to_string(n), RandomMatrix(n, 40 + n)});
    matrices.push_back({"zeros " + std::to_string(n), WithZeros(RandomMatrix(n, 50 + n), 0.3, n)});
  }
  matrices.push_back({"badly scaled", BadlyScaled(200, 61)});
  matrices.push_back({"banded", BandedWithSignedZeros(200, 62)});
  matrices.push_back({"zero last column", ZeroLastColumn(150, 65)});
  matrices.push_back({"zero in a panel's last column", ZeroInPanelsLastColumn(257, 66)});
  matrices.push_back({"zero columns, repeated row", ZeroColumnsAndRepeatedRow(150, 63)});
  matrices.push_back({"underflowing multiplier", UnderflowingMultiplier(150, 64)});
  matrices.push_back({"many ties", ManyTies(230, 67)});
  OnEveryPathAndThreadCount(QorSweep::serialOnce, [&](const std::string &setting) {
    for (const auto &[name, A] : matrices) ExpectTheStepByStepFactor(A, name + setting);
    ExpectTheStepByStepFactor(NaNCandidates(150, 68), "NaN candidates" + setting, true);
  });
  TakeOutput();
}

// From qorTeamOperations elements on, the copy into the factorization and the norm are shared
// among the threads too: the solution, the condition number (which takes the norm) and the
// determinant stay those of the serial run, bit for bit.
TEST_F(GaussTest, LargeMatricesGiveTheSerialResultsWithThreads) {
  const int savedThreads = omp_get_max_threads();
  constexpr int n = 1420;
  static_assert(n * n >= qorTeamOperations, "the copy and the norm are shared");
  QorMatrix A = RandomMatrix(n, 71);
  for (int j = 1; j <= n; ++j) A[777][j] *= 3.0;
  const QorVector b = RandomVector(n, 72);
  qorParallel = 0;
  QorFactorizedGauss serial(A);
  QorVector expected;
  Solve(serial, b, &expected);
  const double condition = serial.ConditionNumber(), determinant = serial.Determinant();
  for (int threads : {2, 3, 8}) {
    SCOPED_TRACE(threads);
    qorParallel = 1;
    omp_set_num_threads(threads);
    QorFactorizedGauss parallel;
    parallel.SetQorMatrix(A);
    QorVector x;
    Solve(parallel, b, &x);
    EXPECT_EQ(
        std::memcmp(x.FirstElementAddress(), expected.FirstElementAddress(), n * sizeof(double)),
        0);
    EXPECT_EQ(parallel.ConditionNumber(), condition);
    EXPECT_EQ(parallel.Determinant(), determinant);
  }
  omp_set_num_threads(savedThreads);
}

TEST_F(GaussTest, GaussAndCroutAgree) {
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE(n);
    const QorMatrix A = RandomMatrix(n, 1000 + n);
    const QorVector b = RandomVector(n, 1100 + n);
    QorFactorizedGauss gauss(A);
    QorFactorizedCrout crout(A);
    QorVector xGauss, xCrout;
    Solve(gauss, b, &xGauss);
    Solve(crout, b, &xCrout);
    const double tolerance = 1e3 * n * eps * gauss.ConditionNumber() * NormInf(xGauss);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(xGauss[i], xCrout[i], tolerance);
    ExpectRelClose(crout.Determinant(), gauss.Determinant(), 1e-10, "determinant");
  }
}

// Refinement with a real factorization: the 1/(i+j-1) matrix of order 8 (condition about
// 3e10) and x = 1. A residual in working precision cannot promise more than a backward-stable
// solution with an error of about condition times eps.
TEST_F(GaussTest, RefinementKeepsABackwardStableSolution) {
  const QorMatrix H = Hilbert(8);
  QorVector b(8);
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) b[i] += H[i][j];
  QorFactorizedGauss F(H);
  QorVector refined;
  SolveWithRefinement(F, b, &refined);
  EXPECT_LE(ScaledResidual(H, refined, b), 30.0);
  for (int i = 1; i <= 8; ++i) EXPECT_NEAR(refined[i], 1.0, 1e-4);
  EXPECT_EQ(F.GetMatrixState(), QorFactorized::intact);
}

// Classes, errors and the solves by a matrix given directly

TEST_F(GaussTest, NonSquareMatricesAreRefusedBeforeAnyFactorization) {
  const QorMatrix A(2, 3, 1, 2, 3, 4, 5, 6);
  const std::string text =
      FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: SpecificInitialize");
  QorFactorizedGauss F(A);
  QorVector b(2, 1.0, 1.0);
  Solve(&F, &b);
  EXPECT_EQ(TakeOutput(), text);
  EXPECT_EQ(b, QorVector(2, 1.0, 1.0));
  // The matrix was not consumed.
  EXPECT_EQ(F.GetMatrixState(), QorFactorized::intact);
  EXPECT_EQ(F.GetRow(2), QorVector(3, 4.0, 5.0, 6.0));
  EXPECT_EQ(F.ConditionNumber(), 0.0);
  EXPECT_EQ(TakeOutput(), text);
  EXPECT_EQ(F.GetFactoredFlag(), 0);
}

TEST_F(GaussTest, CopiesAndAssignmentsBetweenFactorizationsAreRefused) {
  QorFactorizedGauss gauss(2, 2, 1, 2, 3, 4);
  QorFactorizedCrout crout(2, 2, 1, 2, 3, 4);
  const std::string number = std::to_string(gauss.GetObjectNumber());
  const std::string croutNumber = std::to_string(crout.GetObjectNumber());
  QorFactorizedGauss copy(gauss);
  EXPECT_EQ(TakeOutput(), FatalText("\nQorFactorized class\nUses copy-initializer constructor\n "
                                    "QorFactorized N. " +
                                    number));
  EXPECT_EQ(copy.Rows(), 0);
  QorFactorizedGauss target(QorMatrix(1, 1, 5.0));
  target = gauss;
  EXPECT_EQ(TakeOutput(), FatalText("\nQorFactorized class\nAn assignment is being used \n with "
                                    "QorFactorized N. " +
                                    number));
  target = crout;
  EXPECT_EQ(TakeOutput(), FatalText("\nQorFactorized class\nAn assignment is being used \n with "
                                    "QorFactorized N. " +
                                    croutNumber));
  EXPECT_EQ(target.GetValue(1, 1), 5.0);
  QorFactorizedCrout croutTarget;
  croutTarget = gauss;
  EXPECT_EQ(TakeOutput(), FatalText("\nQorFactorized class\nAn assignment is used \n con "
                                    "QorFactorized N. " +
                                    number));
  QorFactorizedCrout croutCopy(crout);
  EXPECT_EQ(TakeOutput(), FatalText("\nQorFactorized class\nUses copy-initializer constructor\n "
                                    "QorFactorized N. " +
                                    croutNumber));
}

TEST_F(GaussTest, AssignmentFromAMatrixStartsAgain) {
  QorFactorizedGauss F(2, 2, 1, 2, 3, 4);
  QorVector b(2, 1.0, 1.0);
  Solve(&F, &b);
  F = QorMatrix(3, 3, 2, 0, 0, 0, 4, 0, 0, 0, 8);
  EXPECT_EQ(F.GetFactoredFlag(), 0);
  QorVector c(3, 2.0, 2.0, 2.0);
  Solve(F, &c);
  EXPECT_EQ(c, QorVector(3, 1.0, 0.5, 0.25));
  QorFactorizedCrout C;
  C = QorMatrix(1, 1, 4.0);
  EXPECT_EQ(C.Determinant(), 4.0);
}

TEST_F(GaussTest, ShortElementListsAreRefused) {
  QorFactorizedGauss gauss(2, 2, 1, 2, 3);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorized class\n\nDimension check failure\n\nConstructor: "
                      "QorFactorizedGauss"));
  EXPECT_EQ(gauss.Rows(), 0);
  QorFactorizedCrout crout(1, 2, 1);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorized class\n\nDimension check failure\n\nConstructor: "
                      "QorFactorizedCrout"));
  EXPECT_EQ(crout.Rows(), 0);
}

TEST_F(GaussTest, VectorSolvesByAMatrixLeaveTheMatrixAlone) {
  const QorMatrix A(3, 3, 4, 3, 2, 1, 3, 1, 2, 1, 3);
  const QorMatrix copy(A);
  const QorVector b(3, 9.0, 5.0, 6.0);  // A (1, 1, 1)
  QorVector x;
  Solve(A, b, &x);
  for (int i = 1; i <= 3; ++i) ExpectRelClose(x[i], 1.0, 8 * eps, "Solve");
  QorVector bx(3, 7.0, 7.0, 6.0);  // A^T (1, 1, 1)
  TransposeSolve(A, &bx);
  for (int i = 1; i <= 3; ++i) ExpectRelClose(bx[i], 1.0, 8 * eps, "TransposeSolve");
  QorVector y(b);
  Solve(A, &y);
  EXPECT_EQ(y, x);
  TransposeSolve(A, QorVector(3, 7.0, 7.0, 6.0), &y);
  EXPECT_EQ(y, bx);
  EXPECT_EQ(A, copy);
  Solve(A, QorVector(2, 1.0, 1.0), &y);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: Solve"));
  EXPECT_EQ(y, bx);
}

// The anti-diagonal with a few couplings: Gauss elimination in the given order must exchange
// rows, while the sparse order puts every element on the diagonal first.
QorMatrix AntiDiagonal(int n) {
  QorMatrix A(n, n);
  for (int i = 1; i <= n; ++i) A[i][n + 1 - i] = 2.0 + i % 5;
  for (int i = 1; i + 3 <= n; i += 7) A[i][i + 3] = 0.5;
  return A;
}

TEST_F(GaussTest, SolveWithSparseOrderingReordersLargeSparseSystemsOnly) {
  for (int n : {99, 100, 150}) {
    const QorMatrix A = AntiDiagonal(n);
    const QorVector b = RandomVector(n, n);
    QorFactorizedGauss F(A);
    QorVector x = b;
    F.SolveWithSparseOrdering(&x);
    QorVector r;
    Product(A, x, &r);
    r -= b;
    EXPECT_LT(r.NormInfinity(), 16 * eps * b.NormInfinity()) << n;
    QorVectorInt identity(n);
    identity.FillWithIndices();
    // Reordered, the matrix needs no exchange; in the given order it does.
    EXPECT_EQ(F.GetPermutation() == identity, n >= 100) << n;
    // A later right-hand side reuses the order and the factor.
    QorVector y = 2.0 * b;
    F.SolveWithSparseOrdering(&y);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(y[i], 2.0 * x[i]) << n;
  }
  // Too dense to reorder: solved as it is.
  const QorMatrix D = RandomMatrix(100, 3);
  QorFactorizedGauss G(D);
  QorVector x = RandomVector(100, 4), b = x;
  G.SolveWithSparseOrdering(&x);
  QorVector r;
  Product(D, x, &r);
  r -= b;
  EXPECT_LT(r.NormInfinity(), 1e-10);
  QorVector wrong(99);
  G.SolveWithSparseOrdering(&wrong);
  EXPECT_EQ(TakeOutput(), FatalText("QorFactorized class\n\nDimension check failure\n"
                                    "\nFunction: SolveWithSparseOrdering"));
}

}  // namespace
