/*
 * Exercises the band Gauss factorization: how it sizes storage for a band, when it stores the
 * transpose, element and diagonal access in the user's indices, printing, vector and matrix solves
 * in both directions, zero pivots, the locked factored state, hand-over from band and sparse
 * matrices, parallel elimination and element-list files. Each test drives the object through
 * public calls and compares the messages read back with TakeOutput against the exact text
 * expected. The first solve factors the object, and later solves in either direction reuse that
 * factor until ClearMatrix.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/paths_and_threads.h"
#include "support/qor_test.h"
#include "support/random_data.h"
#include "support/solve_checks.h"

namespace {

class BandGaussTest : public QorThreadsTest {};

const std::string bandGaussClass = "QorFactorizedBandGauss class\n";
const std::string dimensionMessage = "\nDimension check failure\n";
// Reported when an element or diagonal is written after factoring, since the stored values are
// then the factor, as the print test shows.
const std::string destroyed = FatalText(bandGaussClass + "QorMatrix Destroyed");

// Expected dimension failure: class line, dimension line, then the function or operator the caller
// names, wrapped by FatalText.
std::string DimensionError(const std::string &kindAndName) {
  return FatalText(bandGaussClass + dimensionMessage + kindAndName);
}

// Copies only the band positions of A into a full matrix, so dense Gauss and residual checks run
// on the same values.
QorMatrix Dense(const QorMatrixBand &A) {
  QorMatrix D(A.Rows(), A.Columns());
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = A.FirstColumn(i); j <= A.LastColumn(i); ++j) D[i][j] = A[i][j];
  return D;
}

// Storage

TEST_F(BandGaussTest, WidthsMakeRoomForTheFillInAndStoreTheNarrowerSideBelow) {
  // Requested n and widths, then the transposed flag, stored widths, upper width of the factor and
  // total stored width per row.
  struct Case {
    int n, lower, upper;
    int transposed, storedLower, storedUpper, upperFactor, width;
  };
  // Width is storedLower + upperFactor + 1: for n = 4 with widths 1 and 1 the factor needs upper
  // width 2 for fill-in, so 1 + 2 + 1 = 4. Widths are clipped to 0 and n - 1 ({5, 7, -2} stores 4
  // and 0), a band with one side zero gets no fill room ({5, 0, 2} keeps 2), fill is clipped too
  // ({5, 4, 4} gives width 9), and of these only {6, 3, 1} is stored transposed, as 1 below and 3
  // above.
  for (const Case &c :
       {Case{4, 1, 1, 0, 1, 1, 2, 4}, Case{6, 3, 1, 1, 1, 3, 4, 6}, Case{5, 7, -2, 0, 4, 0, 0, 5},
        Case{5, 0, 2, 0, 0, 2, 2, 3}, Case{5, 2, 2, 0, 2, 2, 4, 7}, Case{5, 4, 4, 0, 4, 4, 4, 9},
        Case{3, -1, -1, 0, 0, 0, 0, 1}, Case{0, 2, 2, 0, 0, 0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.lower) + " " +
                 std::to_string(c.upper));
    QorFactorizedBandGauss F(c.n, c.n, c.lower, c.upper);
    EXPECT_EQ(F.Rows(), c.n);
    EXPECT_EQ(F.IsTransposed(), c.transposed);
    EXPECT_EQ(F.Lower(), c.storedLower);
    EXPECT_EQ(F.Upper(), c.storedUpper);
    EXPECT_EQ(F.UpperFactor(), c.upperFactor);
    EXPECT_EQ(F.Width(), c.width);
  }
  // A non-square shape is refused at construction, naming Initialize, and leaves an empty object.
  QorFactorizedBandGauss G(3, 4, 1, 1);
  EXPECT_EQ(TakeOutput(), DimensionError("\nFunction: Initialize"));
  EXPECT_EQ(G.Rows(), 0);
}

TEST_F(BandGaussTest, NumbersComeFromTheClassCounterAndStayThroughReshaping) {
  // The counter is read first, so the two new objects must get the next two numbers whatever
  // earlier tests created.
  const int created = QorFactorizedBandGauss::createdObjects;
  QorFactorizedBandGauss F, G(4, 4, 1, 2);
  EXPECT_EQ(F.GetObjectNumber(), created + 1);
  EXPECT_EQ(G.GetObjectNumber(), created + 2);
  // Reshaping and then assigning G keep F's own number; only shape and values come from G, as
  // Upper() == 2 shows.
  F.ReInitialize(5, 5, 1, 1);
  F = G;
  // Emptying keeps G's number, and none of reshaping, assignment or emptying adds to
  // createdObjects.
  MakeEmpty(&G);
  EXPECT_EQ(F.GetObjectNumber(), created + 1);
  EXPECT_EQ(G.GetObjectNumber(), created + 2);
  EXPECT_EQ(F.Upper(), 2);
  EXPECT_EQ(G.Rows(), 0);
  // A non-square reshape is refused and F keeps the 4 by 4 shape it got from G.
  F.ReInitialize(4, 5, 1, 1);
  EXPECT_EQ(TakeOutput(), DimensionError("\nFunction: ReInitialize"));
  EXPECT_EQ(F.Rows(), 4);
  EXPECT_EQ(QorFactorizedBandGauss::createdObjects, created + 2);
}

// A transposed object still addresses the user's (i, j), in element access and diagonals.
TEST_F(BandGaussTest, ElementsAndDiagonalsAreTheUsersEvenWhenStoredTransposed) {
  // Lower 3 over upper 1 stores the transpose, yet every call below uses the user's (row, column).
  QorFactorizedBandGauss F(6, 6, 3, 1);
  ASSERT_EQ(F.IsTransposed(), 1);
  F.SetDiagonal(-3, 3.0);
  // Diagonal -2 has n - 2 = 4 entries, from (3, 1) to (6, 4); a scalar fills a whole diagonal.
  F.SetDiagonal(-2, QorVector(4, 1.0, 2.0, 3.0, 4.0));
  F.SetDiagonal(0, 5.0);
  F(1, 2) = 7.0;
  EXPECT_EQ(TakeOutput(), "");
  const std::string operatorError = DimensionError("\nOperator: ()");
  // (1, 3) lies two above the diagonal, outside upper width 1, and (5, 1) four below, outside
  // lower width 3; both writes are refused.
  F(1, 3) = 1.0;
  EXPECT_EQ(TakeOutput(), operatorError);
  F(5, 1) = 1.0;
  EXPECT_EQ(TakeOutput(), operatorError);
  EXPECT_EQ(F(4, 1), 3.0);
  EXPECT_EQ(F(3, 1), 1.0);
  EXPECT_EQ(F(6, 4), 4.0);
  EXPECT_EQ(F(6, 6), 5.0);
  EXPECT_EQ(F(1, 2), 7.0);
  // Only the user's band can be set.
  const std::string diagonalError = DimensionError("\nFunction: SetDiagonal");
  F.SetDiagonal(2, 1.0);
  EXPECT_EQ(TakeOutput(), diagonalError);
  F.SetDiagonal(-4, 1.0);
  EXPECT_EQ(TakeOutput(), diagonalError);
  // Diagonal -1 needs 5 values, so a vector of 4 is refused like an out-of-band index.
  F.SetDiagonal(-1, QorVector(4));
  EXPECT_EQ(TakeOutput(), diagonalError);
}

TEST_F(BandGaussTest, PrintOutsShowTheMatrixThenTheFactor) {
  QorFactorizedBandGauss F(3, 3, 1, 1);
  F.SetDiagonal(0, 2.0);
  F.SetDiagonal(1, 1.0);
  F.SetDiagonal(-1, 1.0);
  const std::string head = "\nQorFactorizedBand No." + std::to_string(F.GetObjectNumber()) +
                           "\nrows 3 columns 3\nlowerBand 1 upperBand 1\n";
  const std::string dot = "      .      ";
  F.QorPrint();
  EXPECT_EQ(TakeOutput(), head + "   2.0000e+00   1.0000e+00" + dot + "\n" +
                              "   1.0000e+00   2.0000e+00   1.0000e+00\n" + dot +
                              "   1.0000e+00   2.0000e+00\n");
  // With no row exchange, row 2 gets multiplier 1 / 2 = 0.5 and pivot 2 - 0.5 = 1.5, row 3
  // multiplier 1 / 1.5 = 0.6667 and pivot 2 - 0.6667 = 1.3333; row 1 shows its fill column as 0.
  F.Factorize();
  F.QorPrint();
  EXPECT_EQ(TakeOutput(), head + "\nThe matrix is factorized\n" +
                              "   2.0000e+00   1.0000e+00   0.0000e+00\n"
                              "   5.0000e-01   1.5000e+00   1.0000e+00\n" +
                              dot + "   6.6667e-01   1.3333e+00\n");
  // The print of a transposed object says so and gives the stored widths, 1 below and 3 above.
  QorFactorizedBandGauss G(5, 5, 3, 1);
  G.QorPrint();
  EXPECT_NE(TakeOutput().find("\nrows 5 columns 5\nThe Matrix has been transposed!\n"
                              "lowerBand 1 upperBand 3\n"),
            std::string::npos);
}

// Solves

struct Shape {
  int n, lower, upper;
};

// n, lower and upper: diagonal and one-sided bands, full bands such as 7 with 6 and 6, uneven
// bands at n = 40, a lower triangle at n = 60 and a full 2 by 2.
const Shape solveShapes[] = {{1, 0, 0}, {5, 0, 0}, {6, 3, 0},   {6, 0, 2},  {8, 1, 1},   {9, 2, 3},
                             {9, 3, 1}, {7, 6, 6}, {40, 5, 12}, {40, 9, 2}, {60, 59, 0}, {2, 1, 1}};

TEST_F(BandGaussTest, SolvesAgreeWithDenseGaussAndLeaveSmallResiduals) {
  // Each band and right side takes the next seed, so every case gets its own data and runs repeat
  // exactly.
  unsigned seed = 100;
  for (const Shape &s : solveShapes) {
    SCOPED_TRACE(std::to_string(s.n) + " " + std::to_string(s.lower) + " " +
                 std::to_string(s.upper));
    QorMatrixBand A = RandomBand(s.n, s.lower, s.upper, seed++);
    // Triangular systems stay well conditioned with a dominant diagonal.
    if (s.lower == 0 || s.upper == 0) A.SetDiagonal(0, 4.0);
    const QorMatrix D = Dense(A);
    QorMatrix DT(D);
    TransposeInPlace(&DT);
    const QorVector b = RandomVector(s.n, seed++);
    // F is factored by Solve and G by TransposeSolve, so the reuse checks at the loop's end solve
    // each direction on a factor made by the other.
    QorFactorizedBandGauss F(A), G(A);
    QorVector x, y;
    Solve(&F, b, &x);
    TransposeSolve(&G, b, &y);
    // Both solutions must leave a residual ratio under 30 and agree with dense Gauss to 1e-10 of
    // the largest entry.
    EXPECT_LT(ResidualRatio(D, x, b), 30.0);
    EXPECT_LT(ResidualRatio(DT, y, b), 30.0);
    QorVector xd, yd;
    Solve(D, b, &xd);
    TransposeSolve(D, b, &yd);
    for (int i = 1; i <= s.n; ++i) {
      EXPECT_NEAR(x[i], xd[i], 1e-10 * xd.MaxAbs()) << i;
      EXPECT_NEAR(y[i], yd[i], 1e-10 * yd.MaxAbs()) << i;
    }
    // The factor made once serves the further solves, in both directions.
    QorVector again(b), transposedAgain(b);
    Solve(&G, &again);
    TransposeSolve(&F, &transposedAgain);
    EXPECT_TRUE(SameBits(again, x));
    EXPECT_TRUE(SameBits(transposedAgain, y));
  }
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(BandGaussTest, TriangularBandsAreSolvedBySubstitutionExactly) {
  // Small integers: every operation is exact, so x = (1, 2, 3) comes back bitwise.
  QorMatrixBand L(3, 3, 1, 0), U(3, 3, 0, 2);
  L.SetDiagonal(0, QorVector(3, 2.0, 4.0, 8.0));
  L.SetDiagonal(-1, QorVector(2, 1.0, 3.0));
  U.SetDiagonal(0, QorVector(3, 2.0, 4.0, 8.0));
  U.SetDiagonal(1, QorVector(2, 1.0, 3.0));
  U.SetDiagonal(2, 1.0);
  const std::vector<double> expected{1.0, 2.0, 3.0};
  struct Case {
    const QorMatrixBand &A;
    bool transposed;
    QorVector b;
  };
  // Right sides are products with x = (1, 2, 3): for L, row 3 is 3 * 2 + 8 * 3 = 30; for the
  // transpose of U, row 3 is 1 * 1 + 3 * 2 + 8 * 3 = 31.
  for (const Case &c :
       {Case{L, false, QorVector(3, 2.0, 9.0, 30.0)}, Case{L, true, QorVector(3, 4.0, 17.0, 24.0)},
        Case{U, false, QorVector(3, 7.0, 17.0, 24.0)},
        Case{U, true, QorVector(3, 2.0, 9.0, 31.0)}}) {
    QorFactorizedBandGauss F(c.A);
    QorVector x(c.b);
    if (c.transposed)
      TransposeSolve(&F, &x);
    else
      Solve(&F, &x);
    EXPECT_EQ(Values(x), expected) << c.transposed;
  }
}

TEST_F(BandGaussTest, ZeroPivotsAreReportedAndGiveZero) {
  struct Case {
    std::vector<double> diagonal, b;
    bool transposed;
    std::string output;
    std::vector<double> x;
  };
  // Diagonal 2, 0, 4 puts a zero pivot in row 2: the case with b2 = 2 is reported as incompatible,
  // the one with b2 = 0 only as singular, and both return 0 there and 1 / 2 and 3 / 4 elsewhere.
  const Case cases[] = {
      {{2.0, 0.0, 4.0},
       {1.0, 2.0, 3.0},
       false,
       "\nSingular matrix and incompatible system",
       {0.5, 0.0, 0.75}},
      {{2.0, 0.0, 4.0}, {1.0, 0.0, 3.0}, true, "\nSingular matrix", {0.5, 0.0, 0.75}},
  };
  for (const Case &c : cases) {
    QorFactorizedBandGauss F(3, 3, 0, 0);
    F.SetDiagonal(0, QorVector(3, c.diagonal[0], c.diagonal[1], c.diagonal[2]));
    QorVector x(3, c.b[0], c.b[1], c.b[2]);
    if (c.transposed)
      TransposeSolve(&F, &x);
    else
      Solve(&F, &x);
    EXPECT_EQ(TakeOutput(), c.output);
    EXPECT_EQ(Values(x), c.x);
  }
  // A zero last row leaves a zero pivot in the general factor.
  QorFactorizedBandGauss G(3, 3, 1, 1), H;
  G.SetDiagonal(0, QorVector(3, 2.0, 2.0, 0.0));
  G.SetDiagonal(1, QorVector(2, 1.0, 1.0));
  G(2, 1) = 1.0;
  // H is copied before any solve, since a factored object can no longer be assigned.
  H = G;
  QorVector x(3, 1.0, 1.0, 1.0), y(x);
  Solve(&G, &x);
  EXPECT_EQ(TakeOutput(), "\nSingular matrix and incompatible system");
  // Row 3 is all zero, so the last pivot is zero and that unknown comes back 0.
  EXPECT_EQ(x[3], 0.0);
  TransposeSolve(&H, &y);
  // Transposed, the same zero pivot is reported only as singular, even with a nonzero right side.
  EXPECT_EQ(TakeOutput(), "\nSingular matrix");
  EXPECT_EQ(y[3], 0.0);
}

TEST_F(BandGaussTest, MatrixSolvesSolveEachColumn) {
  QorMatrixBand A = RandomBand(12, 2, 3, 200);
  const QorMatrix B = RandomRectangularMatrix(12, 4, 201);
  QorFactorizedBandGauss F(A);
  QorMatrix X, Y(B);
  Solve(&F, B, &X);
  // The matrix overloads must give, bit for bit, what vector solves give column by column on the
  // same factor.
  TransposeSolve(&F, &Y);
  for (int j = 1; j <= 4; ++j) {
    QorVector column = B.GetColumn(j), transposedColumn = B.GetColumn(j);
    Solve(&F, &column);
    TransposeSolve(&F, &transposedColumn);
    EXPECT_TRUE(SameBits(X.GetColumn(j), column)) << j;
    EXPECT_TRUE(SameBits(Y.GetColumn(j), transposedColumn)) << j;
  }
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(BandGaussTest, RightHandSidesOfTheWrongSizeAreRefused) {
  QorFactorizedBandGauss F(4, 4, 1, 1);
  // The object has 4 rows; b and B have 3, x and X have 2.
  QorVector b(3, 1.0, 2.0, 3.0), x(2, 5.0, 6.0);
  QorMatrix B(3, 2), X(2, 2, 1.0, 2.0, 3.0, 4.0);
  const std::string solve = DimensionError("\nFunction: Solve");
  const std::string transposeSolve = DimensionError("\nFunction: TransposeSolve");
  Solve(&F, &b);
  EXPECT_EQ(TakeOutput(), solve);
  Solve(&F, b, &x);
  EXPECT_EQ(TakeOutput(), solve);
  TransposeSolve(&F, b, &x);
  EXPECT_EQ(TakeOutput(), transposeSolve);
  Solve(&F, B, &X);
  EXPECT_EQ(TakeOutput(), solve);
  TransposeSolve(&F, &B);
  EXPECT_EQ(TakeOutput(), transposeSolve);
  // Refused solves leave their output arguments untouched.
  EXPECT_EQ(Values(x), (std::vector<double>{5.0, 6.0}));
  EXPECT_EQ(X, QorMatrix(2, 2, 1.0, 2.0, 3.0, 4.0));
  // Every refusal came before factoring, so the object is still unfactored.
  EXPECT_EQ(F.GetFactoredFlag(), 0);
}

// The factored state

TEST_F(BandGaussTest, AFactoredObjectRefusesAccessCopiesAndAssignmentsUntilCleared) {
  QorMatrixBand A = RandomBand(5, 1, 2, 300);
  QorFactorizedBandGauss F(A);
  QorVector x = RandomVector(5, 301);
  Solve(&F, &x);
  EXPECT_EQ(F.GetFactoredFlag(), 1);
  F(1, 1) = 1.0;
  EXPECT_EQ(TakeOutput(), destroyed);
  F.SetDiagonal(0, 1.0);
  EXPECT_EQ(TakeOutput(), destroyed);
  F.SetDiagonal(0, QorVector(5));
  EXPECT_EQ(TakeOutput(), destroyed);
  // Copy construction from a factored object is refused and leaves the copy empty.
  QorFactorizedBandGauss copy(F);
  EXPECT_EQ(TakeOutput(), FatalText("\n" + bandGaussClass +
                                    "Copy-Initilaizer constructor can not be used \n"
                                    "with factorized matrix"));
  EXPECT_EQ(copy.Rows(), 0);
  QorFactorizedBandGauss G(2, 2, 1, 1);
  G = F;
  EXPECT_EQ(TakeOutput(), FatalText("\n" + bandGaussClass +
                                    "Assignment can not be used \nwith factorized matrix"));
  // The refused assignment leaves G with its own 2 by 2 shape.
  EXPECT_EQ(G.Rows(), 2);
  // Cleared, the object is filled and solved again.
  F.ClearMatrix();
  EXPECT_EQ(F.GetFactoredFlag(), 0);
  // Assigning a band refills the cleared object, and the next solve factors it anew.
  F = A;
  const QorVector b = RandomVector(5, 302);
  Solve(&F, b, &x);
  EXPECT_LT(ResidualRatio(Dense(A), x, b), 30.0);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(BandGaussTest, HandOverEmptiesTheBandMatrix) {
  QorMatrixBand A = RandomBand(7, 2, 1, 400);
  const QorMatrix D = Dense(A);
  QorFactorizedBandGauss F;
  // F takes the band and A is emptied, while F still solves with the values kept in D.
  ReplaceQorMatrixWithQorFactorized(&A, &F);
  EXPECT_EQ(A.Rows(), 0);
  EXPECT_EQ(A.Block(), nullptr);
  const QorVector b = RandomVector(7, 401);
  QorVector x;
  Solve(&F, b, &x);
  EXPECT_LT(ResidualRatio(D, x, b), 30.0);
}

TEST_F(BandGaussTest, SparseMatricesAreTakenWithTheirBandTransposedWhenNarrowerAbove) {
  const QorMatrixBand A = RandomBand(9, 3, 1, 450);
  QorMatrixSparse S(9, 9);
  for (int i = 1; i <= 9; ++i)
    for (int j = A.FirstColumn(i); j <= A.LastColumn(i); ++j) S(i, j) = A[i][j];
  const QorVector b = RandomVector(9, 451);
  // Built or assigned from a sparse matrix, the band is measured from its elements and, wider
  // below, stored transposed.
  QorFactorizedBandGauss F(S), G;
  G = S;
  EXPECT_EQ(F.IsTransposed(), 1);
  EXPECT_EQ(F.Lower(), 1);
  EXPECT_EQ(F.Upper(), 3);
  QorVector x, y;
  Solve(&F, b, &x);
  TransposeSolve(&G, b, &y);
  QorMatrix DT = Dense(A);
  TransposeInPlace(&DT);
  EXPECT_LT(ResidualRatio(Dense(A), x, b), 30.0);
  EXPECT_LT(ResidualRatio(DT, y, b), 30.0);
  QorFactorizedBandGauss H;
  // Handing the sparse matrix over empties it and gives a factor whose solve matches F's bit for
  // bit.
  ReplaceQorMatrixWithQorFactorized(&S, &H);
  EXPECT_EQ(S.Rows(), 0);
  QorVector z;
  Solve(&H, b, &z);
  EXPECT_TRUE(SameBits(z, x));
  // A non-square sparse matrix is refused through ReInitialize.
  QorFactorizedBandGauss K(QorMatrixSparse(3, 2));
  EXPECT_EQ(TakeOutput(), DimensionError("\nFunction: ReInitialize"));
}

// The serial solutions on the widest path, bit for bit, on every path, thread count and parallel
// setting.
TEST_F(BandGaussTest, ParallelEliminationEqualsSerialBitwise) {
  // Steps with at least about 100000 element updates run in parallel.
  const QorMatrixBand A = RandomBand(500, 250, 250, 500);
  const QorVector b = RandomVector(500, 501);
  // Parallel work is switched off, so this reference is computed serially.
  qorParallel = 0;
  QorFactorizedBandGauss serial(A);
  QorVector x(b), y(b);
  Solve(&serial, &x);
  TransposeSolve(&serial, &y);
  EXPECT_LT(ResidualRatio(Dense(A), x, b), 30.0);
  // Each run builds a fresh object from A, so the factoring itself repeats under the setting named
  // in the trace.
  OnEveryPathAndThreadCount(QorSweep::serialOnce, [&](const std::string &setting) {
    SCOPED_TRACE(setting);
    QorFactorizedBandGauss F(A);
    QorVector u(b), v(b);
    Solve(&F, &u);
    TransposeSolve(&F, &v);
    EXPECT_TRUE(SameBits(u, x));
    EXPECT_TRUE(SameBits(v, y));
  });
}

// The element-list file

TEST_F(BandGaussTest, ElementListFilesGiveTheWidthsOfTheirElements) {
  ScratchFile file("band_gauss.txt");
  // First line is rows and columns, each later line a row, column and value: (2, 1) gives lower
  // width 1, (1, 3) upper width 2, and unlisted positions such as (1, 2) read as 0.
  file.Write("3 3\n1 1 2.5\n2 1 -1\n1 3 4e-1\n3 3 1\n2 2 1\n");
  QorFactorizedBandGauss F(file.Name());
  EXPECT_EQ(TakeOutput(), "");
  EXPECT_EQ(F.Lower(), 1);
  EXPECT_EQ(F.Upper(), 2);
  EXPECT_EQ(F.IsTransposed(), 0);
  EXPECT_EQ(F(1, 1), 2.5);
  EXPECT_EQ(F(2, 1), -1.0);
  EXPECT_EQ(F(1, 3), 0.4);
  EXPECT_EQ(F(1, 2), 0.0);
  const std::string name = file.Name();
  struct Case {
    std::string content, error;
  };
  // Each bad file is refused with its own message and leaves an empty object: empty file,
  // non-square size, a non-number, a missing value, a row beyond 3, and sizes too large to store.
  const Case cases[] = {
      {"", FatalText(bandGaussClass + " EOF")},
      {"3 4\n1 1 1\n", FatalText(dimensionMessage + bandGaussClass)},
      {"3 3\n1 1 1\n2 x 1\n",
       FatalText(bandGaussClass + "\nCan't read FILE\n" + name + "\nConstructor: FILE")},
      {"3 3\n1 1 1\n2 1\n",
       FatalText(bandGaussClass + "\nCan't read FILE\n" + name + "\nConstructor: FILE")},
      {"3 3\n1 1 1\n4 1 1\n",
       FatalText(bandGaussClass + "\nIndex out of range\n" + name + "\nConstructor: FILE")},
      // Widths whose sum passes the largest int: no storage can hold such a band.
      {"2147483647 2147483647\n1 2147483647 1\n2147483647 1 1\n",
       FatalText(bandGaussClass + "\nNo room in heap\n\nFunction: FILE")},
      {"2147483647 2147483647\n1 1 1\n",
       FatalText(bandGaussClass + "\nNo room in heap\n\nFunction: FILE")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.content);
    file.Write(c.content);
    QorFactorizedBandGauss G(file.Name());
    EXPECT_EQ(TakeOutput(), c.error);
    EXPECT_EQ(G.Rows(), 0);
  }
  QorFactorizedBandGauss missing("no_such_dir/list");
  EXPECT_EQ(TakeOutput(), FatalText(bandGaussClass + "\nCan't open FILE\nno_such_dir/list" +
                                    "\nConstructor: FILE"));
}

}  // namespace
