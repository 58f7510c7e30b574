/*
 * Tests two tridiagonal factorizations, the Gauss one with row exchanges and the one without
 * pivoting, against dense Gauss elimination, against values worked by hand, and against each other
 * bit for bit. Random matrices come from a seeded Mersenne Twister, so each case is reproducible
 * from its seed. The tests also cover singular matrices, refused sizes and files,
 * re-initialization, printing and object numbers. Errors are checked by comparing the captured
 * output from TakeOutput and Output with texts built by FatalText.
 */
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "support/qor_test.h"
#include "support/random_data.h"
#include "support/solve_checks.h"

namespace {

class TridiagonalTest : public QorTest {};

// The tests expect both factorization classes to report their errors under this one class text.
const std::string classText = "class QorFactorizedTridiagonalWithoutPivoting\n";
const std::string singular = FatalText(classText + " Singular matrix");

// Builds the expected fatal text: the class line, the message, then the operation, for example
// Error(dimension, "Solve").
std::string Error(const std::string &message, const std::string &operation) {
  return FatalText(classText + message + "\nFunction: " + operation);
}
const std::string dimension = "\nDimension check failure\n";

// The three diagonals of a tridiagonal matrix and its dense form.
struct Tridiagonal {
  // diag has n elements while sub and super have n - 1; sub[i] is A(i+1,i) and super[i] is
  // A(i,i+1).
  QorVector sub, diag, super;

  // For n = 3, sub[1] goes to A[2][1] and super[2] goes to A[2][3], matching the index rule of the
  // fields.
  QorMatrix Dense() const {
    const int n = diag.Size();
    QorMatrix A(n, n);
    for (int i = 1; i <= n; ++i) {
      A[i][i] = diag[i];
      if (i < n) A[i][i + 1] = super[i];
      if (i > 1) A[i][i - 1] = sub[i - 1];
    }
    return A;
  }
};

// Elements uniform in (-1, 1), the diagonal scaled by diagScale and shifted by diagShift, the
// sub-diagonal scaled by subScale.
Tridiagonal RandomTridiagonal(int n, unsigned seed, double diagScale, double diagShift,
                              double subScale) {
  // Each row draws diag, then sub, then super, so a seed fixes every value of the matrix.
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  Tridiagonal T{QorVector(n - 1), QorVector(n), QorVector(n - 1)};
  for (int i = 1; i <= n; ++i) {
    T.diag[i] = diagScale * uniform(generator) + diagShift;
    if (i < n) {
      T.sub[i] = subScale * uniform(generator);
      T.super[i] = uniform(generator);
    }
  }
  return T;
}

// T is taken by value because the constructor empties the vectors it is given. The caller's matrix
// therefore survives, and one T can be factored twice.
template <class Factorization>
std::unique_ptr<Factorization> Factor(Tridiagonal T) {
  return std::make_unique<Factorization>(&T.sub, &T.diag, &T.super);
}

// Solves

// The sub-diagonal beats tiny diagonals, so rows are exchanged at most steps and often at two
// in a row, where multipliers are easiest to misplace.
TEST_F(TridiagonalTest, GaussSolvesLikeDenseGaussWithAndWithoutExchanges) {
  struct Case {
    const char *what;
    double diagScale, diagShift, subScale;
  } cases[] = {{"diagonally dominant", 0.5, 4.0, 1.0},
               {"general", 1.0, 0.0, 1.0},
               {"dominant sub-diagonal", 1e-3, 0.0, 3.0}};
  // Pivot(i) == i + 1 means row i + 1 was brought up at step i. This counts the places where two
  // neighbouring steps both exchanged rows.
  int consecutiveExchanges = 0;
  for (const Case &c : cases)
    for (int n : {3, 4, 5, 8, 40, 300})
      for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(std::string(c.what) + " n " + std::to_string(n));
        // Adding 100 * n keeps the matrices different across sizes that share a seed.
        Tridiagonal T = RandomTridiagonal(n, seed + 100 * n, c.diagScale, c.diagShift, c.subScale);
        const QorMatrix A = T.Dense();
        const QorVector b = RandomVector(n, seed);
        QorVector x, dense;
        QorFactorizedTridiagonalGauss F(&T.sub, &T.diag, &T.super);
        Solve(F, b, &x);
        QorFactorizedGauss G(A);
        Solve(G, b, &dense);
        EXPECT_LT(ResidualRatio(A, x, b), 30.0);
        EXPECT_LT(ResidualRatio(A, dense, b), 30.0);
        // The determinants are compared as a ratio because their size varies widely for n up to
        // 300.
        EXPECT_NEAR(F.Determinant() / G.Determinant(), 1.0, 1e-10);
        for (int i = 1; i + 1 < n; ++i)
          consecutiveExchanges += F.Pivot(i) == i + 1 && F.Pivot(i + 1) == i + 2;
      }
  // Checks that the cases really exercise back-to-back exchanges, not only single ones.
  EXPECT_GT(consecutiveExchanges, 100);
  EXPECT_EQ(Output(), "");
}

TEST_F(TridiagonalTest, WithoutPivotingSolvesDominantSystemsLikeGaussWithTheSameBits) {
  for (int n : {3, 7, 100})
    for (unsigned seed = 1; seed <= 10; ++seed) {
      // The diagonal lies in (3.5, 4.5) and each off-diagonal in (-1, 1), so every row is strictly
      // dominant. Gauss then keeps every pivot in place and must do the same arithmetic as the
      // plain recurrence.
      Tridiagonal T = RandomTridiagonal(n, seed, 0.5, 4.0, 1.0);
      const QorMatrix A = T.Dense();
      const QorVector b = RandomVector(n, seed + 7);
      auto plain = Factor<QorFactorizedTridiagonalWithoutPivoting>(T);
      auto gauss = Factor<QorFactorizedTridiagonalGauss>(T);
      QorVector x, y;
      Solve(*plain, b, &x);
      Solve(*gauss, b, &y);
      EXPECT_LT(ResidualRatio(A, x, b), 30.0);
      EXPECT_TRUE(SameBits(x, y));
      EXPECT_EQ(plain->Determinant(), gauss->Determinant());
      for (int i = 1; i <= n; ++i) EXPECT_EQ(gauss->Pivot(i), i);
    }
}

// A matrix needing an exchange at the first step: the plain recurrence divides by 0.
TEST_F(TridiagonalTest, ZeroLeadingPivotNeedsTheExchange) {
  // The rows are (0,1,0), (2,1,1) and (0,1,3). The first pivot is 0, so Gauss exchanges rows 1 and
  // 2 because |2| > |0|.
  const Tridiagonal T{QorVector(2, 2.0, 1.0), QorVector(3, 0.0, 1.0, 3.0), QorVector(2, 1.0, 1.0)};
  const QorVector b(3, 1.0, 2.0, 3.0);
  // det = 0 (3 - 1) - 1 (2 * 3 - 0) = -6; x = (1/6, 1, 2/3) by hand.
  auto gauss = Factor<QorFactorizedTridiagonalGauss>(T);
  QorVector x;
  Solve(*gauss, b, &x);
  EXPECT_EQ(gauss->Pivot(1), 2);
  EXPECT_EQ(gauss->Pivot(3), 3);
  EXPECT_DOUBLE_EQ(gauss->Determinant(), -6.0);
  EXPECT_NEAR(x[1], 1.0 / 6.0, 1e-15);
  EXPECT_NEAR(x[2], 1.0, 1e-15);
  EXPECT_NEAR(x[3], 2.0 / 3.0, 1e-15);

  auto plain = Factor<QorFactorizedTridiagonalWithoutPivoting>(T);
  // Prefilled with 7s, so the test can show that a failed solve writes nothing to the output.
  QorVector untouched(3, 7.0, 7.0, 7.0);
  Solve(*plain, b, &untouched);
  EXPECT_EQ(TakeOutput(), singular);
  EXPECT_EQ(Values(untouched), (std::vector<double>{7, 7, 7}));
  // After the failure the determinant reads 0 and prints nothing more.
  EXPECT_EQ(plain->Determinant(), 0.0);
  EXPECT_EQ(Output(), "");
}

TEST_F(TridiagonalTest, SingularMatricesAreReported) {
  struct Case {
    const char *what;
    Tridiagonal T;
    bool pivoting;
  } cases[] = {
      // The last pivot is 1 - 1 = 0.
      {"last pivot without pivoting",
       {QorVector(2, 1.0, 1.0), QorVector(3, 1.0, 2.0, 1.0), QorVector(2, 1.0, 1.0)},
       false},
      {"last pivot with pivoting",
       {QorVector(2, 1.0, 1.0), QorVector(3, 1.0, 2.0, 1.0), QorVector(2, 1.0, 1.0)},
       true},
      {"zero row",
       {QorVector(2, 0.0, 0.0), QorVector(3, 1.0, 0.0, 1.0), QorVector(2, 1.0, 0.0)},
       true},
      {"two equal rows",
       {QorVector(2, 1.0, 1.0), QorVector(3, 1.0, 1.0, 1.0), QorVector(2, 1.0, 0.0)},
       true},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QorFactorizedTridiagonalBase> F;
    if (c.pivoting)
      F = Factor<QorFactorizedTridiagonalGauss>(c.T);
    else
      F = Factor<QorFactorizedTridiagonalWithoutPivoting>(c.T);
    QorVector bx(3, 1.0, 2.0, 3.0);
    Solve(*F, &bx);
    EXPECT_EQ(TakeOutput(), singular);
    EXPECT_EQ(Values(bx), (std::vector<double>{1, 2, 3}));
    // After the failed factorization PrepSolve answers false and Determinant gives 0 silently; the
    // following check confirms that nothing is printed.
    EXPECT_FALSE(F->PrepSolve());
    EXPECT_EQ(F->Determinant(), 0.0);
    EXPECT_EQ(TakeOutput(), "");
  }
}

TEST_F(TridiagonalTest, EveryFormOfSolveGivesTheSameBits) {
  Tridiagonal T = RandomTridiagonal(9, 5, 1.0, 0.0, 1.0);
  QorFactorizedTridiagonalGauss F(&T.sub, &T.diag, &T.super);
  // The constructor takes over the diagonals and leaves all three vectors empty.
  EXPECT_EQ(T.diag.Size() + T.sub.Size() + T.super.Size(), 0);
  const QorMatrix B = RandomRectangularMatrix(9, 3, 8);
  QorMatrix X, BX = B;
  Solve(F, B, &X);
  Solve(F, &BX);
  EXPECT_EQ(Values(X), Values(BX));
  QorMatrix same = B;
  // The same matrix serves as both input and output here.
  Solve(F, same, &same);
  EXPECT_EQ(Values(same), Values(X));
  for (int j = 1; j <= 3; ++j) {
    const QorVector b = B.GetColumn(j);
    QorVector x, bx = b;
    Solve(F, b, &x);
    Solve(F, &bx);
    // The form with a const right-hand side leaves b as it was.
    EXPECT_EQ(Values(b), Values(B.GetColumn(j)));
    EXPECT_TRUE(SameBits(x, X.GetColumn(j)));
    EXPECT_TRUE(SameBits(bx, x));
  }
  EXPECT_EQ(Output(), "");
}

// Set-up

TEST_F(TridiagonalTest, WrongSizesAreRefusedAndLeaveNothingToSolve) {
  struct Case {
    const char *what;
    int sub, diag, super;
  } cases[] = {{"order 2", 1, 2, 1}, {"short sub-diagonal", 3, 5, 4}, {"long super", 4, 5, 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QorVector sub(c.sub), diag(c.diag), super(c.super);
    diag = 1.0;
    QorFactorizedTridiagonalGauss F(&sub, &diag, &super);
    EXPECT_EQ(TakeOutput(), Error(dimension, "Constructor"));
    // Even a refused construction empties the vectors it was given.
    EXPECT_EQ(sub.Size() + diag.Size() + super.Size(), 0);
    EXPECT_EQ(F.Rows(), 0);
    QorVector b(c.diag), x;
    Solve(F, b, &x);
    EXPECT_EQ(TakeOutput(), Error(dimension, "Solve"));
    QorVector empty;
    // With no rows, an empty right-hand side is reported under "numRows < 3", and x stays empty.
    Solve(F, empty, &x);
    EXPECT_EQ(TakeOutput(), Error(dimension, "numRows < 3"));
    EXPECT_EQ(x.Size(), 0);
  }
}

TEST_F(TridiagonalTest, ReInitializeTakesNewDiagonalsAndKeepsTheNumber) {
  Tridiagonal first = RandomTridiagonal(4, 1, 0.5, 4.0, 1.0);
  Tridiagonal second = RandomTridiagonal(6, 2, 1.0, 0.0, 1.0);
  const QorMatrix A = second.Dense();
  QorFactorizedTridiagonalGauss F(&first.sub, &first.diag, &first.super);
  const int number = F.GetObjectNumber();
  // This object is the newest construction, so its number equals the count of created objects.
  EXPECT_EQ(QorFactorizedTridiagonalBase::createdObjects.load(), number);
  // Determinant factors on demand and sets the factored flag. ReInitialize clears that flag but
  // keeps the object number.
  F.Determinant();
  EXPECT_EQ(F.GetFactoredFlag(), 1);
  F.ReInitialize(&second.sub, &second.diag, &second.super);
  EXPECT_EQ(F.GetObjectNumber(), number);
  EXPECT_EQ(F.GetFactoredFlag(), 0);
  EXPECT_EQ(F.Rows(), 6);
  const QorVector b = RandomVector(6, 3);
  QorVector x;
  Solve(F, b, &x);
  EXPECT_LT(ResidualRatio(A, x, b), 30.0);
  QorFactorizedGauss G(A);
  EXPECT_NEAR(F.Determinant() / G.Determinant(), 1.0, 1e-12);
  EXPECT_EQ(Output(), "");
}

TEST_F(TridiagonalTest, PrintShowsTheMatrixUntilFactored) {
  Tridiagonal T{QorVector(2, 1.0, 2.0), QorVector(3, 4.0, 5.0, 6.0), QorVector(2, -1.0, 0.5)};
  QorFactorizedTridiagonalWithoutPivoting F(&T.sub, &T.diag, &T.super);
  const std::string head = "\nQorFactorizedTridiagonal No. " + std::to_string(F.GetObjectNumber());
  F.QorPrint();
  // Before factoring, each row prints its sub, diag and super elements. The first row has no sub
  // element and the last row has no super element.
  EXPECT_EQ(TakeOutput(), head + "\nRows 3" +
                              "\n                          4.00000000000000e+00 "
                              " -1.00000000000000e+00"
                              "\n   1.00000000000000e+00   5.00000000000000e+00 "
                              "  5.00000000000000e-01"
                              "\n   2.00000000000000e+00   6.00000000000000e+00");
  QorVector bx(3, 1.0, 1.0, 1.0);
  Solve(F, &bx);
  F.QorPrint();
  // Once the solve has factored the matrix, only the class name prints after the head.
  EXPECT_EQ(TakeOutput(), head + "\nQorFactorizedTridiagonal");
}

// Files

TEST_F(TridiagonalTest, FileGivesTheSameFactorizationAsTheDiagonals) {
  Tridiagonal T = RandomTridiagonal(5, 9, 1.0, 0.0, 1.0);
  const QorMatrix A = T.Dense();
  // The file holds the order, then each row's band elements: two on the first and last rows, three
  // on the others. %.17g writes each double so it reads back unchanged, which lets the results
  // match bit for bit.
  std::string text = "5\n";
  char line[200];
  for (int i = 1; i <= 5; ++i) {
    for (int j = std::max(1, i - 1); j <= std::min(5, i + 1); ++j) {
      std::snprintf(line, sizeof line, "%.17g ", A[i][j]);
      text += line;
    }
    text += "\n";
  }
  ScratchFile file("tridiagonal.txt");
  file.Write(text);
  const QorVector b = RandomVector(5, 4);
  QorVector fromFile, fromDiagonals, plainFromFile;
  const int before = QorFactorizedTridiagonalBase::createdObjects.load();
  QorFactorizedTridiagonalGauss F(file.Name());
  // The reading takes a second number.
  EXPECT_EQ(F.GetObjectNumber(), before + 2);
  EXPECT_EQ(F.Rows(), 5);
  Solve(F, b, &fromFile);
  // Factor works on its own copy of T, so T is still intact for Factor here.
  Solve(*Factor<QorFactorizedTridiagonalGauss>(T), b, &fromDiagonals);
  EXPECT_TRUE(SameBits(fromFile, fromDiagonals));
  QorFactorizedTridiagonalWithoutPivoting P(file.Name());
  Solve(P, b, &plainFromFile);
  // Only the residual is checked for the plain factorization, because Gauss may exchange rows and
  // the arithmetic then differs.
  EXPECT_LT(ResidualRatio(A, plainFromFile, b), 30.0);
  EXPECT_EQ(Output(), "");
}

TEST_F(TridiagonalTest, BadFilesAreRefused) {
  const std::string cantRead = Error("\nCan't read FILE\n", "Constructor");
  struct Case {
    const char *what;
    std::string content, text;
  } cases[] = {
      {"order 2", "2\n1 2\n3 4\n", Error(dimension, "Constructor")},
      {"negative order", "-4\n", Error(dimension, "Constructor")},
      {"no order", "", cantRead},
      {"order not a number", "x 1 2\n", cantRead},
      {"truncated", "4\n1 2\n3 4 5\n6 7 8\n9\n", cantRead},
      {"value not a number", "3\n1 2\n3 a 5\n6 7\n", cantRead},
      {"order beyond the file", "2000000000\n1 2\n", cantRead},
  };
  // Both classes must refuse each bad file with the same text and end with no rows. An order below
  // 3 gives a dimension failure; missing, non-numeric, short or overlong content gives "Can't
  // read".
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFile file("bad_tridiagonal.txt");
    file.Write(c.content);
    QorFactorizedTridiagonalWithoutPivoting F(file.Name());
    EXPECT_EQ(TakeOutput(), c.text);
    EXPECT_EQ(F.Rows(), 0);
    QorFactorizedTridiagonalGauss G(file.Name());
    EXPECT_EQ(TakeOutput(), c.text);
    EXPECT_EQ(G.Rows(), 0);
  }
  // A file that does not exist is reported as "Can't open", not "Can't read".
  QorFactorizedTridiagonalGauss missing("no_such_tridiagonal_file.txt");
  EXPECT_EQ(TakeOutput(), Error("\nCan't open FILE\n", "Constructor"));
}

}  // namespace
