/*
 * Checks sparse products, sums, row and column measures, triangular solves, condition estimates
 * and reshaping of QorMatrixSparse against dense QorMatrix results built from the same data.
 * Sparse converts a dense matrix by assignment and Dense walks the row lists back, so most checks
 * compare a sparse result with a dense reference. Products and sums are compared exactly, and
 * solves by a normwise residual. Ordered and ProductPatternSize check the structure a sparse
 * result must keep. Each test ends by matching every report written, in order, through TakeOutput.
 */
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

class MatrixSparseOperationsTest : public QorTest {};

// Pieces of report text that are joined with a function or operator name in the expected output.
const std::string sparseClass = "QorMatrixSparse class\n";
const std::string dimensionMessage = "\nDimension check failure\n";

// Assigning from the dense matrix stores only its nonzero entries.
QorMatrixSparse Sparse(const QorMatrix &D) {
  QorMatrixSparse A;
  A = D;
  return A;
}

// Unstored positions keep the starting value of QorMatrix, which the comparisons treat as zero.
QorMatrix Dense(const QorMatrixSparse &A) {
  QorMatrix D(A.Rows(), A.Columns());
  for (int i = 1; i <= A.Rows(); ++i)
    for (const QorSparseElement *e = A.GetRowHead(i); e; e = e->next) D[i][e->column] = e->value;
  return D;
}

// Rows in strictly ascending column order.
bool Ordered(const QorMatrixSparse &A) {
  // Testing e->next in the loop condition means the last element of a row needs no comparison, and
  // an empty row passes. The >= test also rejects a repeated column.
  for (int i = 1; i <= A.Rows(); ++i)
    for (const QorSparseElement *e = A.GetRowHead(i); e && e->next; e = e->next)
      if (e->column >= e->next->column) return false;
  return true;
}

// The pattern a sparse product must store: every position some pair of stored factors reaches.
int ProductPatternSize(const QorMatrix &A, const QorMatrix &B) {
  int count = 0;
  for (int i = 1; i <= A.Rows(); ++i)
    for (int k = 1; k <= B.Columns(); ++k) {
      bool reached = false;
      // Counts positions rather than nonzero results, so an entry whose terms cancel to zero still
      // counts, just as the sparse product still stores it.
      for (int j = 1; j <= A.Columns(); ++j) reached |= A[i][j] != 0.0 && B[j][k] != 0.0;
      count += reached;
    }
  return count;
}

// Integer-valued factors make every product exact, so the sparse forms must equal the dense
// product bit for bit, whatever object receives the result.
TEST_F(MatrixSparseOperationsTest, MatrixProductsEqualTheDenseProducts) {
  // The shapes include 1x1 factors and a square 7x7 case; each seed depends on the shape.
  for (auto [m, n, p] : std::vector<std::tuple<int, int, int>>{{1, 1, 1}, {4, 5, 3}, {7, 7, 7}}) {
    QorMatrix DA = RandomSparseMatrix(m, n, 0.4, m * 31 + n), DB = RandomSparseMatrix(n, p, 0.4, p);
    QorMatrix DAt = RandomSparseMatrix(n, m, 0.4, 3 * m), DBt = RandomSparseMatrix(p, n, 0.4, 5);
    QorMatrixSparse A = Sparse(DA), B = Sparse(DB);
    QorMatrix expected, C;
    // The dense product is the reference for every mix of operand kinds.
    Product(DA, DB, &expected);

    // A dense target accepts any mix of sparse and dense operands.
    Product(A, B, &C);
    EXPECT_EQ(C, expected) << "sparse sparse dense";
    Product(DA, B, &C);
    EXPECT_EQ(C, expected) << "dense sparse dense";
    Product(A, DB, &C);
    EXPECT_EQ(C, expected) << "sparse dense dense";
    QorMatrixSparse S;
    // With a sparse target, the stored count must equal the structural pattern, cancelled zeros
    // included.
    Product(A, B, &S);
    EXPECT_EQ(Dense(S), expected);
    EXPECT_EQ(S.CountStoredElements(), ProductPatternSize(DA, DB));
    Product(DA, B, &S);
    EXPECT_EQ(Dense(S), expected);
    Product(A, DB, &S);
    EXPECT_EQ(Dense(S), expected);
    EXPECT_TRUE(Ordered(S));

    // From the shapes (DAt is n x m, DBt is p x n), TProduct multiplies by the transpose of its
    // first factor and ProductT by the transpose of its second.
    QorMatrix expectedT;
    TProduct(DAt, DB, &expectedT);
    TProduct(Sparse(DAt), B, &S);
    EXPECT_EQ(Dense(S), expectedT) << "TProduct";
    ProductT(DA, DBt, &expectedT);
    ProductT(A, Sparse(DBt), &S);
    EXPECT_EQ(Dense(S), expectedT) << "ProductT";
    EXPECT_TRUE(Ordered(S));
  }
  // Results that are operands.
  QorMatrix D = RandomSparseMatrix(6, 6, 0.5, 77), expected;
  Product(D, D, &expected);
  QorMatrixSparse A = Sparse(D), B = Sparse(D);
  QorMatrix E = D;
  // Each case passes the target again as an operand, so a product must read its inputs before
  // overwriting them.
  Product(E, B, &E);
  EXPECT_EQ(E, expected) << "C is the dense A";
  E = D;
  Product(A, E, &E);
  EXPECT_EQ(E, expected) << "C is the dense B";
  Product(A, B, &A);
  EXPECT_EQ(Dense(A), expected) << "C is A";
  A = Sparse(D);
  Product(A, B, &B);
  EXPECT_EQ(Dense(B), expected) << "C is B";
  B = Sparse(D);
  Product(B, B, &B);
  EXPECT_EQ(Dense(B), expected) << "all three the same";
  B = Sparse(D);
  // Mixes dense and sparse operands, with the sparse operand as the target.
  Product(D, B, &B);
  EXPECT_EQ(Dense(B), expected);
  B = Sparse(D);
  Product(B, D, &B);
  EXPECT_EQ(Dense(B), expected);
  TProduct(D, D, &expected);
  B = Sparse(D);
  TProduct(B, B, &B);
  EXPECT_EQ(Dense(B), expected);
  ProductT(D, D, &expected);
  B = Sparse(D);
  ProductT(B, B, &B);
  EXPECT_EQ(Dense(B), expected);
  EXPECT_EQ(TakeOutput(), "");
}

// A dense factor times a sparse one stores every position of the rows it meets, zeros too.
TEST_F(MatrixSparseOperationsTest, DenseTimesSparseStoresWholeRowsAndColumns) {
  QorMatrix D(3, 2);
  D[1][1] = 1.0;
  QorMatrixSparse B(2, 4), C;
  B(1, 3) = 2.0;
  // D has a single nonzero at (1, 1) and B only (1, 3), so C gets (1, 3) = 2 plus stored zeros at
  // (2, 3) and (3, 3).
  Product(D, B, &C);
  EXPECT_EQ(C.CountStoredElements(), 3);  // column 3 in every row
  EXPECT_EQ(C.GetValue(1, 3), 2.0);
  QorMatrixSparse A(2, 3);
  A(2, 1) = 1.0;
  // A's only element, (2, 1), meets row 1 of D, so row 2 of C stores both columns: 1 at column 1
  // and a stored zero at column 2.
  Product(A, D, &C);
  EXPECT_EQ(C.CountStoredElements(), 2);  // row 2, every column
  EXPECT_EQ(C.GetValue(2, 1), 1.0);
}

TEST_F(MatrixSparseOperationsTest, VectorProductsEqualTheDenseProducts) {
  QorMatrix D = RandomSparseMatrix(5, 7, 0.4, 9);
  QorMatrixSparse A = Sparse(D);
  QorVector x = RandomVector(7, 1), u = RandomVector(5, 2), y, expected;
  Product(D, x, &expected);
  Product(A, x, &y);
  EXPECT_EQ(y, expected);
  // operator* must give the same vector as Product with an output argument.
  EXPECT_EQ(A * x, expected);
  QorVector z = x;
  // The one-argument form overwrites z with A z, turning 7 entries into 5.
  Product(A, &z);
  EXPECT_EQ(z, expected) << "in place";
  TProduct(D, u, &expected);
  // The reference sums skip zero entries, adding only the terms a sparse TProduct adds, so the
  // results can be compared exactly.
  for (int j = 1; j <= 7; ++j) {
    double sum = 0.0;
    for (int i = 1; i <= 5; ++i)
      if (D[i][j] != 0.0) sum += D[i][j] * u[i];
    EXPECT_EQ(TProduct(A, u)[j], sum);
  }
  z = u;
  TProduct(A, &z);
  EXPECT_EQ(z, TProduct(A, u));
  // u has 5 entries where Product needs 7, and x has 7 where TProduct needs 5, so each call
  // reports a dimension failure.
  Product(A, u, &y);
  TProduct(A, x, &y);
  EXPECT_EQ(TakeOutput(), FatalText(sparseClass + dimensionMessage + "\nFunction: Product") +
                              FatalText(sparseClass + dimensionMessage + "\nFunction: TProduct"));
}

TEST_F(MatrixSparseOperationsTest, SumsAndDifferencesKeepTheUnionOfThePatterns) {
  QorMatrix DA = RandomSparseMatrix(6, 5, 0.4, 1), DB = RandomSparseMatrix(6, 5, 0.4, 2);
  QorMatrixSparse A = Sparse(DA), B = Sparse(DB);
  int unionSize = 0;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 5; ++j) unionSize += DA[i][j] != 0.0 || DB[i][j] != 0.0;
  EXPECT_EQ(Dense(A + B), DA + DB);
  EXPECT_EQ(Dense(A - B), DA - DB);
  // Entries that cancel in A - B stay stored, so the count is the union of the patterns even where
  // DA equals DB.
  EXPECT_EQ((A - B).CountStoredElements(), unionSize);
  QorMatrixSparse C = A;
  C -= A;
  EXPECT_EQ(C.CountStoredElements(), A.CountStoredElements());  // zeros stay stored
  // These compound operators use A as both operands.
  A += A;
  EXPECT_EQ(Dense(A), 2.0 * DA);
  // Scaling by 0.5 after doubling is exact, so the dense form returns bit for bit to DA.
  Product(0.5, &A);
  EXPECT_EQ(Dense(A), DA);
  A -= A;
  EXPECT_EQ(Dense(A), QorMatrix(6, 5));
  EXPECT_TRUE(Ordered(A + B));
  // wrong is 5x6 against A's 6x5, so all four operators report a dimension failure; + and - return
  // a matrix with 0 rows.
  QorMatrixSparse wrong(5, 6);
  A += wrong;
  A -= wrong;
  EXPECT_EQ((A + wrong).Rows(), 0);
  EXPECT_EQ((A - wrong).Rows(), 0);
  EXPECT_EQ(TakeOutput(), FatalText(sparseClass + dimensionMessage + "\nOperator: +=") +
                              FatalText(sparseClass + dimensionMessage + "\nOperator: -=") +
                              FatalText(sparseClass + dimensionMessage + "\nOperator: +") +
                              FatalText(sparseClass + dimensionMessage + "\nOperator: -"));
}

TEST_F(MatrixSparseOperationsTest, RowAndColumnMeasuresMatchTheirDefinitions) {
  QorMatrix D = RandomSparseMatrix(6, 4, 0.5, 21);
  // Row 3 is emptied so that each measure is also checked on an empty row.
  D.SetRow(3, 0.0);
  QorMatrixSparse A = Sparse(D);
  QorVector norm2, norm1, sums, columnSums, columnNorms, rms;
  A.GetRowsNorm2(&norm2);
  A.GetRowsNorm1(&norm1);
  A.GetRowsSum(&sums);
  A.GetColumnsSum(&columnSums);
  A.GetColumnsNorm2(&columnNorms);
  QorVector x = RandomVector(4, 8);
  // For each row, the reference gives the root mean square of x over the columns that row stores,
  // or 0 for an empty row. A row storing columns 1 and 3 gets sqrt((x1² + x3²) / 2).
  A.GetRowsNorm2X(x, &rms);
  double maxRowSum = 0.0;
  for (int i = 1; i <= 6; ++i) {
    double s2 = 0.0, s1 = 0.0, s = 0.0, x2 = 0.0;
    int k = 0;
    for (int j = 1; j <= 4; ++j)
      if (D[i][j] != 0.0)
        s2 += D[i][j] * D[i][j], s1 += std::fabs(D[i][j]), s += D[i][j], x2 += x[j] * x[j], ++k;
    ExpectRelClose(norm2[i], std::sqrt(s2), 1e-15, "row norm 2");
    EXPECT_EQ(norm1[i], s1);
    EXPECT_EQ(sums[i], s);
    ExpectRelClose(rms[i], k ? std::sqrt(x2 / k) : 0.0, 1e-15, "root mean square");
    maxRowSum = std::max(maxRowSum, s);
  }
  // The reference maximum starts at 0; the next case, whose row sums are all negative, is expected
  // to give 0 as well.
  EXPECT_EQ(A.GetMaxRowSum(), maxRowSum);
  for (int j = 1; j <= 4; ++j) {
    double s = 0.0, s2 = 0.0;
    for (int i = 1; i <= 6; ++i) s += D[i][j], s2 += D[i][j] * D[i][j];
    EXPECT_EQ(columnSums[j], s);
    EXPECT_EQ(columnNorms[j], std::sqrt(s2));
  }
  QorMatrix negative(2, 2, -1, 0, -3, 1);
  EXPECT_EQ(Sparse(negative).GetMaxRowSum(), 0.0);
  // A 3-entry vector against 4 columns is reported as a dimension failure.
  A.GetRowsNorm2X(QorVector(3), &rms);
  EXPECT_EQ(TakeOutput(), FatalText(sparseClass + dimensionMessage + "\nFunction: GetRowsNorm2X"));
}

// A triangular matrix with a dominant diagonal and random couplings.
QorMatrix Triangle(int n, bool upper, unsigned seed) {
  QorMatrix D = RandomSparseMatrix(n, n, 0.5, seed);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (upper ? j < i : j > i) D[i][j] = 0.0;
  // The diagonal is set after the zeroing, so it is nonzero even where the random pattern left it
  // empty.
  for (int i = 1; i <= n; ++i) D[i][i] = 20.0 + i;
  return D;
}

// ||D x - b|| / (||D|| ||x||), infinity norms.
double Residual(const QorMatrix &D, const QorVector &x, const QorVector &b, bool transposed) {
  QorVector r;
  if (transposed)
    TProduct(D, x, &r);
  else
    Product(D, x, &r);
  r -= b;
  double normD = 0.0;
  for (int i = 1; i <= D.Rows(); ++i) {
    double sum = 0.0;
    for (int j = 1; j <= D.Columns(); ++j) sum += std::fabs(D[i][j]);
    normD = std::max(normD, sum);
  }
  // Dividing by ||D|| ||x|| keeps the bound independent of the scale of D and b.
  return r.NormInfinity() / (normD * x.NormInfinity());
}

TEST_F(MatrixSparseOperationsTest, TriangularSolvesLeaveSmallResiduals) {
  for (int n : {1, 2, 9, 30}) {
    QorMatrix U = Triangle(n, true, n), L = Triangle(n, false, n + 100);
    QorMatrixSparse SU = Sparse(U), SL = Sparse(L);
    QorVector b = RandomVector(n, n), x;
    // Each solve overwrites x in place, so x is reset to b before every call; the tolerance grows
    // with n.
    x = b;
    SU.SolveRight(&x);
    EXPECT_LT(Residual(U, x, b, false), 1e-16 * n) << n;
    x = b;
    SL.SolveLeft(&x);
    EXPECT_LT(Residual(L, x, b, false), 1e-16 * n) << n;
    x = b;
    SU.TransposeSolveRight(&x);
    EXPECT_LT(Residual(U, x, b, true), 1e-16 * n) << n;
    x = b;
    SL.TransposeSolveLeft(&x);
    EXPECT_LT(Residual(L, x, b, true), 1e-16 * n) << n;
    // Unit forms: the diagonal counts as 1 and the other triangle is ignored.
    QorMatrix unitL = L, unitU = U;
    unitL.SetDiagonal(0, 1.0);
    unitU.SetDiagonal(0, 1.0);
    // L + U has the diagonal 2(20 + i); the unit solves ignore it and the other triangle, so full
    // must act as unitL in the Left forms.
    QorMatrixSparse full = Sparse(L + U);
    x = b;
    full.SolveUnitLeft(&x, 0);
    EXPECT_LT(Residual(unitL, x, b, false), 1e-16 * n) << n;
    x = b;
    full.TransposeSolveUnitLeft(&x, 0);
    EXPECT_LT(Residual(unitL, x, b, true), 1e-16 * n) << n;
    x = b;
    SU.TransposeSolveUnitRight(&x, 0);
    EXPECT_LT(Residual(unitU, x, b, true), 1e-16 * n) << n;
  }
  EXPECT_EQ(TakeOutput(), "");
}

// Leading (trailing) zeros of b are skipped: the rows that hold them are never read, so a row
// that would be fatal there goes unnoticed.
TEST_F(MatrixSparseOperationsTest, SolvesSkipTheZerosAtTheStartOfTheSweep) {
  QorMatrix L = Triangle(5, false, 3);
  L[2][4] = 1.0;  // row 2 is not lower triangular
  QorMatrixSparse SL = Sparse(L);
  QorVector b(5, 0, 0, 1, 2, 3), x = b;
  SL.SolveLeft(&x);
  EXPECT_EQ(x[1], 0.0);
  EXPECT_EQ(x[2], 0.0);
  QorMatrix lower = L;
  lower[2][4] = 0.0;
  // With L itself, the residual of row 2 would include 1 * x[4]. The check therefore uses L
  // without the stray entry, which the solve never read.
  EXPECT_LT(Residual(lower, x, b, false), 1e-15);
  QorMatrix U = Triangle(5, true, 4);
  U[5][1] = 1.0;  // row 5 is not upper triangular
  // SolveRight sweeps from the last row, so the trailing zeros skip rows 5, 4 and 3, including row
  // 5, which is not upper triangular.
  QorVector c(5, 1, 2, 0, 0, 0);
  x = c;
  Sparse(U).SolveRight(&x);
  EXPECT_EQ(x[5], 0.0);
  QorVector zeros(5);
  // An all-zero right-hand side comes back unchanged and with no report.
  Sparse(U).SolveRight(&zeros);
  EXPECT_EQ(zeros, QorVector(5));
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixSparseOperationsTest, SingularAndMisshapenTrianglesAreReported) {
  QorMatrix U = Triangle(3, true, 1);
  U[2][2] = 0.0;
  QorMatrixSparse SU = Sparse(U);
  QorVector b(3, 1, 1, 1), x = b;
  SU.SolveRight(&x);
  // The zero diagonal gives a non-fatal report, and x[2] is set to 0.
  EXPECT_EQ(x[2], 0.0);
  EXPECT_EQ(TakeOutput(), sparseClass + "Singular QorMatrix");
  // Flag 'N' silences the report; it is set back to 'Y' so that later reports are captured.
  qorPrintFlag = 'N';
  x = b;
  SU.SolveRight(&x);
  EXPECT_EQ(TakeOutput(), "");
  qorPrintFlag = 'Y';
  x = b;
  SU.TransposeSolveRight(&x);
  EXPECT_EQ(x[2], 0.0);
  EXPECT_EQ(TakeOutput(), sparseClass + "Singular QorMatrixSparse");

  // operator+= adds one entry below the diagonal of U and returns U for the conversion, so
  // SolveRight reports non Right.
  QorMatrixSparse notRight = Sparse(U.operator+=(QorMatrix(3, 3, 0, 0, 0, 0, 0, 0, 1, 0, 0)));
  x = b;
  notRight.SolveRight(&x);
  EXPECT_EQ(TakeOutput(), FatalText(sparseClass + "QorMatrix non Right"));
  // (1, 3) lies above the diagonal of an otherwise identity matrix.
  QorMatrixSparse lower(3, 3);
  lower.SetDiagonal(0, 1.0);
  lower(1, 3) = 1.0;
  x = b;
  lower.SolveLeft(&x);
  EXPECT_EQ(TakeOutput(), FatalText(sparseClass + "QorMatrix non Left"));
  x = b;
  lower.TransposeSolveLeft(&x);
  // TransposeSolveLeft reports with its own message and without the class line.
  EXPECT_EQ(TakeOutput(), FatalText("The matrix is not a Left Matrix!"));
  QorMatrixSparse upper(3, 3);
  upper(2, 3) = 1.0;
  x = b;
  upper.TransposeSolveRight(&x);
  // upper has no diagonal at all, so the singular report comes first and the shape report second.
  EXPECT_EQ(TakeOutput(), sparseClass + "Singular QorMatrixSparse" +
                              FatalText("The matrix is not a Right Matrix!"));
  QorMatrixSparse wide(3, 4);
  x = b;
  wide.SolveUnitLeft(&x, 0);
  EXPECT_EQ(TakeOutput(), FatalText(sparseClass + dimensionMessage + "\nFunction: Solve"));
}

// The estimate lies between 1 and the exact infinity-norm condition number.
TEST_F(MatrixSparseOperationsTest, ConditionEstimatesAreBoundedByTheExactValue) {
  for (int n : {1, 4, 12}) {
    for (bool upper : {true, false}) {
      QorMatrix T = Triangle(n, upper, 50 + n);
      QorMatrix inverse(n, n);
      // The exact inverse is built column by column by solving T x = e_k with the dense Solve.
      for (int k = 1; k <= n; ++k) {
        QorVector e(n);
        e[k] = 1.0;
        Solve(T, &e);
        inverse.SetColumn(k, e);
      }
      // The infinity norm is the largest absolute row sum.
      auto normInf = [](const QorMatrix &M) {
        double largest = 0.0;
        for (int i = 1; i <= M.Rows(); ++i) {
          double s = 0.0;
          for (int j = 1; j <= M.Columns(); ++j) s += std::fabs(M[i][j]);
          largest = std::max(largest, s);
        }
        return largest;
      };
      double exact = normInf(T) * normInf(inverse);
      QorMatrixSparse S = Sparse(T);
      double estimate = upper ? S.ConditionNumberRight() : S.ConditionNumberLeft();
      EXPECT_GE(estimate, 1.0);
      // The small relative slack allows for rounding in the exact value.
      EXPECT_LE(estimate, exact * (1 + 1e-12)) << n << (upper ? " upper" : " lower");
    }
  }
  // For -I, both it and its inverse have norm 1, so the estimate must be exactly 1.
  QorMatrixSparse minusI(3, 3);
  minusI.SetDiagonal(0, -1.0);
  EXPECT_EQ(minusI.ConditionNumberRight(), 1.0);
  EXPECT_EQ(minusI.ConditionNumberLeft(), 1.0);
  // With row 2 emptied, ConditionNumberRight returns the constant shown without a report, while
  // ConditionNumberLeft returns a finite value and reports.
  minusI.ClearRow(2);
  EXPECT_EQ(minusI.ConditionNumberRight(), 1.7976931348623153e308);
  EXPECT_EQ(TakeOutput(), "");
  EXPECT_LT(minusI.ConditionNumberLeft(), 1e300);
  EXPECT_EQ(TakeOutput(), sparseClass + "Singular QorMatrixSparse");
  // A temporary 2x3 matrix is refused as a dimension failure.
  QorMatrixSparse(2, 3).ConditionNumberRight();
  EXPECT_EQ(TakeOutput(),
            FatalText(sparseClass + dimensionMessage + "\nFunction: ConditionNumberRight"));
}

TEST_F(MatrixSparseOperationsTest, ReshapingRelinksAndRestores) {
  QorMatrix D = RandomSparseMatrix(6, 7, 0.4, 13);
  QorMatrixSparse A = Sparse(D), B(2, 2);
  B(1, 1) = 9.0;
  // The columns after 3 move into B and replace its old 2x2 contents, so B becomes 6x4 holding D's
  // columns 4 to 7.
  A.SplitByColumns(&B, 3);
  EXPECT_EQ(Dense(A), QorMatrix(6, 3, D));
  EXPECT_EQ(Dense(B), QorMatrix(6, 4, 1, 4, D));
  // Merge puts B's columns back after A's and leaves B as 0x0.
  A.Merge(&B);
  EXPECT_EQ(Dense(A), D);
  EXPECT_EQ(std::make_tuple(B.Rows(), B.Columns()), std::make_tuple(0, 0));
  A.SplitByRows(&B, 2);
  EXPECT_EQ(Dense(A), QorMatrix(2, 7, D));
  EXPECT_EQ(Dense(B), QorMatrix(4, 7, 3, 1, D));
  A.Append(&B);
  EXPECT_EQ(Dense(A), D);
  // Transposing relinks the elements in place, and the rows must still come out in column order.
  Transpose(&A);
  QorMatrix T = D;
  TransposeInPlace(&T);
  EXPECT_EQ(Dense(A), T);
  EXPECT_TRUE(Ordered(A));
  Transpose(&A);
  EXPECT_EQ(Dense(A), D);

  QorMatrix E = D;
  A.DeleteRow(2);
  E.RemoveRow(2);
  A.DeleteColumn(5);
  E.RemoveColumn(5);
  EXPECT_EQ(Dense(A), E);
  // Row 0 and column 7 do not exist in the now 5x6 matrix; these calls leave it unchanged and, as
  // the final check shows, write nothing.
  A.DeleteRow(0);
  A.DeleteColumn(7);
  EXPECT_EQ(Dense(A), E);
  A.SwapRows(1, 4);
  E.SwapRows(1, 4);
  A.SwapColumns(2, 6);
  E.SwapColumns(2, 6);
  EXPECT_EQ(Dense(A), E);
  EXPECT_TRUE(Ordered(A));
  // Some pairs swap a stored element with an absent position, so an element can move to a new
  // place in a row list and must keep the column order.
  for (auto [i1, j1, i2, j2] : std::vector<std::tuple<int, int, int, int>>{
           {1, 1, 5, 6}, {2, 3, 2, 1}, {3, 2, 4, 2}, {5, 5, 1, 2}}) {
    A.SwapElements(i1, j1, i2, j2);
    ExchangeValues(&E[i1][j1], &E[i2][j2]);
    QorMatrix pattern = Dense(A);
    EXPECT_EQ(pattern, E);
    EXPECT_TRUE(Ordered(A));
  }
  A.AppendEmptyRows(2);
  EXPECT_EQ(A.Rows(), 7);
  A.DeleteLastRows(2);
  EXPECT_EQ(Dense(A), E);
  A.AppendEmptyRow();
  // Deleting more rows than exist empties the matrix to 0x0, columns included.
  A.DeleteLastRows(9);
  EXPECT_EQ(std::make_tuple(A.Rows(), A.Columns()), std::make_tuple(0, 0));
  A.AppendEmptyRows(2);
  EXPECT_EQ(A.Rows(), 2);

  QorMatrixSparse small(2, 2);
  small(1, 1) = 1e-3;
  small(1, 2) = -2e-3;
  small(2, 2) = 5.0;
  // Of 1e-3, -2e-3 and 5.0 only 1e-3 is removed, so an entry whose size equals that of the
  // argument is kept.
  small.RemoveSmallElements(-2e-3);
  EXPECT_EQ(small.CountStoredElements(), 2);
  EXPECT_EQ(small.Existing(1, 1), 0);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(MatrixSparseOperationsTest, RowsMoveBetweenMatricesInTheirOrder) {
  QorMatrix D = RandomSparseMatrix(6, 4, 0.5, 17), DB = RandomSparseMatrix(2, 4, 0.5, 18);
  QorMatrixSparse A = Sparse(D), B = Sparse(DB);
  QorVectorInt list(3, 5, 2, 6);
  // The list is sorted in place to 2, 5, 6, and those rows are appended to B in that order,
  // leaving rows 1, 3 and 4 in A.
  MoveRowsFromFirstMatrixAndAppendToSecond(&list, &A, &B);
  EXPECT_EQ(Values(list), (std::vector<int>{2, 5, 6}));
  QorVectorInt keptRows(3, 1, 3, 4), movedRows(3, 2, 5, 6);
  QorMatrix expectA, expectB = DB;
  expectA.AppendRowsFromMatrix(keptRows, D);
  expectB.AppendRowsFromMatrix(movedRows, D);
  EXPECT_EQ(Dense(A), expectA);
  EXPECT_EQ(Dense(B), expectB);

  // Each bad call is refused and changes neither matrix: a repeated row, a row beyond A, more rows
  // than A holds, the same matrix twice, and a target with a different column count.
  QorVectorInt repeated(2, 1, 1), outside(1, 7), tooMany(4, 1, 2, 3, 3);
  MoveRowsFromFirstMatrixAndAppendToSecond(&repeated, &A, &B);
  MoveRowsFromFirstMatrixAndAppendToSecond(&outside, &A, &B);
  MoveRowsFromFirstMatrixAndAppendToSecond(&tooMany, &A, &B);
  MoveRowsFromFirstMatrixAndAppendToSecond(&repeated, &A, &A);
  QorMatrixSparse narrow(2, 3);
  MoveRowsFromFirstMatrixAndAppendToSecond(&outside, &A, &narrow);
  EXPECT_EQ(Dense(A), expectA);
  EXPECT_EQ(Dense(B), expectB);
  const std::string name = "MoveRowsFromFirstMatrixAndAppendToSecond";
  EXPECT_EQ(
      TakeOutput(),
      FatalText(sparseClass + "\nIndex out of range\n\nFunction: " + name) +
          FatalText(sparseClass + "\nIndex out of range\n\nFunction: " + name) +
          FatalText("You cannot move so many rows! " + sparseClass + "\nFunction: " + name) +
          FatalText("You must use different matrices " + sparseClass + "\nFunction: " + name) +
          FatalText("The number of columns must be equal " + sparseClass + "\nFunction: " + name));
}

TEST_F(MatrixSparseOperationsTest, ReshapingRefusesBadArguments) {
  QorMatrixSparse A(3, 3), B(2, 3), C(3, 2);
  // Splitting a matrix into itself is refused.
  A.SplitByColumns(&A, 1);
  A.SplitByRows(&B, -1);
  // Append needs equal column counts and Merge equal row counts; C and B fail these checks.
  A.Append(&C);
  A.Merge(&B);
  A.SwapRows(0, 1);
  A.SwapColumns(1, 4);
  A.SwapElements(1, 1, 4, 1);
  A.SwapElements(9, 9, 9, 9);  // the same position: no check
  auto error = [&](const std::string &message, const std::string &name) {
    return FatalText(sparseClass + message + "\nFunction: " + name);
  };
  EXPECT_EQ(
      TakeOutput(),
      FatalText("You must use different matrices " + sparseClass + "\nFunction: SplitByColumns") +
          error(dimensionMessage, "SplitByRows") + error(dimensionMessage, "Append") +
          error(dimensionMessage, "Merge") + error("\nIndex out of range\n", "SwapRows") +
          error("\nIndex out of range\n", "SwapColumns") +
          error("\nIndex out of range\n", "SwapElements"));
  QorMatrixSparse X(2, 2), Y(3, 1);
  X(1, 2) = 1.0;
  int xNumber = X.GetObjectNumber();
  // The exchange swaps shapes and elements, but each object keeps its own number.
  ExchangeStorage(&X, &Y);
  EXPECT_EQ(std::make_tuple(X.Rows(), X.Columns(), Y.GetValue(1, 2), X.GetObjectNumber()),
            std::make_tuple(3, 1, 1.0, xNumber));
}

}  // namespace
