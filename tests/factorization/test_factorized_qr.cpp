// QR and LQ factorizations: the Householder kernels against their definitions and a plain
// column loop, the factors (P^T P = I, A = P [R; 0], A P = [L 0], N spanning the null space) over
// a table of shapes with dependent columns and equations, least squares against the normal
// equations in long double, minimum-norm solutions, residuals, condition estimates,
// determinants and the reported texts.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/dense_checks.h"
#include "support/paths_and_threads.h"
#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

using ::testing::HasSubstr;

constexpr double eps = std::numeric_limits<double>::epsilon();

class FactorizedQRTest : public QorTest {};

QorMatrix RandomRectangular(int rows, int columns, unsigned seed) {
  QorMatrix R = RandomMatrix(std::max(rows, columns), seed);
  return QorMatrix(rows, columns, R);
}

double MaxAbs(const QorVector &v) {
  double largest = 0.0;
  for (int i = 1; i <= v.Size(); ++i) largest = std::max(largest, std::fabs(v[i]));
  return largest;
}

// The least-squares solution from the normal equations A^T A x = A^T b, by Gauss-Jordan
// elimination with partial pivoting in long double.
QorVector NormalEquations(const QorMatrix &A, const QorVector &b) {
  const int n = A.Columns();
  std::vector<std::vector<long double>> M(n + 1, std::vector<long double>(n + 2, 0.0L));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      for (int k = 1; k <= A.Rows(); ++k) M[i][j] += static_cast<long double>(A[k][i]) * A[k][j];
    for (int k = 1; k <= A.Rows(); ++k) M[i][n + 1] += static_cast<long double>(A[k][i]) * b[k];
  }
  for (int k = 1; k <= n; ++k) {
    int best = k;
    for (int i = k + 1; i <= n; ++i)
      if (std::fabs(M[i][k]) > std::fabs(M[best][k])) best = i;
    std::swap(M[k], M[best]);
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      long double m = M[i][k] / M[k][k];
      for (int j = k; j <= n + 1; ++j) M[i][j] -= m * M[k][j];
    }
  }
  QorVector x(n);
  for (int i = 1; i <= n; ++i) x[i] = static_cast<double>(M[i][n + 1] / M[i][i]);
  return x;
}

// A with column (row) `copy` replaced by twice column (row) `of`.
QorMatrix WithDependentColumn(QorMatrix A, int copy, int of) {
  for (int i = 1; i <= A.Rows(); ++i) A[i][copy] = 2.0 * A[i][of];
  return A;
}

struct Shape {
  const char *name;
  QorMatrix A;
  int rank;
};

// Tall, square and single shapes, with dependent and zero columns before and after
// independent ones.
std::vector<Shape> QRShapes() {
  QorMatrix zeroColumn = RandomRectangular(6, 3, 5);
  for (int i = 1; i <= 6; ++i) zeroColumn[i][1] = 0.0;
  return {
      {"tall 6x3", RandomRectangular(6, 3, 1), 3},
      {"square 5x5", RandomRectangular(5, 5, 2), 5},
      {"1x1", QorMatrix(1, 1, -3.0), 1},
      {"column 7x1", RandomRectangular(7, 1, 3), 1},
      {"dependent column 2 of 4", WithDependentColumn(RandomRectangular(8, 4, 4), 2, 1), 3},
      {"dependent last column", WithDependentColumn(RandomRectangular(6, 3, 6), 3, 2), 2},
      {"zero first column", zeroColumn, 2},
      {"zero matrix", QorMatrix(4, 3), 0},
      {"square with a dependent column", WithDependentColumn(RandomRectangular(5, 5, 7), 3, 5), 4}};
}

std::vector<Shape> LQShapes() {
  std::vector<Shape> shapes;
  for (Shape &s : QRShapes()) {
    s.A = Transposed(s.A);
    shapes.push_back(s);
  }
  return shapes;
}

// The QR factorization and least-squares solution transcribed plainly, column after column: each
// reflection applied at once to every later column, each sum from 0 in increasing row, doubled,
// then the update; a dependent column takes no pivot row and no reflection.
struct PlainQR {
  explicit PlainQR(const QorMatrix &matrix, double precision = 1e-7)
      : rows(matrix.Rows()),
        columns(matrix.Columns()),
        a(rows + 1, std::vector<double>(columns + 1)),
        diagonal(columns + 1),
        norms(columns + 1) {
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= columns; ++j) a[i][j] = matrix[i][j];
    std::vector<double> w(rows + 1);
    for (int j = 1; j <= columns; ++j) {
      for (int i = 1; i <= rows; ++i) w[i] = a[i][j];
      norms[j] = SqrtSumSqr(rows, w.data() + 1);
    }
    int p = 1;
    for (int j = 1; j <= columns; ++j) {
      for (int i = p; i <= rows; ++i) w[i] = a[i][j];
      Householder(p, rows, w.data(), &diagonal[j]);
      if (precision * norms[j] >= std::fabs(diagonal[j]) || norms[j] == 0.0) {
        diagonal[j] = 0.0;
        singular = 1;
        continue;
      }
      for (int i = p; i <= rows; ++i) a[i][j] = w[i];
      for (int k = j + 1; k <= columns; ++k) Reflect(p, j, &a, k);
      ++p;
    }
  }

  // Column k of v = (I - 2 w w^T) v on rows p..rows, w being column j of the factor.
  void Reflect(int p, int j, std::vector<std::vector<double>> *v, int k) const {
    double s = 0.0;
    for (int i = p; i <= rows; ++i) s += a[i][j] * (*v)[i][k];
    s = 2.0 * s;
    for (int i = p; i <= rows; ++i) (*v)[i][k] -= s * a[i][j];
  }

  std::vector<double> Solution(const QorVector &b) const {
    std::vector<std::vector<double>> v(rows + 1, std::vector<double>(1));
    for (int i = 1; i <= rows; ++i) v[i][0] = b[i];
    int p = 0;
    for (int j = 1; j <= columns; ++j)
      if (diagonal[j] != 0.0) Reflect(++p, j, &v, 0);
    std::vector<double> x(columns + 1);
    for (int j = columns; j >= 1; --j) {
      if (diagonal[j] == 0.0) continue;
      double sum = 0.0;
      for (int k = j + 1; k <= columns; ++k) sum += a[p][k] * x[k];
      x[j] = (v[p][0] - sum) / diagonal[j];
      --p;
    }
    return x;
  }

  int rows, columns;
  std::vector<std::vector<double>> a;
  std::vector<double> diagonal, norms;
  char singular = 0;
};

// Columns scaled by 10^-100 .. 10^100 and rows by 10^-20 .. 10^20.
QorMatrix BadlyScaled(QorMatrix A) {
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j)
      A[i][j] *= std::pow(10.0, -100.0 + 200.0 * (j - 1) / std::max(A.Columns() - 1, 1)) *
                 std::pow(10.0, -20.0 + 40.0 * (i - 1) / std::max(A.Rows() - 1, 1));
  return A;
}

// About a third of the elements zeros of both signs, and column `zero` all zero.
QorMatrix WithZeros(QorMatrix A, int zero, unsigned seed) {
  std::mt19937 generator(seed);
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j)
      if (j == zero || generator() % 3 == 0) A[i][j] = generator() % 2 ? 0.0 : -0.0;
  return A;
}

// The factorization by panels of reflections applied together, with threads, and the solve:
// the plain loops' factor, diagonal, column norms and solution to the last bit, over shapes on
// both sides of the panels, with dependent and zero columns in later panels, zeros and badly
// scaled data, for every instruction set, thread count and parallel setting.
TEST_F(FactorizedQRTest, LargeQRGivesThePlainLoopsBits) {
  const std::vector<std::pair<std::string, QorMatrix>> matrices = {
      {"31x31", RandomRectangular(31, 31, 31)},
      {"100x33", RandomRectangular(100, 33, 32)},
      {"65x64", RandomRectangular(65, 64, 33)},
      {"300x70", RandomRectangular(300, 70, 34)},
      {"1000x160 (threads)", RandomRectangular(1000, 160, 39)},
      {"dependent",
       WithDependentColumn(WithDependentColumn(RandomRectangular(150, 97, 35), 40, 5), 97, 66)},
      {"zeros", WithZeros(RandomRectangular(120, 45, 36), 37, 37)},
      {"badly scaled", BadlyScaled(RandomRectangular(200, 50, 38))}};
  OnEveryPathAndThreadCount(QorSweep::serialOnce, [&](const std::string &setting) {
    for (const auto &[name, A] : matrices) {
      SCOPED_TRACE(name + setting);
      const PlainQR expected(A);
      const int m = A.Rows(), n = A.Columns();
      QorMatrix copy(A);
      std::vector<double *> rows(m + 1);
      for (int i = 1; i <= m; ++i) rows[i] = copy[i];
      std::vector<double> diagonal(n + 1), norms(n + 1);
      const char singular = QRFactorization(m, n, rows.data(), diagonal.data(), 1e-7, norms.data());
      EXPECT_EQ(singular, expected.singular);
      for (int j = 1; j <= n; ++j) {
        ASSERT_TRUE(SameBits(diagonal[j], expected.diagonal[j])) << "diagonal " << j;
        ASSERT_TRUE(SameBits(norms[j], expected.norms[j])) << "norm " << j;
        for (int i = 1; i <= m; ++i)
          ASSERT_TRUE(SameBits(copy[i][j], expected.a[i][j])) << i << " " << j;
      }
      const QorVector b = RandomVector(m, n);
      const std::vector<double> plainX = expected.Solution(b);
      QorMatrix handed(A);
      QorFactorizedQR F;
      ReplaceQorMatrixWithQorFactorized(&handed, &F);
      QorVector x(b);
      Solve(&F, &x);
      ASSERT_EQ(x.Size(), n);
      for (int j = 1; j <= n; ++j) ASSERT_TRUE(SameBits(x[j], plainX[j])) << "x " << j;
    }
  });
  TakeOutput();
}

TEST_F(FactorizedQRTest, HouseholderGivesAUnitVectorThatMapsVOntoTheFirstAxis) {
  const std::vector<std::vector<double>> cases = {
      {3.0, 4.0}, {-3.0, 4.0, 12.0}, {0.0, 0.0, 2.0}, {5.0}, {-5.0}, {0.0, 0.0}, {1e-300, 1e-300}};
  for (const auto &values : cases) {
    const int n = static_cast<int>(values.size());
    std::vector<double> v(n + 1), w(n + 1);
    std::copy(values.begin(), values.end(), v.begin() + 1);
    w = v;
    double d = 99.0;
    Householder(1, n, w.data(), &d);
    long double norm2 = 0.0L, dot = 0.0L;
    for (int i = 1; i <= n; ++i) {
      norm2 += static_cast<long double>(w[i]) * w[i];
      dot += static_cast<long double>(w[i]) * v[i];
    }
    if (std::all_of(values.begin(), values.end(), [](double x) { return x == 0.0; })) {
      EXPECT_EQ(d, 0.0);
      continue;
    }
    EXPECT_NEAR(static_cast<double>(norm2), 1.0, 4 * eps);
    EXPECT_GT(w[1], 0.0);
    // (I - 2 w w^T) v = d e_1.
    for (int i = 1; i <= n; ++i) {
      double image = v[i] - 2.0 * static_cast<double>(dot) * w[i];
      EXPECT_NEAR(image, i == 1 ? d : 0.0, 8 * eps * std::fabs(d)) << i;
    }
  }
  Householder(3, 2, nullptr, nullptr);
  EXPECT_EQ(TakeOutput(), FatalText("\nDimension check failure\n Householder"));
}

// The kernels against the loops as stated: for each column (row), the doubled sum in
// increasing index, then the update. Bitwise.
TEST_F(FactorizedQRTest, ApplyHouseholderKernelsEqualThePlainLoopsBitForBit) {
  QorMatrix A = RandomRectangular(9, 7, 11), B = A, C = A;
  QorVector w = RandomVector(9, 12);
  std::vector<double *> a(10), c(10);
  for (int i = 1; i <= 9; ++i) {
    a[i] = A[i];
    c[i] = C[i];
  }
  ApplyHouseholderToColumns(3, 8, 2, 6, a.data(), w.Elements());
  for (int j = 2; j <= 6; ++j) {
    double s = 0.0;
    for (int i = 3; i <= 8; ++i) s += w[i] * B[i][j];
    s = 2.0 * s;
    for (int i = 3; i <= 8; ++i) B[i][j] -= s * w[i];
  }
  EXPECT_EQ(Values(A), Values(B));
  QorMatrix D = C;
  QorVector v = RandomVector(7, 13);
  ApplyHouseholderToRows(2, 9, 2, 7, c.data(), v.Elements());
  for (int i = 2; i <= 9; ++i) {
    double s = 0.0;
    for (int j = 2; j <= 7; ++j) s += D[i][j] * v[j];
    s = 2.0 * s;
    for (int j = 2; j <= 7; ++j) D[i][j] -= s * v[j];
  }
  EXPECT_EQ(Values(C), Values(D));
}

TEST_F(FactorizedQRTest, QRFactorsAreOrthogonalAndReconstructTheMatrix) {
  for (const Shape &s : QRShapes()) {
    SCOPED_TRACE(s.name);
    const int m = s.A.Rows(), n = s.A.Columns();
    QorFactorizedQR F(s.A);
    QorMatrix P, Q;
    QorMatrixRight R;
    F.GetQorMatrixP(&P);
    F.GetQorMatrixQ(&Q);
    F.GetQorMatrixR(&R);
    EXPECT_EQ(F.GetRank(), s.rank);
    EXPECT_LT(MaxDifference(Times(Transposed(P), P), Identity(m)), 8 * m * eps);
    EXPECT_LT(MaxDifference(QorMatrix(m, n, P), Q), 0.0 + 1e-300);
    // A = Q R, also with dependent columns (their part below precision is dropped).
    EXPECT_LT(MaxDifference(Times(Q, QorMatrix(R)), s.A), 16 * m * eps);
    QorVectorInt dependent = F.GetLinearlyDependentColumns();
    EXPECT_EQ(dependent.Size(), n - s.rank);
  }
}

// Least squares: the residual is orthogonal to the columns, the solution equals that of the
// normal equations where they are well conditioned, Residuals gives b - A x.
TEST_F(FactorizedQRTest, QRSolveIsTheLeastSquaresSolution) {
  for (const Shape &s : QRShapes()) {
    SCOPED_TRACE(s.name);
    const int m = s.A.Rows(), n = s.A.Columns();
    QorVector b = RandomVector(m, 21), x;
    QorFactorizedQR F(s.A);
    Solve(F, b, &x);
    ASSERT_EQ(x.Size(), n);
    QorVector r = b - Times(s.A, x);
    QorVector gradient = Times(Transposed(s.A), r);
    EXPECT_LT(MaxAbs(gradient), 64 * m * eps);
    for (int j : Values(F.GetLinearlyDependentColumns())) EXPECT_EQ(x[j], 0.0);
    if (s.rank == n) {
      QorVector reference = NormalEquations(s.A, b);
      for (int j = 1; j <= n; ++j) EXPECT_NEAR(x[j], reference[j], 1e-12);
    }
    QorVector residuals;
    F.Residuals(&residuals);
    if (m > n) {
      for (int i = 1; i <= m; ++i) EXPECT_NEAR(residuals[i], r[i], 32 * m * eps);
    } else {
      EXPECT_EQ(MaxAbs(residuals), 0.0);
    }
  }
}

// The fault of the plain elimination with a dependent column before independent ones: the
// pivot row of the dependent column must not drop out of the later columns' problem.
TEST_F(FactorizedQRTest, DependentColumnBeforeIndependentOnesKeepsTheLeastSquaresSolution) {
  QorFactorizedQR F(4, 3, 1, 2, 0, 2, 4, 1, 0, 0, 3, 1, 2, 1);
  QorVector b(4, 1.0, 0.0, 2.0, 5.0), x;
  Solve(F, b, &x);
  EXPECT_EQ(x[2], 0.0);
  // The reduced problem [a1 a3] solved from its normal equations.
  QorMatrix reduced(4, 2, 1, 0, 2, 1, 0, 3, 1, 1);
  QorVector reference = NormalEquations(reduced, b);
  EXPECT_NEAR(x[1], reference[1], 1e-14);
  EXPECT_NEAR(x[3], reference[2], 1e-14);
  EXPECT_NEAR(x[1], 11.0 / 19.0, 1e-14);
  EXPECT_NEAR(x[3], 16.0 / 19.0, 1e-14);
  QorVector r;
  F.Residuals(&r);
  EXPECT_NEAR(std::sqrt(Dot(r, r)), 4.1549, 1e-4);
}

// A^T x = b has its minimum-norm solution: x lies in the range of A.
TEST_F(FactorizedQRTest, QRTransposeSolveIsTheMinimumNormSolution) {
  for (const Shape &s : QRShapes()) {
    SCOPED_TRACE(s.name);
    if (s.rank == 0) continue;
    const int m = s.A.Rows(), n = s.A.Columns();
    // A consistent right-hand side: b = A^T y.
    QorVector b = Times(Transposed(s.A), RandomVector(m, 31)), x;
    QorFactorizedQR F(s.A);
    TransposeSolve(F, b, &x);
    ASSERT_EQ(x.Size(), m);
    QorVector image = Times(Transposed(s.A), x);
    for (int j = 1; j <= n; ++j) EXPECT_NEAR(image[j], b[j], 64 * m * eps);
    // x = Q Q^T x: nothing outside the range of A.
    QorMatrix Q;
    F.GetQorMatrixQ(&Q);
    QorVector projection = Times(Q, Times(Transposed(Q), x));
    for (int i = 1; i <= m; ++i) EXPECT_NEAR(projection[i], x[i], 64 * m * eps);
  }
}

TEST_F(FactorizedQRTest, MatrixFormsSolveEveryColumnAsTheVectorForm) {
  QorMatrix A = WithDependentColumn(RandomRectangular(6, 4, 41), 2, 4);
  QorMatrix B = RandomRectangular(6, 3, 42), BT = RandomRectangular(4, 3, 43);
  QorFactorizedQR F(A);
  QorMatrix X, XT, Y(B);
  Solve(F, B, &X);
  Solve(F, &Y);
  TransposeSolve(F, BT, &XT);
  ASSERT_EQ(X.Rows(), 4);
  ASSERT_EQ(XT.Rows(), 6);
  EXPECT_EQ(Values(X), Values(Y));
  for (int j = 1; j <= 3; ++j) {
    QorVector x, xt;
    Solve(F, B.GetColumn(j), &x);
    TransposeSolve(F, BT.GetColumn(j), &xt);
    EXPECT_EQ(Values(X.GetColumn(j)), Values(x));
    EXPECT_EQ(Values(XT.GetColumn(j)), Values(xt));
  }
  QorFactorizedLQ G(Transposed(A));
  QorMatrix Z;
  Solve(G, BT, &Z);
  for (int j = 1; j <= 3; ++j) {
    QorVector z;
    Solve(G, BT.GetColumn(j), &z);
    EXPECT_EQ(Values(Z.GetColumn(j)), Values(z));
  }
}

TEST_F(FactorizedQRTest, LQFactorsSpanTheRowsAndTheNullSpace) {
  for (const Shape &s : LQShapes()) {
    SCOPED_TRACE(s.name);
    const int m = s.A.Rows(), n = s.A.Columns();
    QorFactorizedLQ F(s.A);
    QorMatrix P, Q, N;
    QorMatrixLeft L;
    F.GetQorMatrixP(&P);
    F.GetQorMatrixQ(&Q);
    F.GetQorMatrixN(&N);
    F.GetQorMatrixL(&L);
    EXPECT_EQ(F.GetRank(), s.rank);
    EXPECT_EQ(F.GetLinearlyDependentEquations().Size(), m - s.rank);
    EXPECT_LT(MaxDifference(Times(Transposed(P), P), Identity(n)), 8 * n * eps);
    // A P = [L 0] and A = L Q.
    QorMatrix AP = Times(s.A, P), LFull(L);
    QorMatrix expected(m, n);
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= m; ++j) expected[i][j] = LFull[i][j];
    const double tolerance =
        16 * n * eps * std::max(1.0, MaxAbs(QorVector(m * n, s.A.FirstElementAddress())));
    if (s.rank == m) {
      EXPECT_LT(MaxDifference(AP, expected), tolerance);
      EXPECT_LT(MaxDifference(Times(QorMatrix(L), Q), s.A), tolerance);
    }
    EXPECT_LT(MaxDifference(Times(Q, Transposed(Q)), Identity(m)), 8 * n * eps);
    // N: orthonormal columns, A N = 0, and N = the columns of P after the rank.
    ASSERT_EQ(N.Columns(), n - s.rank);
    if (N.Columns() == 0) continue;
    EXPECT_LT(MaxDifference(Times(Transposed(N), N), Identity(n - s.rank)), 8 * n * eps);
    EXPECT_LT(MaxDifference(Times(s.A, N), QorMatrix(m, n - s.rank)), tolerance);
    // N^T v and N v against the explicit N.
    QorVector v = RandomVector(n, 51), u = RandomVector(n - s.rank, 52), y, z;
    F.NTProduct(v, &y);
    F.NProduct(u, &z);
    QorVector yExpected = Times(Transposed(N), v), zExpected = Times(N, u);
    for (int k = 1; k <= n - s.rank; ++k) EXPECT_NEAR(y[k], yExpected[k], 8 * n * eps);
    for (int k = 1; k <= n; ++k) EXPECT_NEAR(z[k], zExpected[k], 8 * n * eps);
    QorVector w(v);
    F.NTProduct(&w);
    EXPECT_EQ(Values(w), Values(y));
  }
}

// The minimum-norm solution satisfies the independent equations and is orthogonal to the null
// space; the transposed solve is least squares of A^T x = b.
TEST_F(FactorizedQRTest, LQSolveIsTheMinimumNormSolution) {
  for (const Shape &s : LQShapes()) {
    SCOPED_TRACE(s.name);
    if (s.rank == 0) continue;
    const int m = s.A.Rows(), n = s.A.Columns();
    QorVector b = Times(s.A, RandomVector(n, 61)), x;
    QorFactorizedLQ F(s.A);
    Solve(F, b, &x);
    ASSERT_EQ(x.Size(), n);
    QorVector image = Times(s.A, x);
    for (int i = 1; i <= m; ++i) EXPECT_NEAR(image[i], b[i], 64 * n * eps);
    QorMatrix N;
    F.GetQorMatrixN(&N);
    if (N.Columns() > 0) {
      EXPECT_LT(MaxAbs(Times(Transposed(N), x)), 64 * n * eps);
    }
    QorVector c = RandomVector(n, 62), y;
    TransposeSolve(F, c, &y);
    ASSERT_EQ(y.Size(), m);
    QorVector gradient = Times(s.A, c - Times(Transposed(s.A), y));
    EXPECT_LT(MaxAbs(gradient), 64 * n * eps);
    for (int i : Values(F.GetLinearlyDependentEquations())) EXPECT_EQ(y[i], 0.0);
  }
}

TEST_F(FactorizedQRTest, DependentColumnIsReportedAndItsVariableIsZero) {
  QorFactorizedQR F(3, 2, 1, 2, 2, 4, 3, 6.0000000001);
  QorVector b(3, 1.0, 2.0, 3.0);
  Solve(F, &b);
  EXPECT_EQ(
      TakeOutput(),
      "\nSingular matrix in QRDec for column 2\nSingular matrix in QRSolution! for variable 2");
  EXPECT_EQ(F.GetRank(), 1);
  EXPECT_EQ(Values(F.GetLinearlyDependentColumns()), std::vector<int>{2});
  EXPECT_NEAR(b[1], 1.0, 1e-9);
  EXPECT_EQ(b[2], 0.0);
  F.PrintLinearlyDependentColumns();
  EXPECT_EQ(TakeOutput(), "\nColumns linearly dependent\ni = 2");
  EXPECT_EQ(ConditionNumber(F), QOR_BIG);
  QorFactorizedQR G(2, 2, 1, 2, 2, 4);
  EXPECT_EQ(G.ConditionNumber(), 1.7976931348623153e308);
}

TEST_F(FactorizedQRTest, EqualRowsMakeTheSecondEquationDependent) {
  QorFactorizedLQ F(2, 3, 1, 2, 2, 1, 2, 2);
  QorVector b(2, 9.0, 7.0), x;
  Solve(F, b, &x);
  EXPECT_EQ(TakeOutput(), "\nSingular matrix in LQFactorization for row 2");
  EXPECT_EQ(Values(F.GetLinearlyDependentEquations()), std::vector<int>{2});
  QorMatrix N;
  F.GetQorMatrixN(&N);
  EXPECT_EQ(N.Columns(), 2);
  // The minimum-norm solution of x1 + 2 x2 + 2 x3 = 9 is (1, 2, 2).
  EXPECT_NEAR(x[1], 1.0, 1e-15);
  EXPECT_NEAR(x[2], 2.0, 1e-15);
  EXPECT_NEAR(x[3], 2.0, 1e-15);
  QorVector d;
  F.GetDiagonal(&d);
  EXPECT_EQ(d[2], 0.0);
  EXPECT_NEAR(std::fabs(d[1]), 3.0, 1e-15);
  F.PrintLinearlyDependentEquations();
  EXPECT_EQ(TakeOutput(), "\nEquations linearly dependent\ni = 2");
}

TEST_F(FactorizedQRTest, ZeroColumnsAreDependentWhateverThePrecision) {
  QorFactorizedQR F(3, 2, 0, 1, 0, 2, 0, 3);
  F.SetPrecision(0.0);
  EXPECT_EQ(F.GetRank(), 0);
  EXPECT_EQ(F.IsSingular(), 1);
  EXPECT_EQ(F.GetRank(), 1);
  QorFactorizedQR Z(2, 2, 0, 0, 0, 0);
  QorVector b(2, 1.0, 1.0);
  Solve(Z, &b);
  EXPECT_EQ(Values(b), (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(Z.Determinant(), 0.0);
}

// The default precision of this program is 1e-7: a column that departs from the span of the
// others by 5e-7 of its norm is independent, by 5e-8 dependent.
TEST_F(FactorizedQRTest, PrecisionDecidesDependenceUntilTheFactorization) {
  QorFactorizedQR F(2, 2, 1, 1, 0, 5e-7), G(2, 2, 1, 1, 0, 5e-8);
  EXPECT_EQ(F.GetRank(), 0);
  EXPECT_EQ(F.IsSingular(), 0);
  EXPECT_EQ(G.IsSingular(), 1);
  F.SetPrecision(1e-6);
  EXPECT_THAT(TakeOutput(), HasSubstr("SetPrecision does not affect the solution"));
  EXPECT_EQ(F.IsSingular(), 0);
  F = QorMatrix(2, 2, 1, 1, 0, 5e-7);
  F.SetPrecision(1e-6);
  EXPECT_EQ(TakeOutput(), "");
  EXPECT_EQ(F.IsSingular(), 1);
}

TEST_F(FactorizedQRTest, DeterminantsEqualThoseOfGauss) {
  QorFactorizedQR one(1, 1, 2.5);
  EXPECT_EQ(one.Determinant(), 2.5);
  for (int n = 1; n <= 6; ++n) {
    QorMatrix A = RandomMatrix(n, 70 + n);
    QorFactorizedQR F(A);
    QorFactorizedLQ G(A);
    QorFactorizedGauss H(A);
    const double det = H.Determinant();
    EXPECT_NEAR(F.Determinant(), det, 64 * eps * std::fabs(det)) << n;
    EXPECT_NEAR(G.Determinant(), det, 64 * eps * std::fabs(det)) << n;
  }
}

// The estimate never exceeds the 1-norm condition of R (of L^T) and lies within a factor n of
// it; R's inverse comes from the triangular inverse.
TEST_F(FactorizedQRTest, ConditionEstimatesBoundTheConditionOfTheTriangle) {
  for (int n = 2; n <= 8; ++n) {
    QorMatrix A = RandomMatrix(n, 80 + n);
    for (int i = 1; i <= n; ++i) A[i][1] *= 1e3;
    QorFactorizedQR F(A);
    QorFactorizedLQ G(Transposed(A));
    QorMatrixRight R, Ri;
    F.GetQorMatrixR(&R);
    Ri = R;
    ASSERT_EQ(Inverse(&Ri), 1);
    const double exact = R.Norm1() * Ri.Norm1();
    const double estimate = F.ConditionNumber();
    EXPECT_LE(estimate, exact * (1 + 1e-12)) << n;
    EXPECT_GE(estimate, exact / n) << n;
    // The LQ of A^T has L = R^T up to rounding.
    EXPECT_NEAR(G.ConditionNumber(), estimate, 1e-8 * estimate) << n;
  }
  QorFactorizedQR tall(RandomRectangular(4, 2, 90));
  EXPECT_EQ(tall.ConditionNumber(), 0.0);
  EXPECT_THAT(TakeOutput(), HasSubstr("\nDimension check failure\n\nFunction: ConditionNumber"));
}

// Residuals come only from a Solve of a tall system's present factor; a square object says they
// are not significant once factored, whichever solve (if any) came before. Every case gives
// zeros of the row count.
TEST_F(FactorizedQRTest, ResidualsNeedASolveOfATallSystemsPresentFactor) {
  const std::string mustSolve =
      "QorFactorized class\n\nFunction: Residuals\nMust have solved a system in order to have "
      "residuals!";
  const std::string notSignificant =
      "\nWith numRows == numColumns The residuals are not significant";
  enum Before { nothing, factoring, solving, transposeSolving, solvingThenChanging };
  struct Case {
    int rows, columns;
    Before before;
    std::string text;
  };
  const Case cases[] = {
      {5, 2, nothing, mustSolve},
      {5, 2, factoring, mustSolve},
      {5, 2, transposeSolving, mustSolve},
      {5, 2, solvingThenChanging, mustSolve},
      {3, 3, nothing, mustSolve},
      {3, 3, factoring, notSignificant},
      {3, 3, solving, notSignificant},
      {3, 3, transposeSolving, notSignificant},
      {3, 3, solvingThenChanging, mustSolve},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns << ", case " << c.before);
    QorFactorizedQR F(RandomRectangular(c.rows, c.columns, 91));
    QorVector b(c.rows), bT(c.columns), x, d;
    for (int i = 1; i <= c.rows; ++i) b[i] = i;
    for (int j = 1; j <= c.columns; ++j) bT[j] = j;
    if (c.before == factoring) F.GetDiagonal(&d);
    if (c.before == solving || c.before == solvingThenChanging) Solve(F, b, &x);
    if (c.before == transposeSolving) TransposeSolve(F, bT, &x);
    if (c.before == solvingThenChanging) F.SetValue(1, 1, 2.0);
    ASSERT_EQ(TakeOutput(), "");
    QorVector r(1);
    r[1] = 7.0;
    F.Residuals(&r);
    EXPECT_EQ(TakeOutput(), c.text);
    ASSERT_EQ(r.Size(), c.rows);
    EXPECT_EQ(MaxAbs(r), 0.0);
  }
}

TEST_F(FactorizedQRTest, ShapesAndSizesAreChecked) {
  QorFactorizedQR wide(RandomRectangular(2, 3, 93));
  QorVector b(2, 1.0, 1.0);
  Solve(wide, &b);
  EXPECT_EQ(
      TakeOutput(),
      FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: Factorization QR"));
  EXPECT_EQ(b.Size(), 2);
  QorMatrix P;
  wide.GetQorMatrixP(&P);
  EXPECT_EQ(
      TakeOutput(),
      FatalText("QorFactorized class\n\nDimension check failure\n\nFunction:  GetQorMatrixP"));
  QorFactorizedLQ tall(RandomRectangular(3, 2, 94));
  QorVector c(3, 1.0, 1.0, 1.0);
  Solve(tall, &c);
  EXPECT_EQ(
      TakeOutput(),
      FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: Factorization LQ"));
  QorVector v(2, 1.0, 1.0);
  tall.NTProduct(&v);
  EXPECT_EQ(TakeOutput(), FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: "
                                    "numRows > numColumns in NTProduct"));
  QorFactorizedLQ F(RandomRectangular(2, 4, 95));
  QorVector u(3, 1.0, 1.0, 1.0);
  F.NTProduct(&u);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorized class\n\nDimension check failure\n\nFunction:  NTProduct"));
  F.NProduct(&u);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorized class\n\nDimension check failure\n\nFunction:  NProduct"));
  QorFactorizedLQ G;
  G = F;
  EXPECT_THAT(TakeOutput(), HasSubstr("\nAn assignment is being used \n with QorFactorized N. "));
}

TEST_F(FactorizedQRTest, InPlaceSolvesKeepTheFactorForFurtherSolves) {
  QorMatrix A = RandomRectangular(7, 3, 96);
  QorVector b = RandomVector(7, 97), x1, x2;
  QorFactorizedQR kept(A), consumed;
  QorMatrix copy(A);
  ReplaceQorMatrixWithQorFactorized(&copy, &consumed);
  EXPECT_EQ(copy.Rows(), 0);
  Solve(kept, b, &x1);
  Solve(&consumed, b, &x2);
  EXPECT_EQ(Values(x1), Values(x2));
  Solve(&consumed, b, &x2);
  EXPECT_EQ(Values(x1), Values(x2));
  consumed.GetValue(1, 1);
  EXPECT_THAT(TakeOutput(), HasSubstr("QorMatrix Destroyed"));
}

}  // namespace

// The diagonal of L has one value per equation, 0 for an equation that depends on earlier ones.
TEST_F(FactorizedQRTest, LQDiagonalMarksDependentEquations) {
  QorFactorizedLQ F(3, 3, 1.0, 2.0, 0.0, 2.0, 4.0, 0.0, 0.0, 1.0, 3.0);
  QorVector d;
  F.GetDiagonal(&d);
  ASSERT_EQ(d.Size(), 3);
  EXPECT_NE(d[1], 0.0);
  EXPECT_EQ(d[2], 0.0);
  EXPECT_NE(d[3], 0.0);
}
