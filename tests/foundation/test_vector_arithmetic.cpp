/*
 * Tests QorVector arithmetic, alone and in products with QorMatrix. Each form of each operation
 * runs on small exact operands and must match values worked out by hand. The operations are then
 * run with results that are also inputs or views into other storage, with mismatched dimensions,
 * with division by zero, and with object numbers checked. Larger seeded random cases, with
 * magnitudes across many decades, check that matrix-vector products keep the bits of plain ordered
 * loops on every selectable path, parallel setting and thread count. Reports are read back through
 * the fixture's captured text, so each test ends by expecting none left unread.
 */
#include <omp.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/qor_test.h"
#include "support/solve_checks.h"

namespace {

class VectorArithmeticTest : public QorTest {};

const std::string vectorClass = "QorVector class\n";
// Expected report for a division by zero. DimensionError builds the report for a size mismatch;
// for example, DimensionError("\nOperator: +=") is what x += two must produce.
const std::string divisionText = FatalText("Division with 0.");

std::string DimensionError(const std::string &kindAndName) {
  return FatalText(vectorClass + "\nDimension check failure\n" + kindAndName);
}

// Flattens a matrix row by row with 1-based indices, so [[1, 2, 3], [4, 5, 6]] gives 1, 2, 3, 4,
// 5, 6. Whole matrices are compared through this list.
std::vector<double> Elements(const QorMatrix &A) {
  std::vector<double> values;
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = 1; j <= A.Columns(); ++j) values.push_back(A[i][j]);
  return values;
}

// Operands whose sums, products and quotients are exact, so that results are known by hand.
const QorVector x3(3, 1.0, -2.0, 0.5);
const QorVector y3(3, 4.0, 0.25, -3.0);
// [[1, 2, 3], [4, 5, 6]] and a square one.
const QorMatrix A23(2, 3, 1, 2, 3, 4, 5, 6);
// Rows (2, 0, 1), (-1, 3, 0.5) and (0, 4, -2). With x3 this gives A33 x3 = (2 + 0.5, -1 - 6 +
// 0.25, -8 - 1) = (2.5, -6.75, -9).
const QorMatrix A33(3, 3, 2, 0, 1, -1, 3, 0.5, 0, 4, -2);

TEST_F(VectorArithmeticTest, OperationsGiveTheHandComputedValues) {
  struct Case {
    const char *what;
    std::function<QorVector()> run;
    std::vector<double> expected;
  };
  // Each form that writes a result starts from a vector of another size, which it re-sizes.
  auto into = [](const std::function<void(QorVector *)> &op) {
    // Five 9s, so a result that kept the old size or any old value would fail the comparison. The
    // object number must also survive the re-size.
    QorVector z(5, 9.0, 9.0, 9.0, 9.0, 9.0);
    int number = z.GetObjectNumber();
    op(&z);
    EXPECT_EQ(z.GetObjectNumber(), number);
    return z;
  };
  // In-place forms work on a copy so that x3 stays intact for the later cases.
  auto onCopyOfX = [](const std::function<void(QorVector &)> &op) {
    QorVector x(x3);
    op(x);
    return x;
  };
  // x3 + y3 = (1 + 4, -2 + 0.25, 0.5 - 3) and x3 - y3 = (1 - 4, -2 - 0.25, 0.5 + 3). Every operand
  // is a short binary fraction, so these results are exact.
  const std::vector<double> sum{5, -1.75, -2.5}, difference{-3, -2.25, 3.5};
  const Case cases[] = {
      {"Sum", [&] { return into([](QorVector *z) { Sum(x3, y3, z); }); }, sum},
      {"Difference", [&] { return into([](QorVector *z) { Difference(x3, y3, z); }); },
       difference},
      {"Negation", [&] { return into([](QorVector *z) { Negation(x3, z); }); }, {-1, 2, -0.5}},
      {"Product with a scalar", [&] { return into([](QorVector *z) { Product(3.0, x3, z); }); },
       {3, -6, 1.5}},
      {"Division", [&] { return into([](QorVector *z) { Division(x3, 4.0, z); }); },
       {0.25, -0.5, 0.125}},
      {"ElementByElementProduct",
       [&] { return into([](QorVector *z) { ElementByElementProduct(x3, y3, z); }); },
       {4, -0.5, -1.5}},
      {"+=", [&] { return onCopyOfX([](QorVector &x) { x += y3; }); }, sum},
      {"-=", [&] { return onCopyOfX([](QorVector &x) { x -= y3; }); }, difference},
      {"*=", [&] { return onCopyOfX([](QorVector &x) { x *= -2.0; }); }, {-2, 4, -1}},
      {"/=", [&] { return onCopyOfX([](QorVector &x) { x /= 0.5; }); }, {2, -4, 1}},
      {"Sum into the second", [&] { return into([](QorVector *z) { *z = y3; Sum(x3, z); }); },
       sum},
      {"Sum into the first", [&] { return onCopyOfX([](QorVector &x) { Sum(&x, y3); }); }, sum},
      {"Difference from the first",
       [&] { return onCopyOfX([](QorVector &x) { Difference(&x, y3); }); }, difference},
      {"Difference into the second",
       [&] { return into([](QorVector *z) { *z = y3; Difference(x3, z); }); }, difference},
      {"Negation in place", [&] { return onCopyOfX([](QorVector &x) { Negation(&x); }); },
       {-1, 2, -0.5}},
      {"Product in place", [&] { return onCopyOfX([](QorVector &x) { Product(4.0, &x); }); },
       {4, -8, 2}},
      {"Division in place", [&] { return onCopyOfX([](QorVector &x) { Division(&x, -8.0); }); },
       {-0.125, 0.25, -0.0625}},
      {"operator+", [] { return x3 + y3; }, sum},
      {"operator-", [] { return x3 - y3; }, difference},
      {"unary minus", [] { return -x3; }, {-1, 2, -0.5}},
      {"scalar times vector", [] { return 0.5 * x3; }, {0.5, -1, 0.25}},
      {"vector over scalar", [] { return x3 / 2.0; }, {0.5, -1, 0.25}},
      {"Concatenate", [] { return Concatenate(QorVector(1, 1.0), QorVector(2, 2.0, 3.0)); },
       {1, 2, 3}},
      {"Concatenate after an empty vector",
       [] { return Concatenate(QorVector(), QorVector(2, 1.0, 2.0)); }, {1, 2}},
      {"Concatenate before an empty vector",
       [] { return Concatenate(QorVector(2, 1.0, 2.0), QorVector()); }, {1, 2}},
      {"Concatenate of empty vectors", [] { return Concatenate(QorVector(), QorVector()); }, {}},
      {"Sum of empty vectors",
       [&] { return into([](QorVector *z) { Sum(QorVector(), QorVector(), z); }); }, {}},
  };
  // Exact equality is sound here because each expected value is representable and reached without
  // rounding.
  for (const Case &c : cases) EXPECT_EQ(Values(c.run()), c.expected) << c.what;
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorArithmeticTest, ScalarProducts) {
  // Starts at 7, so a call that left the result unwritten would show.
  double result = 7.0;
  TProduct(x3, y3, &result);
  EXPECT_EQ(result, 2.0);  // 4 - 0.5 - 1.5
  EXPECT_EQ(TProduct(x3, y3), 2.0);
  EXPECT_EQ(Dot(y3, x3), 2.0);
  // (1, -2, 0.5) with itself gives 1 + 4 + 0.25.
  EXPECT_EQ(Dot(x3, x3), 5.25);
  // Two empty vectors have a dot product of 0 and cause no report.
  EXPECT_EQ(Dot(QorVector(), QorVector()), 0.0);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorArithmeticTest, MatrixVectorProductsGiveTheHandComputedValues) {
  struct Case {
    const char *what;
    std::function<QorVector()> run;
    std::vector<double> expected;
  };
  // A23 x = (1 - 3, 4 - 6) and A23^T u = (1 - 4, 2 - 5, 3 - 6).
  const QorVector x(3, 1.0, 0.0, -1.0), u(2, 1.0, -1.0);
  const Case cases[] = {
      {"A x", [&] { return A23 * x; }, {-2, -2}},
      {"A^T u", [&] { return TProduct(A23, u); }, {-3, -3, -3}},
      {"A x into a result",
       [&] {
         // One element, re-sized to the two rows of A23.
         QorVector y(1, 5.0);
         Product(A23, x, &y);
         return y;
       },
       {-2, -2}},
      {"A^T u into a result",
       [&] {
         // Seven elements, re-sized down to the three columns.
         QorVector y(7);
         TProduct(A23, u, &y);
         return y;
       },
       {-3, -3, -3}},
      {"x = A x changes the dimension",
       [&] {
         // Product(A, &v) overwrites v with A v, so its dimension goes from 3 to the 2 rows of
         // A23.
         QorVector v(x);
         Product(A23, &v);
         return v;
       },
       {-2, -2}},
      {"x = A^T x changes the dimension",
       [&] {
         QorVector v(u);
         TProduct(A23, &v);
         return v;
       },
       {-3, -3, -3}},
      {"square A x", [&] { return A33 * x3; }, {2.5, -6.75, -9}},
      {"square A^T x", [&] { return TProduct(A33, x3); }, {4, -4, -1}},
      {"empty matrix", [] { return QorMatrix() * QorVector(); }, {}},
  };
  for (const Case &c : cases) EXPECT_EQ(Values(c.run()), c.expected) << c.what;
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorArithmeticTest, TransposedProductSkipsRowsWhereXIsZero) {
  const double inf = std::numeric_limits<double>::infinity();
  // Row 1 holds inf and NaN, so any product that touches it is NaN. With x1 zero, A^T x = 0 * row
  // 1 + 3 * (1, 2) can only come out as (3, 6) if row 1 is skipped.
  const QorMatrix A(2, 2, inf, std::nan(""), 1.0, 2.0);
  EXPECT_EQ(Values(TProduct(A, QorVector(2, 0.0, 3.0))), (std::vector<double>{3, 6}));
  // -0.0 compares equal to 0.0, so its row is skipped too.
  EXPECT_EQ(Values(TProduct(A, QorVector(2, -0.0, 3.0))), (std::vector<double>{3, 6}));
  // The product with A is a dot product per row: nothing is skipped there.
  QorVector y = QorMatrix(1, 2, inf, 1.0) * QorVector(2, 0.0, 1.0);
  // inf * 0 is NaN, and the NaN survives the sum.
  EXPECT_TRUE(std::isnan(y[1]));
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorArithmeticTest, ResultThatIsAnInputGetsTheDistinctObjectValue) {
  using Distinct = std::function<void(const QorVector &, const QorVector &, QorVector *)>;
  using Aliased = std::function<void(QorVector &, QorVector &)>;
  struct Case {
    const char *what;
    Aliased aliased;    // on copies of x3 and y3
    Distinct distinct;  // the same operation into a third vector
    bool resultInY;     // else the aliased result is in x
  };
  // Each case pairs an in-place call with the same operation into a separate vector. The aliased
  // result must match that reference bit for bit, which fails if an input is overwritten before it
  // has been fully read.
  const Case cases[] = {
      {"Sum(x, x, &x)", [](QorVector &x, QorVector &) { Sum(x, x, &x); },
       [](auto &x, auto &, QorVector *z) { Sum(x, x, z); }, false},
      {"Sum(x, y, &x)", [](QorVector &x, QorVector &y) { Sum(x, y, &x); },
       [](auto &x, auto &y, QorVector *z) { Sum(x, y, z); }, false},
      {"Sum(x, y, &y)", [](QorVector &x, QorVector &y) { Sum(x, y, &y); },
       [](auto &x, auto &y, QorVector *z) { Sum(x, y, z); }, true},
      {"Sum(x, &x)", [](QorVector &x, QorVector &) { Sum(x, &x); },
       [](auto &x, auto &, QorVector *z) { Sum(x, x, z); }, false},
      {"x += x", [](QorVector &x, QorVector &) { x += x; },
       [](auto &x, auto &, QorVector *z) { Sum(x, x, z); }, false},
      {"Difference(x, x, &x)", [](QorVector &x, QorVector &) { Difference(x, x, &x); },
       [](auto &x, auto &, QorVector *z) { Difference(x, x, z); }, false},
      {"Difference(x, y, &x)", [](QorVector &x, QorVector &y) { Difference(x, y, &x); },
       [](auto &x, auto &y, QorVector *z) { Difference(x, y, z); }, false},
      {"Difference(x, y, &y)", [](QorVector &x, QorVector &y) { Difference(x, y, &y); },
       [](auto &x, auto &y, QorVector *z) { Difference(x, y, z); }, true},
      {"Difference(x, &x)", [](QorVector &x, QorVector &) { Difference(x, &x); },
       [](auto &x, auto &, QorVector *z) { Difference(x, x, z); }, false},
      {"x -= x", [](QorVector &x, QorVector &) { x -= x; },
       [](auto &x, auto &, QorVector *z) { Difference(x, x, z); }, false},
      {"Negation(x, &x)", [](QorVector &x, QorVector &) { Negation(x, &x); },
       [](auto &x, auto &, QorVector *z) { Negation(x, z); }, false},
      {"Product(c, x, &x)", [](QorVector &x, QorVector &) { Product(-1.5, x, &x); },
       [](auto &x, auto &, QorVector *z) { Product(-1.5, x, z); }, false},
      {"Division(x, c, &x)", [](QorVector &x, QorVector &) { Division(x, 3.0, &x); },
       [](auto &x, auto &, QorVector *z) { Division(x, 3.0, z); }, false},
      {"ElementByElementProduct(x, x, &x)",
       [](QorVector &x, QorVector &) { ElementByElementProduct(x, x, &x); },
       [](auto &x, auto &, QorVector *z) { ElementByElementProduct(x, x, z); }, false},
      {"ElementByElementProduct(x, y, &x)",
       [](QorVector &x, QorVector &y) { ElementByElementProduct(x, y, &x); },
       [](auto &x, auto &y, QorVector *z) { ElementByElementProduct(x, y, z); }, false},
      {"ElementByElementProduct(x, y, &y)",
       [](QorVector &x, QorVector &y) { ElementByElementProduct(x, y, &y); },
       [](auto &x, auto &y, QorVector *z) { ElementByElementProduct(x, y, z); }, true},
      {"Product(A, x, &x)", [](QorVector &x, QorVector &) { Product(A33, x, &x); },
       [](auto &x, auto &, QorVector *z) { Product(A33, x, z); }, false},
      {"Product(A, &x)", [](QorVector &x, QorVector &) { Product(A33, &x); },
       [](auto &x, auto &, QorVector *z) { Product(A33, x, z); }, false},
      {"TProduct(A, x, &x)", [](QorVector &x, QorVector &) { TProduct(A33, x, &x); },
       [](auto &x, auto &, QorVector *z) { TProduct(A33, x, z); }, false},
      {"TProduct(A, &x)", [](QorVector &x, QorVector &) { TProduct(A33, &x); },
       [](auto &x, auto &, QorVector *z) { TProduct(A33, x, z); }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The reference is computed from the untouched constants x3 and y3.
    QorVector expected;
    c.distinct(x3, y3, &expected);
    QorVector x(x3), y(y3);
    int xNumber = x.GetObjectNumber(), yNumber = y.GetObjectNumber();
    c.aliased(x, y);
    EXPECT_TRUE(SameBits(c.resultInY ? y : x, expected))
        << ::testing::PrintToString(Values(c.resultInY ? y : x)) << " against "
        << ::testing::PrintToString(Values(expected));
    // The operand that is not the result must be unchanged.
    EXPECT_TRUE(SameBits(c.resultInY ? x : y, c.resultInY ? x3 : y3));
    // Results go into the existing objects, which keep their numbers.
    EXPECT_EQ(x.GetObjectNumber(), xNumber);
    EXPECT_EQ(y.GetObjectNumber(), yNumber);
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorArithmeticTest, VectorTakenFromItselfIsZeroEvenWhereItIsNotFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  // With inf and NaN present, subtracting element by element would give NaN. All three
  // self-difference forms must give exact zeros instead.
  const std::function<void(QorVector &)> operations[] = {
      [](QorVector &x) { x -= x; }, [](QorVector &x) { Difference(x, x, &x); },
      [](QorVector &x) { Difference(&x, x); }};
  for (const auto &op : operations) {
    QorVector x(3, inf, std::nan(""), -2.0);
    op(x);
    EXPECT_EQ(Values(x), (std::vector<double>{0, 0, 0}));
  }
}

TEST_F(VectorArithmeticTest, ResultThatIsAViewIsWrittenThroughOrRefused) {
  QorVector big(5), window;
  // window views elements 2 to 4 of big (dimension 3 from position 2). Sum fills those three and
  // leaves both ends at 0.
  window.UseSubVectorAsVector(3, 2, big);
  Sum(x3, y3, &window);
  EXPECT_EQ(Values(big), (std::vector<double>{0, 5, -1.75, -2.5, 0}));
  QorVector x(x3);
  // x now views the same three elements, which hold (5, -1.75, -2.5). A33 x = (10 - 2.5, -5 - 5.25
  // - 1.25, -7 + 5) = (7.5, -11.5, -2).
  x.UseSubVectorAsVector(3, 2, big);
  Product(A33, x, &x);  // computed aside, then exchanged value by value
  EXPECT_EQ(Values(big), (std::vector<double>{0, 7.5, -11.5, -2, 0}));

  const std::string sentence =
      FatalText("You can not change the dimensions\nwhen you are using a subvector as a vector");
  // A23 x has 2 elements, and a view cannot change its dimension, so the call is reported.
  Product(A23, x, &x);
  EXPECT_EQ(TakeOutput(), sentence);
  QorVector narrow;
  // One element wide, while x3 + y3 has three.
  narrow.UseSubVectorAsVector(2, 1, big);
  Sum(x3, y3, &narrow);
  EXPECT_EQ(TakeOutput(), sentence);
  ElementByElementProduct(x3, y3, &narrow);
  EXPECT_EQ(TakeOutput(), sentence);
  // None of the refused calls wrote into big.
  EXPECT_EQ(Values(big), (std::vector<double>{0, 7.5, -11.5, -2, 0}));
}

TEST_F(VectorArithmeticTest, DimensionFailuresAreReportedAndTouchNothing) {
  const QorVector two(2, 1.0, 2.0);
  QorVector x(x3), z(1, 9.0);
  double scalar = 7.0;
  struct Case {
    std::function<void()> run;
    std::string text;
  };
  // Each call either mismatches sizes (x has 3 elements, z has 1, two has 2) or divides by 0.0 or
  // -0.0. Calls that return a value give 0 or an empty vector. Difference(&x, two) is reported as
  // the -= operator, while Difference(two, &x) is reported as the Difference function.
  const Case cases[] = {
      {[&] { x += two; }, DimensionError("\nOperator: +=")},
      {[&] { x -= two; }, DimensionError("\nOperator: -=")},
      {[&] { Sum(two, &x); }, DimensionError("\nOperator: +=")},
      {[&] { Sum(&x, two); }, DimensionError("\nOperator: +=")},
      {[&] { Difference(&x, two); }, DimensionError("\nOperator: -=")},
      {[&] { Difference(two, &x); }, DimensionError("\nFunction: Difference")},
      {[&] { Sum(x, two, &z); }, DimensionError("\nFunction: Sum")},
      {[&] { Sum(x, two, &x); }, DimensionError("\nFunction: Sum")},
      {[&] { Difference(two, x, &z); }, DimensionError("\nFunction: Difference")},
      {[&] { ElementByElementProduct(x, two, &z); },
       DimensionError("\nFunction: ElementByElementProduct")},
      {[&] { ElementByElementProduct(x, two, &x); },
       DimensionError("\nFunction: ElementByElementProduct")},
      {[&] { Product(A23, two, &z); }, DimensionError("\nOperator: Product")},
      {[&] { Product(A23, &z); }, DimensionError("\nOperator: Product")},
      {[&] { Product(A33, &z); }, DimensionError("\nOperator: Product")},
      {[&] { TProduct(A23, x, &z); }, DimensionError("\nFunction: TProduct")},
      {[&] { TProduct(A33, &z); }, DimensionError("\nFunction: TProduct")},
      {[&] { TProduct(x, two, &scalar); }, DimensionError("\nFunction: TProduct")},
      {[&] { EXPECT_EQ(TProduct(x, two), 0.0); }, DimensionError("\nFunction: TProduct")},
      {[&] { EXPECT_EQ(Dot(two, x), 0.0); }, DimensionError("\nFunction: TProduct")},
      {[&] { EXPECT_EQ((x + two).Size(), 0); }, DimensionError("\nFunction: Sum")},
      {[&] { EXPECT_EQ((x - two).Size(), 0); }, DimensionError("\nFunction: Difference")},
      {[&] { EXPECT_EQ((A23 * two).Size(), 0); }, DimensionError("\nOperator: Product")},
      {[&] { EXPECT_EQ(TProduct(A23, x).Size(), 0); }, DimensionError("\nFunction: TProduct")},
      {[&] { x /= 0.0; }, divisionText},
      {[&] { Division(&x, -0.0); }, divisionText},
      {[&] { Division(x, 0.0, &z); }, divisionText},
      {[&] { Division(x, 0.0, &x); }, divisionText},
      {[&] { EXPECT_EQ((x / 0.0).Size(), 0); }, divisionText},
  };
  for (const Case &c : cases) {
    // TakeOutput consumes the report, so each case sees only its own text. After each case, x, z
    // and scalar must hold their starting values.
    c.run();
    EXPECT_EQ(TakeOutput(), c.text);
    EXPECT_EQ(Values(x), Values(x3));
    EXPECT_EQ(Values(z), (std::vector<double>{9}));
    EXPECT_EQ(scalar, 7.0);
  }
}

TEST_F(VectorArithmeticTest, ReturnedValuesKeepTheNumberTheyWereMadeWith) {
  // createdObjects counts every QorVector made. A returned temporary hands its number to the
  // vector built from it, so y is created + 1 and no second object is counted.
  int created = QorVector::createdObjects;
  QorVector y(A33 * x3);
  EXPECT_EQ(y.GetObjectNumber(), created + 1);
  EXPECT_EQ(QorVector::createdObjects, created + 1);
  QorVector z = x3 + y3;
  EXPECT_EQ(z.GetObjectNumber(), created + 2);
  QorVector copy(z);  // a named result is copied, never emptied
  EXPECT_EQ(Values(z), (std::vector<double>{5, -1.75, -2.5}));
  EXPECT_EQ(Values(copy), Values(z));

  // Assigning a result keeps y's number. The count still rises by 2: one for the argument
  // QorVector(2, 1.0, -1.0) and one for the returned temporary.
  int number = y.GetObjectNumber();
  created = QorVector::createdObjects;
  y = TProduct(A23, QorVector(2, 1.0, -1.0));
  EXPECT_EQ(Values(y), (std::vector<double>{-3, -3, -3}));
  EXPECT_EQ(y.GetObjectNumber(), number);
  EXPECT_EQ(QorVector::createdObjects, created + 2);

  // Outer products follow the same numbering rule for QorMatrix.
  int matrices = QorMatrix::createdObjects, live = QorMatrix::liveObjects;
  QorMatrix C = ProductT(x3, y3);
  EXPECT_EQ(C.GetObjectNumber(), matrices + 1);
  EXPECT_EQ(QorMatrix::createdObjects, matrices + 1);
  QorMatrix D(C);
  EXPECT_EQ(Elements(C), Elements(D));
  EXPECT_EQ(C.Rows(), 3);
  QorMatrix E(3, 3);
  int eNumber = E.GetObjectNumber();
  E = ProductT(y3, x3);
  EXPECT_EQ(E.GetObjectNumber(), eNumber);
  // C, D and E are live; the temporary from ProductT(y3, x3) is already gone.
  EXPECT_EQ(QorMatrix::liveObjects, live + 3);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorArithmeticTest, OuterProductResizesItsResult) {
  // x y^T = [[3, -1, 0.5], [6, -2, 1]], read row by row. The 5 x 5 result is re-sized to 2 x 3 and
  // keeps its number.
  const QorVector x(2, 1.0, 2.0), y(3, 3.0, -1.0, 0.5);
  QorMatrix A(5, 5);
  int number = A.GetObjectNumber();
  ProductT(x, y, &A);
  EXPECT_EQ(A.Rows(), 2);
  EXPECT_EQ(A.Columns(), 3);
  EXPECT_EQ(Elements(A), (std::vector<double>{3, -1, 0.5, 6, -2, 1}));
  EXPECT_EQ(A.GetObjectNumber(), number);
  EXPECT_EQ(Elements(ProductT(y, x)), (std::vector<double>{3, 6, -1, -2, 0.5, 1}));
  // An empty first factor gives no rows, and an empty second factor gives no columns.
  ProductT(QorVector(), y, &A);
  EXPECT_EQ(A.Rows(), 0);
  ProductT(x, QorVector(), &A);
  EXPECT_EQ(A.Columns(), 0);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorArithmeticTest, ProductsReadTheMatrixBeforeWritingAViewOfIt) {
  QorMatrix A(2, 2, 1, 2, 5, 4);
  QorVector row;
  // row views A's second row (5, 4), and A (1, 1) = (3, 9). Had 3 been written into A[2][1] before
  // row 2 was read, the second entry would be 3 + 4 = 7.
  A.UseMatrixRowAsVector(2, &row);
  Product(A, QorVector(2, 1.0, 1.0), &row);
  EXPECT_EQ(Elements(A), (std::vector<double>{1, 2, 3, 9}));
  QorMatrix B(2, 2, 1, 2, 3, 4);
  // row now views B's first row. B^T (1, 1) is the column sums (4, 6), which need row 1 read in
  // full before it is replaced.
  B.UseMatrixRowAsVector(1, &row);
  TProduct(B, QorVector(2, 1.0, 1.0), &row);
  EXPECT_EQ(Elements(B), (std::vector<double>{4, 6, 3, 4}));
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorArithmeticTest, OuterProductReadsViewsOfItsResultFirst) {
  QorMatrix A(2, 2, 2, 3, 4, 5);
  QorVector row;
  // row views A's first row (2, 3). Its outer product with itself, [[4, 6], [6, 9]], needs row
  // read in full before A is overwritten.
  A.UseMatrixRowAsVector(1, &row);
  ProductT(row, row, &A);
  EXPECT_EQ(Elements(A), (std::vector<double>{4, 6, 6, 9}));

  QorMatrix B(2, 2, 2, 3, 4, 5);
  QorVector whole;
  // whole sees all four elements of B. The result is 4 x 1, holding each of 2, 3, 4, 5 halved.
  B.UseMatrixAsVector(&whole);
  ProductT(whole, QorVector(1, 0.5), &B);  // a new shape: the view is read before it goes
  EXPECT_EQ(B.Rows(), 4);
  EXPECT_EQ(Elements(B), (std::vector<double>{1, 1.5, 2, 2.5}));
  EXPECT_EQ(Output(), "");
}

// Restores the thread count of parallel regions.
class ThreadCount {
 public:
  // Keeps the current maximum and puts it back when the object leaves scope, so a test can set any
  // thread count.
  ThreadCount() : saved_(omp_get_max_threads()) {}
  ~ThreadCount() { omp_set_num_threads(saved_); }

 private:
  int saved_;
};

TEST_F(VectorArithmeticTest, ProductIsBitwiseTheSameOnAnyNumberOfThreads) {
  const int r = 257, c = 131;
  std::mt19937_64 generator(20261212);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  QorMatrix A('*', r, c);
  QorVector x('*', c);
  // Magnitudes over many decades, so that another order of summation would show.
  for (int j = 1; j <= c; ++j) x[j] = unit(generator) * std::pow(10.0, j % 13 - 6);
  // A is scaled from 10^-5 to 10^5, in a pattern that shifts along each row.
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) A[i][j] = unit(generator) * std::pow(10.0, (i + j) % 11 - 5);
  // Reference: each row summed left to right, in the plain loop order.
  QorVector plain('*', r);
  for (int i = 1; i <= r; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= c; ++j) sum += A[i][j] * x[j];
    plain[i] = sum;
  }
  ThreadCount restore;
  // Includes parallel off with several threads and parallel on with one, along with real thread
  // counts of 2, 3 and 8.
  struct Run {
    const char *what;
    int parallel, threads;
  } runs[] = {{"switch off", 0, 4}, {"one thread", 1, 1}, {"two threads", 1, 2},
              {"three threads", 1, 3}, {"eight threads", 1, 8}, {"eight, switch off", 0, 8}};
  for (const Run &run : runs) {
    qorParallel = run.parallel;
    omp_set_num_threads(run.threads);
    // Five elements, re-sized to r.
    QorVector y(5);
    Product(A, x, &y);
    EXPECT_TRUE(SameBits(y, plain)) << run.what;
    QorVector w(x);
    // square holds the first c rows of A, so w = square x must equal the first c entries of plain.
    QorMatrix square(c, c, A);
    Product(square, &w);
    QorVector expected(c, plain);
    EXPECT_TRUE(SameBits(w, expected)) << run.what;
  }
  EXPECT_EQ(Output(), "");
}

// A r x c matrix and a vector of dimension n with magnitudes over many decades, so that another
// order of summation would show, and a zero in x every fifth element (A^T x skips those rows).
struct ProductCase {
  // Fills x first, then A row by row, from one seeded generator, so the same arguments always give
  // the same case. x[j] is 0 where j % 5 == 2, that is j = 2, 7, 12 and so on.
  ProductCase(int r, int c, int n, unsigned seed) : A('*', r, c), x('*', n) {
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int j = 1; j <= n; ++j)
      x[j] = j % 5 == 2 ? 0.0 : unit(generator) * std::pow(10.0, j % 13 - 6);
    for (int i = 1; i <= r; ++i)
      for (int j = 1; j <= c; ++j) A[i][j] = unit(generator) * std::pow(10.0, (i + j) % 11 - 5);
  }
  QorMatrix A;
  QorVector x;
};

// A x and A^T x by the plain loops in their order.
QorVector PlainProduct(const QorMatrix &A, const QorVector &x) {
  // Each row is summed in column order from 0.0. Product must reproduce exactly this order.
  QorVector y('*', A.Rows());
  for (int i = 1; i <= A.Rows(); ++i) {
    double sum = 0.0;
    for (int j = 1; j <= A.Columns(); ++j) sum += A[i][j] * x[j];
    y[i] = sum;
  }
  return y;
}

QorVector PlainTransposeProduct(const QorMatrix &A, const QorVector &x) {
  // Starts from zeros and adds A[i][j] x[i] row by row, skipping rows where x[i] is zero. TProduct
  // must match this order and skipping bit for bit.
  QorVector y(A.Columns());
  for (int i = 1; i <= A.Rows(); ++i)
    if (x[i] != 0.0)
      for (int j = 1; j <= A.Columns(); ++j) y[j] = y[j] + A[i][j] * x[i];
  return y;
}

TEST_F(VectorArithmeticTest, MatrixVectorProductsKeepThePlainLoopsBitsEverywhere) {
  ThreadCount restore;
  const struct Shape {
    int r, c;
  } shapes[] = {{1, 1},   {7, 7},   {63, 63}, {64, 64},   {65, 65},  {257, 257},
                {1, 257}, {257, 1}, {7, 65},  {300, 130}, {130, 300}};
  for (const Shape &shape : shapes) {
    // forward.x has c elements for A x, and transposed.x has r elements for A^T x. Each shape gets
    // its own seeds.
    const ProductCase forward(shape.r, shape.c, shape.c, shape.r * 1000 + shape.c);
    const ProductCase transposed(shape.r, shape.c, shape.r, shape.r + 1000 * shape.c);
    const QorVector product = PlainProduct(forward.A, forward.x);
    const QorVector transposedProduct = PlainTransposeProduct(transposed.A, transposed.x);
    // Every path, parallel setting and thread count must give the same bits as the plain loops.
    for (int path = 0; path < QorVectorPathCount(); ++path)
      for (int parallel : {0, 1})
        for (int threads : {1, 2, 3, 8}) {
          QorSelectVectorPath(path);
          qorParallel = parallel;
          omp_set_num_threads(threads);
          // Both results start at the wrong size and are re-sized by each product.
          QorVector y(3), z(4);
          Product(forward.A, forward.x, &y);
          TProduct(transposed.A, transposed.x, &z);
          EXPECT_TRUE(SameBits(y, product)) << shape.r << " x " << shape.c << ", path " << path
                                            << ", parallel " << parallel << ", " << threads;
          EXPECT_TRUE(SameBits(z, transposedProduct))
              << shape.r << " x " << shape.c << ", path " << path << ", parallel " << parallel
              << ", " << threads;
        }
  }
  // The path and the parallel switch are global. They are set to the last path and to on, so later
  // tests do not inherit the loop's final choice.
  QorSelectVectorPath(QorVectorPathCount() - 1);
  qorParallel = 1;
  EXPECT_EQ(Output(), "");
}

// Results that are inputs: x itself, a row of A and the whole of A seen as a vector.
TEST_F(VectorArithmeticTest, MatrixVectorProductsIntoTheirInputsKeepThePlainLoopsBits) {
  // For each size, x is overwritten by A x and by A^T x. Then a row of A itself serves as the
  // result.
  for (int n : {7, 65, 257}) {
    const ProductCase square(n, n, n, 77 + n);
    QorVector y(square.x);
    Product(square.A, &y);
    EXPECT_TRUE(SameBits(y, PlainProduct(square.A, square.x))) << n;
    y = square.x;
    TProduct(square.A, &y);
    EXPECT_TRUE(SameBits(y, PlainTransposeProduct(square.A, square.x))) << n;

    QorMatrix A(square.A);
    QorVector row;
    // For n = 7 this is row 4. The product must read all of A before the row is overwritten, so it
    // equals the product of the untouched copy.
    A.UseMatrixRowAsVector(n / 2 + 1, &row);
    Product(A, square.x, &row);
    // QorVector(row) copies the view's values into an ordinary vector for the comparison.
    EXPECT_TRUE(SameBits(QorVector(row), PlainProduct(square.A, square.x))) << n;
    // A is restored before its last row serves as the result of A^T x.
    A = square.A;
    A.UseMatrixRowAsVector(n, &row);
    TProduct(A, square.x, &row);
    EXPECT_TRUE(SameBits(QorVector(row), PlainTransposeProduct(square.A, square.x))) << n;
  }
  // A 1 x n matrix seen whole as a vector is its own row.
  const ProductCase flat(1, 65, 1, 5);
  QorMatrix A(flat.A);
  QorVector whole;
  A.UseMatrixAsVector(&whole);
  // flat.x has one element, which is nonzero because j = 1. A^T x is then the only row scaled,
  // written over that same row.
  TProduct(A, flat.x, &whole);
  EXPECT_TRUE(SameBits(QorVector(whole), PlainTransposeProduct(flat.A, flat.x)));
  EXPECT_EQ(Output(), "");
}

}  // namespace
