// Singular value decomposition: singular values against the eigenvalues of A^T A in long double,
// A = U S V^T and the orthogonality of U and V over shapes of both bidiagonalization paths and
// rank-deficient matrices, pseudo-inverses against the Penrose conditions and the minimum-norm
// least-squares solution, rank-limited solves, and the reports.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/jacobi_eigenvalues.h"
#include "support/dense_checks.h"
#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

using ::testing::HasSubstr;

// Machine epsilon of double (2^-52); each tolerance below is a multiple of it, scaled by the row
// count and the largest element.
constexpr double eps = std::numeric_limits<double>::epsilon();

class FactorizedSVDTest : public QorTest {};

// U diag(s) V^T.
QorMatrix Rebuilt(const QorVector &s, const QorMatrix &V, const QorMatrix &U) {
  // Scales column j of U by s[j], which is U diag(s) without forming the diagonal; s is indexed
  // from 1 and needs one entry per column of U.
  QorMatrix US(U);
  for (int i = 1; i <= US.Rows(); ++i)
    for (int j = 1; j <= US.Columns(); ++j) US[i][j] *= s[j];
  return Times(US, Transposed(V));
}

// A named test matrix; the name goes to SCOPED_TRACE, so a failure shows which shape it came from.
struct Shape {
  const char *name;
  QorMatrix A;
};

std::vector<Shape> Shapes() {
  QorMatrix duplicate = RandomRectangularMatrix(7, 4, 3);
  // Column 3 copies column 1, so the 7x4 matrix has rank 3 and one zero singular value.
  duplicate.SetColumn(3, duplicate.GetColumn(1));
  QorMatrix zeroColumn = RandomRectangularMatrix(5, 3, 4);
  zeroColumn.SetColumn(2, 0.0);
  QorMatrix rankOne(6, 4);
  // Element i*(j+0.5) is the outer product of (1..6) and (1.5..4.5), so every column is a multiple
  // of one vector: rank 1.
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 4; ++j) rankOne[i][j] = i * (j + 0.5);
  QorMatrix hilbert(6, 6);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) hilbert[i][j] = 1.0 / (i + j - 1);
  // A bidiagonal with a zero diagonal element: the iteration must cancel its superdiagonal.
  QorMatrix cancel(4, 4, 3., 1., 0., 0., 0., 0., 1.5, 0., 0., 0., 2., 0.7, 0., 0., 0., 1.);
  // The order of this list is the order of the expected ranks in RanksOfTheShapes, so adding or
  // moving a shape means changing that list too.
  return {{"3x2 direct", RandomRectangularMatrix(3, 2, 1)},
          {"4x2 after QR", RandomRectangularMatrix(4, 2, 2)},
          {"square 9", RandomMatrix(9, 5)},
          {"tall 30x7", RandomRectangularMatrix(30, 7, 6)},
          {"duplicate column", duplicate},
          {"zero column", zeroColumn},
          {"rank one", rankOne},
          {"zero matrix", QorMatrix(4, 3)},
          {"hilbert", hilbert},
          {"cancellation", cancel},
          {"negative diagonal", QorMatrix(3, 3, 2., 0., 0., 0., -5., 0., 0., 0., 1.)}};
}

TEST_F(FactorizedSVDTest, DecompositionAndValuesOverShapes) {
  for (const Shape &shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    const QorMatrix &A = shape.A;
    const int n = A.Columns();
    QorFactorizedSVD F(A);
    QorVector s;
    QorMatrix V, U;
    F.GetSVD(&s, &V, &U);
    // One singular value per column, and U^T U is compared with the n x n identity, so U is m x n.
    ASSERT_EQ(s.Size(), n);
    const double scale = std::max(MaxAbs(A), 1.0);
    // The scale is floored at 1, so the zero matrix still gets 8*m*eps; for the tall 30x7 shape
    // with elements within 1 this is 8*30*2.2e-16, about 5.3e-14.
    const double tolerance = 8.0 * A.Rows() * eps * scale;
    EXPECT_LE(MaxDifference(Rebuilt(s, V, U), A), tolerance);
    EXPECT_LE(MaxDifference(Times(Transposed(V), V), Identity(n)), 8.0 * n * eps);
    EXPECT_LE(MaxDifference(Times(Transposed(U), U), Identity(n)), 8.0 * A.Rows() * eps);
    // s is 1-based, so Elements()+1 up to +n is s[1..n]; sorted in descending order, it lines up
    // with the eigenvalues of A^T A, whose first entry is the largest.
    std::vector<double> sorted(s.Elements() + 1, s.Elements() + n + 1);
    std::sort(sorted.begin(), sorted.end(), std::greater<double>());
    const std::vector<long double> lambda = GramEigenvalues(A);
    for (int i = 0; i < n; ++i) {
      EXPECT_GE(sorted[i], 0.0);
      // Squares are compared with eigenvalues, so the tolerance carries scale squared; a tolerance
      // of 1e-14 on sigma^2 lets a singular value near 0 be off by about 1e-7.
      EXPECT_NEAR(sorted[i] * sorted[i], static_cast<double>(lambda[i]),
                  8.0 * A.Rows() * eps * scale * scale);
    }
    // Exact equality: the extremes must be elements of s itself, not values computed again.
    EXPECT_EQ(F.MaxSingularValue(), sorted.front());
    EXPECT_EQ(F.MinSingularValue(), sorted.back());
  }
}

TEST_F(FactorizedSVDTest, ModesBuildTheSameValuesAndVectors) {
  for (const Shape &shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    QorFactorizedSVD full(shape.A);
    QorVector s, s1, s2, s3;
    QorMatrix V, U, V2, U3;
    full.GetSVD(&s, &V, &U);
    QorFactorizedSVD only(shape.A);
    only.GetSingularValues(&s1);
    only.GetSingularValuesAndV(&s2, &V2);
    only.GetSingularValuesAndU(&s3, &U3);
    // The partial getters leave the factored flag at 0, yet their values and vectors must equal
    // the full decomposition's bit for bit.
    EXPECT_EQ(only.GetFactoredFlag(), 0);
    EXPECT_EQ(Values(s1), Values(s));
    EXPECT_EQ(Values(s2), Values(s));
    EXPECT_EQ(Values(s3), Values(s));
    EXPECT_EQ(Values(V2), Values(V));
    EXPECT_EQ(Values(U3), Values(U));
    EXPECT_EQ(qorSvdMode, 4);
  }
}

TEST_F(FactorizedSVDTest, NegativeDiagonalGivesAbsoluteValueAndNegatedColumn) {
  QorFactorizedSVD F(3, 3, 2., 0., 0., 0., -5., 0., 0., 0., 1.);
  QorVector s;
  QorMatrix V, U;
  F.GetSVD(&s, &V, &U);
  // The values come out positive and in diagonal order: |-5| = 5 stays in second place, so GetSVD
  // does not sort.
  EXPECT_EQ(Values(s), (std::vector<double>{2.0, 5.0, 1.0}));
  // The reflections choose the signs of U; the pairs of columns carry the sign of each element.
  const double sign[] = {0.0, 1.0, -1.0, 1.0};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(U[i][j] * V[i][j], i == j ? sign[i] : 0.0);
  // 2*5*1 = 10 is the product of the singular values; both condition-number getters give max/min =
  // 5/1.
  EXPECT_EQ(F.Determinant(), 10.0);
  EXPECT_EQ(F.GetConditionNumber(), 5.0);
  EXPECT_EQ(F.ConditionNumber(), 5.0);
}

TEST_F(FactorizedSVDTest, SortedDecompositionKeepsTiedColumns) {
  // Two singular values tie at 2: sorting must keep their columns of U and V paired, which the
  // rebuild and the orthogonality of V check.
  QorMatrix A(3, 3, 1., 0., 0., 0., 2., 0., 0., 0., 2.);
  QorFactorizedSVD F(A);
  QorVector s;
  QorMatrix V, U;
  F.GetSortedSVD(&s, &V, &U);
  EXPECT_EQ(Values(s), (std::vector<double>{2.0, 2.0, 1.0}));
  EXPECT_LE(MaxDifference(Rebuilt(s, V, U), A), 4 * eps);
  EXPECT_LE(MaxDifference(Times(Transposed(V), V), Identity(3)), 4 * eps);
}

TEST_F(FactorizedSVDTest, PseudoInverseAndMinimumNormSolutions) {
  for (const Shape &shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    const QorMatrix &A = shape.A;
    QorFactorizedSVD F(A);
    QorMatrix X;
    // PseudoInverse returns the numerical rank it used; X is n x m.
    const int rank = F.PseudoInverse(&X);
    ASSERT_EQ(X.Rows(), A.Columns());
    ASSERT_EQ(X.Columns(), A.Rows());
    const double scale = std::max(MaxAbs(A), 1.0);
    // The factor 1e3 allows for the growth of X, whose elements scale with 1/sigma of the kept
    // singular values.
    const double tolerance = 1e3 * A.Rows() * eps * scale;
    QorMatrix AX = Times(A, X), XA = Times(X, A);
    if (std::string(shape.name) != "hilbert") {
      // These are the four Penrose conditions: AXA = A, XAX = X, and AX and XA symmetric; the XAX
      // bound also scales with the largest element of X.
      EXPECT_LE(MaxDifference(Times(AX, A), A), tolerance);
      EXPECT_LE(MaxDifference(Times(XA, X), X), tolerance * std::max(MaxAbs(X), 1.0));
      EXPECT_LE(MaxDifference(AX, Transposed(AX)), tolerance);
      EXPECT_LE(MaxDifference(XA, Transposed(XA)), tolerance);
    }
    // The solve is X b: A^T (A x - b) = 0 and x has no part in the null space.
    QorVector b = RandomVector(A.Rows(), 9), x;
    Solve(F, b, &x);
    QorVector Xb = Times(X, b);
    // The bound tolerance*(1+|x_i|) is absolute near 0 and relative for large elements.
    for (int i = 1; i <= x.Size(); ++i) EXPECT_NEAR(x[i], Xb[i], tolerance * (1 + std::fabs(x[i])));
    QorMatrix N;
    F.GetNullSpace(&N);
    // An empty null space comes back with 0 rows, and its column count is not relied on; otherwise
    // its width must be n - rank.
    EXPECT_EQ(N.Rows() == 0 ? 0 : N.Columns(), A.Columns() - rank);
    if (N.Rows() > 0) {
      // The columns of N satisfy A N = 0 to rounding, and the minimum-norm x must be orthogonal to
      // all of them.
      EXPECT_LE(MaxAbs(Times(A, N)), tolerance);
      QorVector Ntx = Times(Transposed(N), x);
      for (int i = 1; i <= Ntx.Size(); ++i) EXPECT_NEAR(Ntx[i], 0.0, tolerance * 10);
    }
  }
}

TEST_F(FactorizedSVDTest, RanksOfTheShapes) {
  // Expected ranks in the order of Shapes(): for example, duplicate column 3 of 4, zero column 2
  // of 3, rank one 1, zero matrix 0, and cancellation 3 of 4 (its first two columns are parallel).
  std::vector<int> expected = {2, 2, 9, 7, 3, 2, 1, 0, 6, 3, 3};
  std::vector<Shape> shapes = Shapes();
  for (size_t k = 0; k < shapes.size(); ++k) {
    SCOPED_TRACE(shapes[k].name);
    QorFactorizedSVD F(shapes[k].A);
    QorMatrix X;
    EXPECT_EQ(F.PseudoInverse(&X), expected[k]);
  }
}

TEST_F(FactorizedSVDTest, FullRankLeastSquaresAgainstNormalEquations) {
  QorMatrix A = RandomRectangularMatrix(12, 4, 11);
  QorVector b = RandomVector(12, 12), x;
  QorFactorizedSVD F(A);
  Solve(F, b, &x);
  // A^T (b - A x) = 0 to rounding.
  QorVector r = b;
  QorVector Ax = Times(A, x);
  for (int i = 1; i <= 12; ++i) r[i] -= Ax[i];
  QorVector g = Times(Transposed(A), r);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(g[i], 0.0, 1e-13);
  // The in-place group gives the same.
  QorFactorizedSVD G(A);
  QorVector y;
  // Solve with a pointer is the in-place form: it consumes the stored matrix (state destroyed) but
  // must give the same x bit for bit.
  Solve(&G, b, &y);
  EXPECT_EQ(Values(y), Values(x));
  EXPECT_EQ(G.GetMatrixState(), QorFactorized::destroyed);
}

TEST_F(FactorizedSVDTest, TransposeSolveCarriesFloatPrecision) {
  QorMatrix A = RandomMatrix(5, 21);
  QorVector b = RandomVector(5, 22), x;
  QorFactorizedSVD F(A);
  // TransposeSolve solves A^T x = b; the 1e-4 tolerance and the float round trip check that the
  // result holds only float precision.
  TransposeSolve(F, b, &x);
  QorVector Atx = Times(Transposed(A), x);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(Atx[i], b[i], 1e-4);
    EXPECT_EQ(static_cast<double>(static_cast<float>(x[i])), x[i]);
  }
}

TEST_F(FactorizedSVDTest, RankLimitedSolves) {
  QorMatrix A(3, 3, 4., 0., 0., 0., 2., 0., 0., 0., 1.);
  QorFactorizedSVD F(A);
  QorVector b(3, 4., 4., 4.), x;
  // With k = 1 only the largest singular value 4 is used, so x = (4/4, 0, 0); k = 2 adds 4/2 for
  // the second component.
  Solve(F, b, &x, 1);
  EXPECT_EQ(Values(x), (std::vector<double>{1.0, 0.0, 0.0}));
  Solve(F, b, &x, 2);
  EXPECT_EQ(Values(x), (std::vector<double>{1.0, 2.0, 0.0}));
  // k above the rank keeps the nonzero values instead of the threshold 0.
  QorFactorizedSVD D(3, 3, 4., 0., 0., 0., 0., 0., 0., 0., 1.);
  // The zero singular value is skipped even though k = 3, so x = (4/4, 0, 4/1) with no division by
  // zero.
  Solve(D, b, &x, 3);
  EXPECT_EQ(Values(x), (std::vector<double>{1.0, 0.0, 4.0}));
  // k = 1 keeps only the value 4: x = (1, 0, 0).
  TransposeSolve(D, b, &x, 1);
  EXPECT_EQ(Values(x), (std::vector<double>{1.0, 0.0, 0.0}));
  TakeOutput();
  QorVector before(b);
  // Passing b as its own output is refused with a fatal report, and b is left unchanged.
  Solve(F, b, &b, 1);
  EXPECT_EQ(TakeOutput(), FatalText("QorFactorized class\n\nFunction:  b is equal to x"));
  EXPECT_EQ(Values(b), Values(before));
  // A right-hand side of length 2 against a 3x3 factorization fails the dimension check.
  Solve(F, QorVector(2), &x, 1);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: Solve"));
}

TEST_F(FactorizedSVDTest, NullAndRangeSpaces) {
  QorMatrix A = RandomMatrix(4, 31);
  QorFactorizedSVD F(A);
  QorMatrix N, R, V, U;
  QorVector s;
  F.GetNullSpace(&N);
  // F is not singular (checked below), so its null space comes back empty with 0 rows.
  EXPECT_EQ(N.Rows(), 0);
  F.GetRangeSpace(&R);
  F.GetSortedSVD(&s, &V, &U);
  // For a nonsingular matrix the range space equals U of the sorted decomposition exactly.
  EXPECT_EQ(Values(R), Values(U));
  // A 3x2 zero matrix has both singular values 0, so its null space is all of R^2: a 2x2 block.
  QorFactorizedSVD Z(QorMatrix(3, 2));
  Z.GetNullSpace(&N);
  EXPECT_EQ(N.Rows(), 2);
  EXPECT_EQ(N.Columns(), 2);
  EXPECT_EQ(Z.IsSingular(), 1);
  EXPECT_EQ(F.IsSingular(), 0);
}

TEST_F(FactorizedSVDTest, ChangedMatrixIsFactoredAgainWhole) {
  QorMatrix A = RandomMatrix(4, 41);
  QorFactorizedSVD F(A);
  QorVector b = RandomVector(4, 42), x;
  Solve(F, b, &x);
  // Writing through F(i, j) changes the stored matrix; the next getter factors the updated matrix,
  // and the solve must then match A with the same change.
  F(2, 3) = 7.0;
  A[2][3] = 7.0;
  QorVector s;
  F.GetSingularValues(&s);
  Solve(F, b, &x);
  QorVector Ax = Times(A, x);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(Ax[i], b[i], 1e-12);
}

TEST_F(FactorizedSVDTest, NonFiniteInputEndsWithAWarning) {
  // A NaN element keeps the iteration from converging: a warning is printed, yet s still has three
  // entries.
  QorFactorizedSVD F(3, 3, 1., 2., 3., 4., std::nan(""), 6., 7., 8., 9.);
  QorVector s;
  F.GetSingularValues(&s);
  EXPECT_EQ(s.Size(), 3);
  EXPECT_THAT(TakeOutput(), HasSubstr("SVD non converge"));
}

TEST_F(FactorizedSVDTest, ReportsAndRefusals) {
  // A 2x3 matrix has more columns than rows and is refused by the SVD's dimension check.
  QorFactorizedSVD wide(2, 3, 1., 2., 3., 4., 5., 6.);
  QorVector s;
  wide.GetSingularValues(&s);
  EXPECT_EQ(TakeOutput(), FatalText("QorFactorized class\n\nDimension check failure\n\nFunction: "
                                    "Factorization SVD"));
  QorFactorizedSVD F(2, 2, 1., 2., 3., 4.), G;
  // Assignment between factorizations is refused, and the report carries the source's object
  // number.
  G = F;
  EXPECT_EQ(
      TakeOutput(),
      FatalText("\nQorFactorized class\nAn assignment is being used \n with QorFactorized N. " +
                std::to_string(F.GetObjectNumber())));
  QorMatrix B(2, 2, 1., 2., 3., 4.);
  // TransposeSolve with a matrix right-hand side is not implemented; after the report, B[1][1]
  // holds 0, not its input 1.
  TransposeSolve(F, B, &B);
  EXPECT_EQ(TakeOutput(), FatalText("QorFactorized class\n\nFunction not implemented\n"));
  EXPECT_EQ(B[1][1], 0.0);
}

TEST_F(FactorizedSVDTest, TriangularNorm2) {
  QorMatrix A = RandomMatrix(6, 51);
  // R and L take the upper and lower triangles of one random matrix, diagonal included.
  QorMatrixRight R(6, 6);
  QorMatrixLeft L(6, 6);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      if (j >= i) R(i, j) = A[i][j];
      if (j <= i) L(i, j) = A[i][j];
    }
  // The 2-norm is the largest singular value, the square root of the largest eigenvalue of A^T A,
  // which is entry 0 of GramEigenvalues.
  const double r = std::sqrt(static_cast<double>(GramEigenvalues(QorMatrix(R))[0]));
  const double l = std::sqrt(static_cast<double>(GramEigenvalues(QorMatrix(L))[0]));
  EXPECT_NEAR(R.Norm2(), r, 16 * eps * r);
  EXPECT_NEAR(L.Norm2(), l, 16 * eps * l);
  // An empty triangular matrix has 2-norm 0.
  EXPECT_EQ(QorMatrixRight().Norm2(), 0.0);
}

}  // namespace
