/*
 * Tests the packed symmetric matrix type: construction, element access, arithmetic, products with
 * vectors and dense matrices, eigenvalue routines, AutoRank, diagonal dominance, file round trips
 * and printing. Helpers take the lower triangle of a seeded random matrix, flatten the stored
 * elements in packed order, and compute eigenvalues independently by long double Jacobi sweeps.
 * Error paths are checked by comparing the captured output with FatalText strings built by Error,
 * so the expected text must list messages in the order the failing calls run. Several tests
 * compare results bit for bit against plain loops or PlainSymmetricEigen, so reordering any
 * floating point operation in the class breaks them.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "support/plain_symmetric_eigen.h"
#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

// The fixture adds nothing of its own; output capture, FatalText and ScratchFile come from the
// support headers.
class MatrixSymmetricTest : public QorTest {};

// Every class error starts with this line; Error appends the message and then the kind and name of
// the failing member.
const std::string symmetricClass = "QorMatrixSymmetric class\n";
const std::string indexMessage = "\nIndex out of range\n";
const std::string dimensionMessage = "\nDimension check failure\n";
// Tolerances below are multiples of this machine epsilon, scaled by the order of the matrix and
// its norm.
constexpr double eps = std::numeric_limits<double>::epsilon();

// For example, Error(indexMessage, "\nFunction: GetValue") is the fatal text of the class line,
// "\nIndex out of range\n" and "\nFunction: GetValue", concatenated in that order.
std::string Error(const std::string &message, const std::string &kindAndName) {
  return FatalText(symmetricClass + message + kindAndName);
}

// The stored elements, row after row.
std::vector<double> Stored(const QorMatrixSymmetric &S) {
  // For a 3 x 3 matrix the order is (1,1), (2,1), (2,2), (3,1), (3,2), (3,3): n(n+1)/2 values, the
  // elements the packed storage holds.
  std::vector<double> values;
  for (int i = 1; i <= S.Rows(); ++i)
    for (int j = 1; j <= i; ++j) values.push_back(S[i][j]);
  return values;
}

// The same seed always gives the same matrix, so failures can be reproduced.
QorMatrixSymmetric RandomSymmetric(int n, unsigned seed) {
  const QorMatrix A = RandomMatrix(n, seed);
  QorMatrixSymmetric S(n, n);
  // Only positions with j <= i are written; the upper triangle of A is discarded.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) S[i][j] = A[i][j];
  return S;
}

// 3 x 3 with small integers: 2; -1, 3; 4, 0, 5.
QorMatrixSymmetric Small() { return QorMatrixSymmetric(3, 3, 2, -1, 3, 4, 0, 5); }

// Works on a copy, so the argument is left as it was.
QorMatrix Transposed(const QorMatrix &A) {
  QorMatrix T(A);
  TransposeInPlace(&T);
  return T;
}

// The eigenvalues by cyclic Jacobi rotations in long double, sorted: an independent reference.
std::vector<double> JacobiEigenvalues(const QorMatrixSymmetric &S) {
  const int n = S.Rows();
  // A full zero-based copy: GetValue mirrors the stored triangle into both halves.
  std::vector<std::vector<long double>> a(n, std::vector<long double>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i][j] = S.GetValue(i + 1, j + 1);
  // At most 100 sweeps; the loop stops early once the sum of squared off-diagonal elements drops
  // below 1e-40.
  for (int sweep = 0; sweep < 100; ++sweep) {
    long double off = 0;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) off += a[p][q] * a[p][q];
    if (off < 1e-40L) break;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) {
        // Skipping zero pairs also keeps theta from dividing by zero.
        if (a[p][q] == 0) continue;
        long double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        // t is the root of smaller magnitude of t^2 + 2 theta t - 1 = 0, so |t| <= 1 and the
        // rotation that zeroes a[p][q] stays small and stable.
        long double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        long double c = 1 / std::sqrt(t * t + 1), s = t * c;
        // Rotating the columns and then the rows applies J^T a J; the row pass must read the
        // values the column pass already changed.
        for (int k = 0; k < n; ++k) {
          long double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < n; ++k) {
          long double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
      }
  }
  // After convergence the diagonal holds the eigenvalues. They are sorted because the test does
  // not rely on the order GetEigenvalues returns.
  std::vector<double> values;
  for (int i = 0; i < n; ++i) values.push_back(static_cast<double>(a[i][i]));
  std::sort(values.begin(), values.end());
  return values;
}

// Sorts a copy so comparisons ignore the order of the computed eigenvalues.
std::vector<double> Sorted(const QorVector &v) {
  std::vector<double> values = Values(v);
  std::sort(values.begin(), values.end());
  return values;
}

// The largest absolute row sum. For Small(), the rows give 2+1+4 = 7, 1+3+0 = 4 and 4+0+5 = 9, so
// the norm is 9.
double NormInfinity(const QorMatrix &A) {
  double norm = 0;
  for (int i = 1; i <= A.Rows(); ++i) {
    double sum = 0;
    for (int j = 1; j <= A.Columns(); ++j) sum += std::fabs(A[i][j]);
    norm = std::max(norm, sum);
  }
  return norm;
}

// Compile-time checks: an int never turns into a symmetric matrix implicitly, and a dense copy
// must be requested with QorMatrix(S).
static_assert(!std::is_convertible_v<int, QorMatrixSymmetric>);
static_assert(!std::is_convertible_v<QorMatrixSymmetric, QorMatrix>);

TEST_F(MatrixSymmetricTest, PackedLayoutAndConstruction) {
  // The six values fill the lower triangle row by row; the full table below shows the mirrored
  // upper half.
  QorMatrixSymmetric S(3, 3, 1, 2, 3, 4, 5, 6);
  // Size is one more than the six stored elements; the 1 x 1 case below likewise gives 2.
  EXPECT_EQ(S.Size(), 7);
  const double full[3][3] = {{1, 2, 4}, {2, 3, 5}, {4, 5, 6}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(S.GetValue(i, j), full[i - 1][j - 1]);
  const double values[] = {1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(QorMatrixSymmetric(3, 3, values) == S);
  EXPECT_EQ(Stored(QorMatrixSymmetric(2, 2)), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(QorMatrixSymmetric(1, 1, 5).Size(), 2);
  EXPECT_EQ(QorMatrixSymmetric().Rows(), 0);
  EXPECT_EQ(Output(), "");

  // The messages expected below appear in this order: too few values fail in the constructor,
  // unequal dimensions fail in Initialize yet still leave 2 rows, and the huge order fails for
  // lack of heap.
  QorMatrixSymmetric few(3, 3, 1.0, 2.0);
  EXPECT_EQ(few.Rows(), 0);
  QorMatrixSymmetric unequal(2, 3);
  EXPECT_EQ(unequal.Rows(), 2);
  QorMatrixSymmetric huge(65536, 65536);
  EXPECT_EQ(huge.Rows(), 0);
  EXPECT_EQ(Output(), Error(dimensionMessage, "\nConstructor: QorMatrixSymmetric") +
                          Error(dimensionMessage, "\nFunction: Initialize") +
                          Error("\nNo room in heap\n", "\nFunction: Initialize"));
}

TEST_F(MatrixSymmetricTest, NumbersFollowCopiesAndTemporaries) {
  const QorMatrixSymmetric S = Small();
  // createdObjects counts every numbered object made; building sum from S + S must raise it by
  // exactly one.
  const int created = QorMatrixSymmetric::createdObjects;
  QorMatrixSymmetric sum = S + S;
  EXPECT_EQ(sum.GetObjectNumber(), created + 1);
  EXPECT_EQ(QorMatrixSymmetric::createdObjects, created + 1);
  QorMatrixSymmetric copy(sum);
  EXPECT_EQ(Stored(copy), Stored(sum)) << "a named result is copied, not emptied";
  EXPECT_EQ(Stored(sum), (std::vector<double>{4, -2, 6, 8, 0, 10}));
  const int number = copy.GetObjectNumber();
  // Assignment replaces the contents and keeps the target's object number.
  copy = S;
  EXPECT_EQ(copy.GetObjectNumber(), number);
  EXPECT_TRUE(copy == S);
}

TEST_F(MatrixSymmetricTest, AccessRowsColumnsAndDiagonals) {
  QorMatrixSymmetric S = Small();
  // Setting (1,2) or (3,1) reaches the same stored element as its mirror, as the reads of (2,1)
  // and (1,3) confirm.
  S.SetValue(1, 2, 7.0);
  EXPECT_EQ(S.GetValue(2, 1), 7.0);
  S(3, 1) = 8.0;
  EXPECT_EQ(S(1, 3), 8.0);
  QorVector v, w;
  S.GetRow(2, &v);
  EXPECT_EQ(Values(v), (std::vector<double>{7, 3, 0}));
  S.GetColumn(1, &v);
  EXPECT_EQ(Values(v), (std::vector<double>{2, 7, 8}));
  // Diagonals -1 and +1 coincide by symmetry. For a 3 x 3 matrix each has two elements, (2,1) = 7
  // and (3,2) = 0.
  S.GetDiagonal(-1, &v);
  S.GetDiagonal(1, &w);
  EXPECT_EQ(Values(v), (std::vector<double>{7, 0}));
  EXPECT_EQ(Values(w), Values(v));
  S.GetDiagonal(0, &v);
  EXPECT_EQ(Values(v), (std::vector<double>{2, 3, 5}));
  EXPECT_EQ(Output(), "");

  // Every call from here on is out of range and prints one message. GetValue returns 0, and GetRow
  // and GetDiagonal leave v as it was, still {2, 3, 5}.
  EXPECT_EQ(S.GetValue(0, 1), 0.0);
  S.SetValue(1, 4, 1.0);
  S(4, 1) = 1.0;
  S.GetRow(4, &v);
  S.GetDiagonal(3, &v);
  EXPECT_EQ(Values(v), (std::vector<double>{2, 3, 5}));
  EXPECT_EQ(Output(), Error(indexMessage, "\nFunction: GetValue") +
                          Error(indexMessage, "\nFunction: SetValue") +
                          Error(indexMessage, "\nOperator: ()") +
                          Error(indexMessage, "\nFunction: GetRow") +
                          Error(indexMessage, "\nFunction: GetDiagonal"));
}

TEST_F(MatrixSymmetricTest, ComparisonResizingAndExchange) {
  QorMatrixSymmetric A = Small(), B = Small();
  EXPECT_TRUE(A == B);
  EXPECT_TRUE(A == A);
  // Equality compares the stored bits, so replacing 0.0 by -0.0 already makes the matrices
  // unequal.
  A[3][2] = -0.0;
  EXPECT_TRUE(A != B) << "0.0 and -0.0 differ";
  EXPECT_TRUE(A != QorMatrixSymmetric(2, 2));
  const int number = A.GetObjectNumber();
  // Resizing to 2 x 2 drops the old contents and leaves zeros; the 2 x 3 request is refused with a
  // message.
  ChangeDimensions(2, 2, &A);
  EXPECT_EQ(Stored(A), (std::vector<double>{0, 0, 0}));
  ChangeDimensions(2, 3, &A);
  EXPECT_EQ(Output(), Error(dimensionMessage, "\nFunction: ChangeDimensions"));
  // The storage moves but object numbers do not: A now holds B's three rows under A's own number.
  ExchangeStorage(&A, &B);
  EXPECT_EQ(A.Rows(), 3);
  EXPECT_EQ(A.GetObjectNumber(), number);
  MakeEmpty(&A);
  EXPECT_EQ(A.Rows(), 0);
}

TEST_F(MatrixSymmetricTest, ArithmeticOnTheStoredElements) {
  const QorMatrixSymmetric A = Small(), B(3, 3, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(Stored(A + B), (std::vector<double>{3, 0, 4, 5, 1, 6}));
  EXPECT_EQ(Stored(A - B), (std::vector<double>{1, -2, 2, 3, -1, 4}));
  EXPECT_EQ(Stored(2.0 * A), (std::vector<double>{4, -2, 6, 8, 0, 10}));
  QorMatrixSymmetric C = A;
  C *= -1.0;
  EXPECT_EQ(Stored(C), (std::vector<double>{-2, 1, -3, -4, -0.0, -5}));
  EXPECT_EQ(Output(), "");
  // Sums and differences of mismatched orders return an empty matrix and print one message each.
  EXPECT_EQ((A + QorMatrixSymmetric(2, 2)).Rows(), 0);
  EXPECT_EQ((A - QorMatrixSymmetric(2, 2)).Rows(), 0);
  EXPECT_EQ(Output(),
            Error(dimensionMessage, "\nOperator: +") + Error(dimensionMessage, "\nOperator: -"));
}

// The packed product against a plain loop in the order the algorithm gives: bitwise.
TEST_F(MatrixSymmetricTest, ProductWithAVectorUsesEachStoredElementTwice) {
  for (int n : {1, 2, 7, 64}) {
    const QorMatrixSymmetric S = RandomSymmetric(n, 100 + n);
    const QorVector x = RandomVector(n, 200 + n);
    // Each stored (i,j) adds to row i and, off the diagonal, also to row j, in the order the class
    // uses. This is why the comparison can be exact.
    std::vector<double> expected(n + 1, 0.0);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) {
        expected[i] += S[i][j] * x[j];
        if (j < i) expected[j] += S[i][j] * x[i];
      }
    // Index 0 was only a placeholder for the 1-based loop.
    expected.erase(expected.begin());
    QorVector y;
    Product(S, x, &y);
    EXPECT_EQ(Values(y), expected) << n;
    EXPECT_EQ(Values(S * x), expected) << n;
    QorVector z(x);
    const int number = z.GetObjectNumber();
    // The in-place form overwrites z and keeps its object number.
    Product(S, &z);
    EXPECT_EQ(Values(z), expected) << n << " in place";
    EXPECT_EQ(z.GetObjectNumber(), number);
  }
  // On a dimension mismatch y keeps its previous single zero, and the operator returns an empty
  // vector.
  QorVector y(1);
  Product(Small(), QorVector(2), &y);
  EXPECT_EQ((Small() * QorVector(2)).Size(), 0);
  EXPECT_EQ(Values(y), (std::vector<double>{0}));
  EXPECT_EQ(Output(), Error(dimensionMessage, "\nFunction: Product") +
                          Error(dimensionMessage, "\nOperator: *"));
}

TEST_F(MatrixSymmetricTest, DenseFormAndMixedSumsAndDifferences) {
  const QorMatrixSymmetric S = Small();
  // The dense copy mirrors the triangle, giving rows (2,-1,4), (-1,3,0), (4,0,5); assignment below
  // resizes a 1 x 2 target to match.
  const QorMatrix dense(S);
  EXPECT_EQ(Values(dense), (std::vector<double>{2, -1, 4, -1, 3, 0, 4, 0, 5}));
  QorMatrix assigned(1, 2);
  assigned = S;
  EXPECT_TRUE(assigned == dense);
  const QorMatrix A(3, 3, 1, 2, 3, 4, 5, 6, 7, 8, 10);
  struct Case {
    const char *what;
    std::function<void(const QorMatrix &, QorMatrix *)> separate;
    std::function<void(QorMatrix *)> inPlace;
    QorMatrix expected;
  };
  const Case cases[] = {
      {"A + S", [&](auto &B, auto *C) { Sum(B, S, C); }, [&](auto *B) { Sum(B, S); }, A + dense},
      {"S + A", [&](auto &B, auto *C) { Sum(S, B, C); }, [&](auto *B) { Sum(S, B); }, A + dense},
      {"A - S", [&](auto &B, auto *C) { Difference(B, S, C); }, [&](auto *B) { Difference(B, S); },
       A - dense},
      {"S - A", [&](auto &B, auto *C) { Difference(S, B, C); }, [&](auto *B) { Difference(S, B); },
       dense - A},
  };
  // Each case checks the form with a separate result and the in-place form against the dense
  // operation with the dense copy of S.
  for (const Case &c : cases) {
    QorMatrix C;
    c.separate(A, &C);
    EXPECT_TRUE(C == c.expected) << c.what;
    QorMatrix B(A);
    c.inPlace(&B);
    EXPECT_TRUE(B == c.expected) << c.what << " in place";
  }
  // Both calls fail with index messages and leave C holding its single 9.
  QorMatrix C(1, 1, 9.0);
  Sum(QorMatrix(3, 2), S, &C);
  Difference(S, QorMatrix(2, 2), &C);
  EXPECT_EQ(Values(C), (std::vector<double>{9}));
  EXPECT_EQ(Output(),
            Error(indexMessage, "\nFunction: Sum") + Error(indexMessage, "\nFunction: Difference"));
}

// Each form through the dense copy of S gives the bits of the dense operation on QorMatrix(S).
TEST_F(MatrixSymmetricTest, ProductsWithDenseMatricesFollowTheDenseOperations) {
  // Twelve cases; each form taking S must give the same bits as the same function applied to the
  // dense copy, both into a separate result and in place.
  const QorMatrixSymmetric S = RandomSymmetric(4, 7);
  const QorMatrix dense(S), A = RandomMatrix(4, 8);
  using Three = std::function<void(const QorMatrix &, QorMatrix *)>;
  using Two = std::function<void(QorMatrix *)>;
  struct Case {
    const char *what;
    Three form;
    Two inPlace;
    Three reference;
  };
  const Case cases[] = {
      {"A S", [&](auto &B, auto *C) { Product(B, S, C); }, [&](auto *B) { Product(B, S); },
       [&](auto &B, auto *C) { Product(B, dense, C); }},
      {"S A", [&](auto &B, auto *C) { Product(S, B, C); }, [&](auto *B) { Product(S, B); },
       [&](auto &B, auto *C) { Product(dense, B, C); }},
      {"A^T S", [&](auto &B, auto *C) { TProduct(B, S, C); }, [&](auto *B) { TProduct(B, S); },
       [&](auto &B, auto *C) { TProduct(B, dense, C); }},
      {"S^T A", [&](auto &B, auto *C) { TProduct(S, B, C); }, [&](auto *B) { TProduct(S, B); },
       [&](auto &B, auto *C) { TProduct(dense, B, C); }},
      {"A S^T", [&](auto &B, auto *C) { ProductT(B, S, C); }, [&](auto *B) { ProductT(B, S); },
       [&](auto &B, auto *C) { ProductT(B, dense, C); }},
      {"S A^T", [&](auto &B, auto *C) { ProductT(S, B, C); }, [&](auto *B) { ProductT(S, B); },
       [&](auto &B, auto *C) { ProductT(dense, B, C); }},
      {"A^-1 S", [&](auto &B, auto *C) { IProduct(B, S, C); }, [&](auto *B) { IProduct(B, S); },
       [&](auto &B, auto *C) { IProduct(B, dense, C); }},
      {"A^-T S", [&](auto &B, auto *C) { ITProduct(B, S, C); }, [&](auto *B) { ITProduct(B, S); },
       [&](auto &B, auto *C) { ITProduct(B, dense, C); }},
      {"S A^-1", [&](auto &B, auto *C) { ProductI(S, B, C); }, [&](auto *B) { ProductI(S, B); },
       [&](auto &B, auto *C) { ProductI(dense, B, C); }},
      {"S A^-T", [&](auto &B, auto *C) { ProductIT(S, B, C); }, [&](auto *B) { ProductIT(S, B); },
       [&](auto &B, auto *C) { ProductIT(dense, B, C); }},
      {"A^-1 S^T", [&](auto &B, auto *C) { IProductT(B, S, C); }, [&](auto *B) { IProductT(B, S); },
       [&](auto &B, auto *C) { IProductT(B, dense, C); }},
      {"S^T A^-1", [&](auto &B, auto *C) { TProductI(S, B, C); }, [&](auto *B) { TProductI(S, B); },
       [&](auto &B, auto *C) { TProductI(dense, B, C); }},
  };
  for (const Case &c : cases) {
    QorMatrix expected, C, B(A);
    c.reference(A, &expected);
    c.form(A, &C);
    c.inPlace(&B);
    EXPECT_TRUE(C == expected) << c.what;
    EXPECT_TRUE(B == expected) << c.what << " in place";
  }
  // An accuracy check rather than a bitwise one: A times A^-1 S must return S within 1e-12.
  QorMatrix residual;
  IProduct(A, S, &residual);
  Product(A, &residual);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(residual[i][j], dense[i][j], 1e-12);
  EXPECT_EQ(Output(), "");
}

// Every element is a dot product from 0 in increasing k: the same bits as a plain loop.
TEST_F(MatrixSymmetricTest, GramProductsOfADenseMatrix) {
  // A square 5 x 5 case; wideRows adds a 3 x 5 case with fewer rows than columns.
  const QorMatrix A = Transposed(RandomMatrix(5, 11)) * RandomMatrix(5, 12);
  QorMatrix wideRows(3, 5);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 5; ++j) wideRows[i][j] = A[i][j];
  const QorMatrix &wide = wideRows;
  for (const QorMatrix *M : {&A, &wide}) {
    // S starts as 1 x 1 holding 9, so the call must resize and overwrite it; T starts empty.
    QorMatrixSymmetric S(1, 1, 9), T;
    M->TransposeTimesSelf(&S);
    M->SelfTimesTranspose(&T);
    ASSERT_EQ(S.Rows(), M->Columns());
    ASSERT_EQ(T.Rows(), M->Rows());
    for (int i = 1; i <= M->Columns(); ++i)
      for (int j = i; j <= M->Columns(); ++j) {
        double sum = 0.0;
        for (int k = 1; k <= M->Rows(); ++k) sum += (*M)[k][i] * (*M)[k][j];
        EXPECT_EQ(S.GetValue(i, j), sum);
      }
    for (int i = 1; i <= M->Rows(); ++i)
      for (int j = i; j <= M->Rows(); ++j) {
        double sum = 0.0;
        for (int k = 1; k <= M->Columns(); ++k) sum += (*M)[i][k] * (*M)[j][k];
        EXPECT_EQ(T.GetValue(i, j), sum);
      }
  }
}

TEST_F(MatrixSymmetricTest, EigenvaluesOfHandMadeMatricesAreTheCharacteristicRoots) {
  struct Case {
    QorMatrixSymmetric S;
    std::vector<double> roots;  // ascending
  };
  // For 2, -1; -1, 2, -1; 0, -1, 2 the roots are 2 - sqrt 2, 2 and 2 + sqrt 2.
  const double r2 = std::sqrt(2.0);
  const Case cases[] = {
      {QorMatrixSymmetric(1, 1, -3.5), {-3.5}},
      {QorMatrixSymmetric(2, 2, 2, 1, 2), {1, 3}},
      {QorMatrixSymmetric(2, 2, 0, 1, 0), {-1, 1}},
      {QorMatrixSymmetric(3, 3, 2, -1, 2, 0, -1, 2), {2 - r2, 2, 2 + r2}},
      // (x - 1)^2 (x - 4): the all-ones matrix plus the identity.
      {QorMatrixSymmetric(3, 3, 2, 1, 2, 1, 1, 2), {1, 1, 4}},
      {QorMatrixSymmetric(3, 3, 4, 0, 0, 0, 0, -1), {-1, 0, 4}},
  };
  for (const Case &c : cases) {
    QorVector d;
    c.S.GetEigenvalues(&d);
    std::vector<double> sorted = Sorted(d);
    ASSERT_EQ(sorted.size(), c.roots.size());
    // The tolerance 8 * eps * 4 is 32 eps, about 7.1e-15.
    for (size_t k = 0; k < sorted.size(); ++k) EXPECT_NEAR(sorted[k], c.roots[k], 8 * eps * 4);
  }
  QorVector d;
  // With one element the stored value comes back exactly.
  QorMatrixSymmetric(1, 1, -3.5).GetEigenvalues(&d);
  EXPECT_EQ(Values(d), (std::vector<double>{-3.5})) << "no sweep for one element";
  EXPECT_EQ(Output(), "");
}

// The example programs' matrices against an independent Jacobi iteration.
TEST_F(MatrixSymmetricTest, EigenvaluesAgreeWithJacobiRotations) {
  const QorMatrixSymmetric matrices[] = {
      QorMatrixSymmetric(5, 5, 5, 2, 4, 1, 1, 6, 0, 2, 1, 8, 2, 0, 0, 1, 5),
      QorMatrixSymmetric(4, 4, 10, -7, 2, 1, 1, 3, -5, 4, 4, 2),
      QorMatrixSymmetric(5, 5, 5, 2, 4, 0, 0, 0, 0, 2, 0, 8, 2, 0, 0, 1, 5),
      RandomSymmetric(30, 3),
  };
  for (const QorMatrixSymmetric &S : matrices) {
    QorVector d;
    S.GetEigenvalues(&d);
    const std::vector<double> reference = JacobiEigenvalues(S), sorted = Sorted(d);
    const double scale = NormInfinity(QorMatrix(S));
    for (int k = 0; k < S.Rows(); ++k)
      EXPECT_NEAR(sorted[k], reference[k], 4 * S.Rows() * eps * scale) << S.Rows() << " " << k;
  }
  QorVector d;
  matrices[0].GetEigenvalues(&d);
  // The diagonal of the first matrix is 5, 4, 6, 8, 5, so the eigenvalues must add up to the trace
  // 28.
  ExpectRelClose(d[1] + d[2] + d[3] + d[4] + d[5], 28.0, 1e-14, "trace");
}

// A V = V diag(d) and V^T V = I to a few n eps; the eigenvalues are the bits GetEigenvalues
// gives, since the transformation does not feed back into the tridiagonal form.
TEST_F(MatrixSymmetricTest, EigenpairsAreOrthonormalAndSatisfyTheEquation) {
  for (int n : {1, 2, 3, 10, 57}) {
    const QorMatrixSymmetric S = RandomSymmetric(n, 40 + n);
    QorVector d, values;
    QorMatrix V;
    S.GetEigenvaluesAndEigenvectors(&d, &V);
    S.GetEigenvalues(&values);
    // Both routines must give identical eigenvalues, in the same order.
    EXPECT_EQ(Values(values), Values(d)) << n;
    const QorMatrix A(S), AV = A * V;
    const double scale = NormInfinity(A);
    double residual = 0, orthogonality = 0;
    const QorMatrix VtV = Transposed(V) * V;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        // Column j of A V must equal column j of V times d[j]; V^T V must be the identity.
        residual = std::max(residual, std::fabs(AV[i][j] - V[i][j] * d[j]));
        orthogonality = std::max(orthogonality, std::fabs(VtV[i][j] - (i == j ? 1.0 : 0.0)));
      }
    EXPECT_LE(residual, 4 * n * eps * scale) << n;
    EXPECT_LE(orthogonality, 4 * n * eps) << n;
  }
}

// The loops run along rows where the algorithm allows it; each operation and its order stay, so
// the eigenvalues, their order and the eigenvectors are the bits of the plain transcription.
TEST_F(MatrixSymmetricTest, EigenRoutinesGiveTheBitsOfThePlainAlgorithm) {
  const QorMatrixSymmetric matrices[] = {
      QorMatrixSymmetric(5, 5, 5, 2, 4, 0, 0, 0, 0, 2, 0, 8, 2, 0, 0, 1, 5),
      QorMatrixSymmetric(4, 4, 10, -7, 2, 1, 1, 3, -5, 4, 4, 2),
      QorMatrixSymmetric(3, 3, 0, 0, 1, 0, 0, 2),
      RandomSymmetric(2, 1),
      RandomSymmetric(16, 2),
      RandomSymmetric(45, 3),
  };
  for (const QorMatrixSymmetric &S : matrices) {
    const int n = S.Rows();
    for (bool vectors : {false, true}) {
      // PlainSymmetricEigen is a separate direct transcription of the algorithm, with 1-based
      // arrays whose index 0 is skipped below.
      PlainSymmetricEigen plain(S);
      plain.Householder(vectors);
      // QL reports failure by returning false; no comparison would be meaningful then.
      ASSERT_TRUE(plain.QL(vectors));
      QorVector d;
      QorMatrix V;
      if (vectors)
        S.GetEigenvaluesAndEigenvectors(&d, &V);
      else
        S.GetEigenvalues(&d);
      EXPECT_EQ(Values(d), std::vector<double>(plain.d.begin() + 1, plain.d.end())) << n;
      for (int i = 1; vectors && i <= n; ++i)
        for (int j = 1; j <= n; ++j) EXPECT_EQ(V[i][j], plain.a[i][j]) << n << " " << i << j;
    }
  }
}

TEST_F(MatrixSymmetricTest, NonFiniteElementsEndWithTheConvergenceFailure) {
  QorMatrixSymmetric S = RandomSymmetric(4, 9);
  // One NaN element must make the iteration report failure, while d still ends with four elements.
  S[3][2] = std::nan("");
  QorVector d;
  S.GetEigenvalues(&d);
  EXPECT_EQ(Output(), FatalText("Convergence failure in in SymmLQ"));
  EXPECT_EQ(d.Size(), 4);
}

TEST_F(MatrixSymmetricTest, EigenRoutinesRefuseMismatchedArguments) {
  QorMatrix a(3, 3);
  QorVector d(3), e(2);
  // d has three elements and e only two, so both routines refuse with a dimension message.
  SymmHouseholder(&a, &d, &e, 0);
  SymmLQ(&a, &d, &e, 1);
  EXPECT_EQ(Output(), Error(dimensionMessage, "\nFunction: SymmHouseholder") +
                          Error(dimensionMessage, "\nFunction: SymmLQ"));
}

// A diag(w) A^T = V diag(w') V^T, with V^T V = I.
TEST_F(MatrixSymmetricTest, AutoRankGivesTheEigenpairsOfTheWeightedRankTwoMatrix) {
  // Weight pairs with mixed, positive and negative signs.
  const double weights[][2] = {{2.0, -0.5}, {1.0, 3.0}, {-1.0, -2.0}};
  for (const auto &weight : weights) {
    const QorMatrix A(6, 2, 1.0, 0.5, -2.0, 1.0, 0.25, 3.0, 1.5, -1.0, 0.0, 2.0, -1.0, 0.75);
    QorMatrix V(A);
    QorVector w(2, weight[0], weight[1]);
    // AutoRank overwrites w with the eigenvalues, largest first, and V with orthonormal
    // eigenvectors of A diag(w) A^T.
    QorMatrixSymmetric::AutoRank(&w, &V);
    ASSERT_EQ(V.Rows(), 6);
    ASSERT_EQ(V.Columns(), 2);
    EXPECT_GE(w[1], w[2]);
    QorMatrix AW(A), VW(V);
    AW.ScaleColumns(QorVector(2, weight[0], weight[1]));
    VW.ScaleColumns(w);
    const QorMatrix original = AW * Transposed(A), rebuilt = VW * Transposed(V);
    const QorMatrix VtV = Transposed(V) * V;
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) EXPECT_NEAR(rebuilt[i][j], original[i][j], 1e-13);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) EXPECT_NEAR(VtV[i][j], i == j ? 1.0 : 0.0, 1e-15);
  }
  // Weights (1, 0): |a1|^2 and 0; the first column is a1 / |a1|, negated since A(1,1) >= 0.
  QorMatrix A(3, 2, 2.0, 1.0, -1.0, 5.0, 2.0, -3.0);
  // The first column is (2, -1, 2), so |a1|^2 = 9 and the unit column is (2, -1, 2) / 3 up to
  // sign.
  QorVector w(2, 1.0, 0.0);
  QorMatrixSymmetric::AutoRank(&w, &A);
  EXPECT_NEAR(w[1], 9.0, 1e-14);
  EXPECT_EQ(w[2], 0.0);
  EXPECT_NEAR(A[1][1], -2.0 / 3, 1e-15);
  EXPECT_NEAR(A[2][1], 1.0 / 3, 1e-15);
  EXPECT_NEAR(A[3][1], -2.0 / 3, 1e-15);
  // Nearly equal eigenvalues whose discriminant rounds below 0 stay finite.
  QorMatrix U(2, 2, 1.0, 0.0, 0.0, 1.0);
  QorVector close(2, 1.0, 1.0 + eps);
  U[1][2] = 1e-30;
  QorMatrixSymmetric::AutoRank(&close, &U);
  EXPECT_TRUE(std::isfinite(close[1]) && std::isfinite(close[2]));
  EXPECT_EQ(Output(), "");

  // The flat 1 x 2 matrix triggers the first message and the 3 x 3 one, with three columns, the
  // second.
  QorMatrix tall(3, 3), flat(1, 2);
  QorMatrixSymmetric::AutoRank(&w, &flat);
  QorMatrixSymmetric::AutoRank(&w, &tall);
  EXPECT_EQ(Output(), FatalText("\nn<rank in AutoRank") + FatalText("\nn<rank != 2 in AutoRank"));
}

TEST_F(MatrixSymmetricTest, MakeDiagonallyDominant) {
  // An all-zero matrix becomes the identity.
  QorMatrixSymmetric zero(3, 3);
  zero.MakeDiagonallyDominant();
  EXPECT_EQ(Stored(zero), (std::vector<double>{1, 0, 1, 0, 0, 1}));
  // Row sums of |off-diagonal|: 3, 1, 2; a33 = 6 > 2 stays, a11 = 1 and a22 = -2 change.
  QorMatrixSymmetric S(3, 3, 1, -1, -2, 2, 0, 6);
  S.MakeDiagonallyDominant();
  EXPECT_EQ(Stored(S), (std::vector<double>{5.5, -1, 2.5, 2, 0, 6}));
  // A tiny diagonal in a row that is otherwise 0 becomes 1; a larger one is left.
  QorMatrixSymmetric T(2, 2, -0.01, 0, 0.5);
  T.MakeDiagonallyDominant();
  EXPECT_EQ(Stored(T), (std::vector<double>{1, 0, 0.5}));
}

TEST_F(MatrixSymmetricTest, FilesRoundTripExactly) {
  ScratchFile text("symmetric.txt"), binary("symmetric.bin");
  QorMatrixSymmetric(2, 2, 1, 2, 3).Save(text.Name());
  // The text form is the order twice, then each row's stored elements with 16 significant digits.
  EXPECT_EQ(text.Read(),
            " 2 2\n  1.000000000000000e+00\n  2.000000000000000e+00  3.000000000000000e+00\n");
  const QorMatrixSymmetric S = RandomSymmetric(9, 5);
  S.Save('b', binary.Name());
  // An 8-byte header plus 8 bytes for each of the 46 values counted by Size (45 stored elements
  // plus one): 376 bytes.
  EXPECT_EQ(binary.Read().size(), 8u + 8 * (9 * 10 / 2 + 1));
  QorMatrixSymmetric loaded(1, 1);
  const int number = loaded.GetObjectNumber();
  // Loading replaces the contents and keeps the target's object number.
  Load(&loaded, 'b', binary.Name());
  EXPECT_TRUE(loaded == S);
  EXPECT_EQ(loaded.GetObjectNumber(), number);
  EXPECT_TRUE(QorMatrixSymmetric('b', binary.Name()) == S);
  // 16 significant digits in the text form: exact for values with few digits.
  const QorMatrixSymmetric brief(3, 3, 0.1, -2.5, 1e-300, 3.0 / 8, 7e12, -0.0);
  brief.Save(text.Name());
  Load(&loaded, text.Name());
  EXPECT_TRUE(loaded == brief);
  EXPECT_TRUE(QorMatrixSymmetric(text.Name()) == brief);
  // A header of eight zero bytes is read as order 0.
  binary.Write(Bytes({0, 0, 0, 0, 0, 0, 0, 0}));
  Load(&loaded, 'b', binary.Name());
  EXPECT_EQ(loaded.Rows(), 0) << "a zero order empties the matrix";
  EXPECT_EQ(Output(), "");

  // A 3 x 3 header followed by only five of the six values: Load leaves kept unchanged, the
  // constructor leaves an empty matrix, and each prints a message with the file name.
  text.Write(" 3 3\n 1 2 3 4 5");
  QorMatrixSymmetric kept = Small();
  Load(&kept, text.Name());
  EXPECT_TRUE(kept == Small());
  QorMatrixSymmetric refused(text.Name());
  EXPECT_EQ(refused.Rows(), 0);
  EXPECT_EQ(Output(),
            Error("\nCan't read FILE\n", std::string(text.Name()) + "\nFunction: Load") +
                Error("\nCan't read FILE\n", std::string(text.Name()) + "\nConstructor: FILE"));
}

TEST_F(MatrixSymmetricTest, PrintOut) {
  QorMatrixSymmetric S(2, 2, 1.5, -2, 0);
  S.QorPrint();
  QorMatrixSymmetric().QorPrint();
  const std::string number = std::to_string(S.GetObjectNumber());
  // The empty temporary is created right after S, so its number is one higher.
  const std::string empty = std::to_string(S.GetObjectNumber() + 1);
  EXPECT_EQ(Output(), "\nQorMatrixSymmetric No." + number +
                          "\nrows 2 cols 2\n   1.50000000000000e+00  -2.00000000000000e+00\n"
                          "  -2.00000000000000e+00   0.00000000000000e+00\n"
                          "\nQorMatrixSymmetric No." +
                          empty + "\nrows 0 cols 0\n");
}

}  // namespace
