// Triangular matrices with dense ones, checked against the same operations on the dense matrix
// of the triangle's elements. The products sum each element in the same order as the dense
// products, so they agree bit for bit.
#include <omp.h>

#include <functional>
#include <string>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"
#include "support/random_triangle.h"
#include "support/solve_checks.h"

namespace {

// Typed fixture: each TYPED_TEST body below runs once with TypeParam as QorMatrixRight and once as
// QorMatrixLeft, so every check covers both triangle kinds.
template <class T>
class TriangularDenseTest : public QorThreadsTest {};

using TriangularKinds = ::testing::Types<QorMatrixRight, QorMatrixLeft>;
TYPED_TEST_SUITE(TriangularDenseTest, TriangularKinds);

class UpperAndLowerTest : public QorTest {};

// Builds the exact text a class prints for a refused operation: T's classText, then the message,
// then the function name, all passed through FatalText. The expected text therefore follows the
// triangle kind under test.
template <class T>
std::string Error(const std::string &message, const std::string &operation) {
  return FatalText(T::classText + message + "\nFunction: " + operation);
}
const std::string dimensionMessage = "\nDimension check failure\n";
const std::string indexMessage = "\nIndex out of range\n";

// A triangle of order 7 with an exact zero among its stored elements, and dense operands with a
// zero row and a zero column.
template <class T>
T Triangle() {
  // (4, 4) lies on the diagonal, which both kinds store, so the same assignment makes a stored
  // exact zero in an upper or a lower triangle.
  T R = RandomTriangle<T>(7, 11, 0.5);
  R[4][4] = 0.0;
  return R;
}
QorMatrix Operand(int rows, int columns, unsigned seed) {
  QorMatrix A = RandomRectangularMatrix(rows, columns, seed);
  // Row 2 is zeroed across every column and the last column down every row. For a 5 x 7 operand
  // that is A[2][1..7] and A[1..5][7].
  for (int j = 1; j <= columns; ++j) A[2][j] = 0.0;
  for (int i = 1; i <= rows; ++i) A[i][columns] = 0.0;
  return A;
}

// Each product form: the dense operand's shape, the triangular form and the dense one.
struct ProductCase {
  // Label shown by SCOPED_TRACE when a check in that case fails.
  const char *what;
  // Shape of the dense operand, chosen so its inner dimension meets the triangle's order 7. For
  // example, "A^T T" takes a 7 x 5 A, whose transpose is 5 x 7.
  int rows, columns;
  bool triangleFirst;
  // Writes the product of the triangle and the operand into the second argument.
  std::function<void(const QorMatrix &, QorMatrix *)> triangular;
  // The same product with the dense copy D in place of the triangle; it gives the expected bits.
  std::function<void(const QorMatrix &, QorMatrix *)> dense;
  // Two-argument form: overwrites the operand itself with the product.
  std::function<void(QorMatrix *)> twoArguments;
};

// The lambdas capture R and D by reference, so the returned cases are usable only while both are
// alive. Each caller keeps R and D in scope over its loop.
template <class T>
std::vector<ProductCase> ProductCases(const T &R, const QorMatrix &D) {
  using M = const QorMatrix &;
  return {
      {"A T", 5, 7, false, [&](M A, QorMatrix *C) { Product(A, R, C); },
       [&](M A, QorMatrix *C) { Product(A, D, C); }, [&](QorMatrix *A) { Product(A, R); }},
      {"T B", 7, 4, true, [&](M B, QorMatrix *C) { Product(R, B, C); },
       [&](M B, QorMatrix *C) { Product(D, B, C); }, [&](QorMatrix *B) { Product(R, B); }},
      {"A^T T", 7, 5, false, [&](M A, QorMatrix *C) { TProduct(A, R, C); },
       [&](M A, QorMatrix *C) { TProduct(A, D, C); }, [&](QorMatrix *A) { TProduct(A, R); }},
      {"T^T B", 7, 4, true, [&](M B, QorMatrix *C) { TProduct(R, B, C); },
       [&](M B, QorMatrix *C) { TProduct(D, B, C); }, [&](QorMatrix *B) { TProduct(R, B); }},
      {"A T^T", 5, 7, false, [&](M A, QorMatrix *C) { ProductT(A, R, C); },
       [&](M A, QorMatrix *C) { ProductT(A, D, C); }, [&](QorMatrix *A) { ProductT(A, R); }},
      {"T B^T", 4, 7, true, [&](M B, QorMatrix *C) { ProductT(R, B, C); },
       [&](M B, QorMatrix *C) { ProductT(D, B, C); }, [&](QorMatrix *B) { ProductT(R, B); }},
  };
}

// Products

TYPED_TEST(TriangularDenseTest, ProductsAgreeBitwiseWithTheDenseProducts) {
  // D is the dense matrix of the triangle's elements with zeros outside the triangle, so the dense
  // products give the expected results.
  const TypeParam R = Triangle<TypeParam>();
  const QorMatrix D(R);
  // The products must not depend on the thread count: the same bits are expected with one thread
  // and with four.
  for (int threads : {1, 4}) {
    omp_set_num_threads(threads);
    for (const ProductCase &c : ProductCases(R, D)) {
      SCOPED_TRACE(c.what);
      const QorMatrix A = Operand(c.rows, c.columns, 3);
      // C starts 2 x 2, a wrong shape, so the product must resize it. same is both operand and
      // result, and twoArguments feeds the two-argument form.
      QorMatrix expected, C(2, 2), same = A, twoArguments = A;
      c.dense(A, &expected);
      // The object number is recorded so the check below shows the product was written into the
      // existing C.
      const int number = C.GetObjectNumber();
      c.triangular(A, &C);
      EXPECT_TRUE(SameBits(C, expected));
      EXPECT_EQ(C.GetObjectNumber(), number);
      // Operand and result are one object here; the result must still match the product taken from
      // a separate operand.
      c.triangular(same, &same);
      EXPECT_TRUE(SameBits(same, expected));
      c.twoArguments(&twoArguments);
      EXPECT_TRUE(SameBits(twoArguments, expected));
    }
  }
  // None of the products may print anything.
  EXPECT_EQ(this->Output(), "");
}

TYPED_TEST(TriangularDenseTest, ProductsRefuseAWrongInnerDimension) {
  const TypeParam R = Triangle<TypeParam>();
  const QorMatrix D(R);
  // Function names each case is expected to report, in the order ProductCases lists the cases.
  const std::string names[] = {"Product",  "Product",  "TProduct",
                               "TProduct", "ProductT", "ProductT"};
  int k = 0;
  for (const ProductCase &c : ProductCases(R, D)) {
    SCOPED_TRACE(c.what);
    // One more row and one more column than the product can take.
    const QorMatrix A = Operand(c.rows + 1, c.columns + 1, 5);
    // C holds 1 to 6 so the check below can show a refused product leaves the result untouched;
    // twoArguments must likewise stay equal to A.
    QorMatrix C(2, 3, 1, 2, 3, 4, 5, 6), twoArguments = A;
    // With "A T" this is a 6 x 8 A against order 7, so the inner dimensions 8 and 7 differ and the
    // call is refused with the dimension message.
    c.triangular(A, &C);
    EXPECT_EQ(this->TakeOutput(), Error<TypeParam>(dimensionMessage, names[k]));
    EXPECT_EQ(Values(C), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    c.twoArguments(&twoArguments);
    EXPECT_EQ(this->TakeOutput(), Error<TypeParam>(dimensionMessage, names[k]));
    EXPECT_TRUE(SameBits(twoArguments, A));
    ++k;
  }
}

TYPED_TEST(TriangularDenseTest, GramProductsAgreeBitwiseWithTheDenseOnes) {
  // An order 9 triangle. S starts 2 x 2, so each Gram product must resize it while keeping its
  // object number.
  const TypeParam R = RandomTriangle<TypeParam>(9, 4, 0.5);
  const QorMatrix D(R);
  QorMatrixSymmetric S(2, 2), expected;
  const int number = S.GetObjectNumber();
  R.TransposeTimesSelf(&S);
  D.TransposeTimesSelf(&expected);
  EXPECT_TRUE(S.Equals(expected));
  EXPECT_EQ(S.GetObjectNumber(), number);
  R.SelfTimesTranspose(&S);
  D.SelfTimesTranspose(&expected);
  EXPECT_TRUE(S.Equals(expected));
  // R^T R against the product of the dense factors as well.
  QorMatrix product;
  // TProduct of the dense copy with itself gives D^T D as a plain matrix. Only its lower half is
  // compared, since S is symmetric, and the comparison is exact.
  TProduct(D, D, &product);
  R.TransposeTimesSelf(&S);
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= i; ++j) EXPECT_EQ(S[i][j], product[i][j]);
  // A default triangle has no rows, and its Gram product must leave S with 0 rows rather than the
  // 9 it had.
  TypeParam empty;
  empty.TransposeTimesSelf(&S);
  EXPECT_EQ(S.Rows(), 0);
  EXPECT_EQ(this->Output(), "");
}

// Sums and differences

// Each form: the triangular operation and the dense one on (A, D).
struct SumCase {
  const char *what;
  // Writes the sum or difference into the second argument, which may be the operand itself.
  std::function<void(const QorMatrix &, QorMatrix *)> threeArguments;
  // Overwrites the dense operand with the result.
  std::function<void(QorMatrix *)> twoArguments;
  // Returns the expected result from the dense operators on A and D.
  std::function<QorMatrix(const QorMatrix &)> dense;
};

// As with ProductCases, the lambdas hold R and D by reference and must not outlive them.
template <class T>
std::vector<SumCase> SumCases(const T &R, const QorMatrix &D) {
  using M = const QorMatrix &;
  return {
      {"A + T", [&](M A, QorMatrix *C) { Sum(A, R, C); }, [&](QorMatrix *A) { Sum(A, R); },
       [&](M A) { return A + D; }},
      {"T + A", [&](M A, QorMatrix *C) { Sum(R, A, C); }, [&](QorMatrix *A) { Sum(R, A); },
       [&](M A) { return D + A; }},
      {"A - T", [&](M A, QorMatrix *C) { Difference(A, R, C); },
       [&](QorMatrix *A) { Difference(A, R); }, [&](M A) { return A - D; }},
      {"T - A", [&](M A, QorMatrix *C) { Difference(R, A, C); },
       [&](QorMatrix *A) { Difference(R, A); }, [&](M A) { return D - A; }},
  };
}

TYPED_TEST(TriangularDenseTest, SumsAndDifferencesAgreeWithTheDenseOnes) {
  const TypeParam R = Triangle<TypeParam>();
  const QorMatrix D(R);
  for (const SumCase &c : SumCases(R, D)) {
    SCOPED_TRACE(c.what);
    // A square operand of the triangle's order 7, the only shape these sums accept.
    const QorMatrix A = RandomMatrix(7, 9);
    const QorMatrix expected = c.dense(A);
    // C starts 3 x 1 so the result must resize it; same covers operand and result being one
    // object.
    QorMatrix C(3, 1), same = A, twoArguments = A;
    c.threeArguments(A, &C);
    c.threeArguments(same, &same);
    c.twoArguments(&twoArguments);
    EXPECT_TRUE(SameBits(C, expected));
    EXPECT_TRUE(SameBits(same, expected));
    EXPECT_TRUE(SameBits(twoArguments, expected));
  }
  EXPECT_EQ(this->Output(), "");
}

// T - A negates A outside the triangle: T - 0 is T with zeros there, T - I is T less 1 on the
// diagonal.
TYPED_TEST(TriangularDenseTest, TriangleMinusDenseNegatesOutsideTheTriangle) {
  const TypeParam R = Triangle<TypeParam>();
  QorMatrix C, identity(7, 7);
  Difference(R, QorMatrix(7, 7), &C);
  EXPECT_EQ(Values(C), Values(QorMatrix(R)));
  for (int i = 1; i <= 7; ++i) identity[i][i] = 1.0;
  Difference(R, identity, &C);
  QorMatrix expected(R);
  for (int i = 1; i <= 7; ++i) expected[i][i] -= 1.0;
  EXPECT_EQ(Values(C), Values(expected));
}

TYPED_TEST(TriangularDenseTest, SumsRefuseADenseMatrixThatIsNotSquareOfTheOrder) {
  const TypeParam R = Triangle<TypeParam>();
  const QorMatrix D(R);
  // 8 x 7: the columns match the order, the rows do not; 8 x 8 is square of another order.
  for (const QorMatrix &A : {RandomRectangularMatrix(8, 7, 2), RandomMatrix(8, 2)})
    for (const SumCase &c : SumCases(R, D)) {
      SCOPED_TRACE(c.what);
      // The case label tells which function reports the error: a label with a minus sign is a
      // Difference, the rest are a Sum.
      const std::string name =
          std::string(c.what).find('-') != std::string::npos ? "Difference" : "Sum";
      // C holds 3 and 4 so the check below can show the refused call leaves it as it was.
      QorMatrix C(1, 2, 3.0, 4.0), twoArguments = A;
      c.threeArguments(A, &C);
      // These refusals carry the index message, not the dimension message the products use.
      EXPECT_EQ(this->TakeOutput(), Error<TypeParam>(indexMessage, name));
      EXPECT_EQ(Values(C), (std::vector<double>{3, 4}));
      c.twoArguments(&twoArguments);
      EXPECT_EQ(this->TakeOutput(), Error<TypeParam>(indexMessage, name));
      EXPECT_TRUE(SameBits(twoArguments, A));
    }
}

// Upper and lower into a dense matrix

TEST_F(UpperAndLowerTest, AgreeWithTheDenseSumsAndDifferences) {
  // Two triangles of order 6, one of each kind, compared with their dense copies dR and dL.
  const QorMatrixRight R = RandomTriangle<QorMatrixRight>(6, 1, 0.5);
  const QorMatrixLeft L = RandomTriangle<QorMatrixLeft>(6, 2, 0.5);
  const QorMatrix dR(R), dL(L);
  // C starts 1 x 1 and must keep its object number through all four calls, although the results
  // are 6 x 6.
  QorMatrix C(1, 1);
  const int number = C.GetObjectNumber();
  Sum(L, R, &C);
  EXPECT_TRUE(SameBits(C, dL + dR));
  Sum(R, L, &C);
  EXPECT_TRUE(SameBits(C, dR + dL));
  Difference(L, R, &C);
  EXPECT_TRUE(SameBits(C, dL - dR));
  Difference(R, L, &C);
  EXPECT_TRUE(SameBits(C, dR - dL));
  EXPECT_EQ(C.GetObjectNumber(), number);
  // The identity plus the zero matrix.
  QorMatrixLeft identity(3, 3);
  for (int i = 1; i <= 3; ++i) identity[i][i] = 1.0;
  // A lower identity plus a zero upper triangle of order 3. The identity reads the same by rows or
  // by columns, so the expected values do not depend on the order Values lists them in.
  Sum(identity, QorMatrixRight(3, 3), &C);
  EXPECT_EQ(Values(C), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(Output(), "");
}

TEST_F(UpperAndLowerTest, OrdersMustAgree) {
  const QorMatrixRight R(3, 3);
  const QorMatrixLeft L(4, 4);
  // Whichever operand comes first, the refusal is reported under the QorMatrixRight class text.
  const std::string text = "QorMatrixRight class\n" + dimensionMessage + "\nFunction: ";
  QorMatrix C(1, 1, 5.0);
  Sum(L, R, &C);
  Sum(R, L, &C);
  EXPECT_EQ(TakeOutput(), FatalText(text + "Sum") + FatalText(text + "Sum"));
  Difference(L, R, &C);
  Difference(R, L, &C);
  EXPECT_EQ(TakeOutput(), FatalText(text + "Difference") + FatalText(text + "Difference"));
  // After four refused calls, C still holds its 5.
  EXPECT_EQ(Values(C), (std::vector<double>{5}));
}

}  // namespace
