/*
 * Checks a sparse vector, held as a dimension plus 1-based lists of positions and values, against
 * its dense form: setting and printing, refused lists, scalar products with dense and sparse
 * vectors, a matrix product, and sums and differences built through caller-supplied scratch. The
 * fixture owns that scratch (marks, list, work), sizes it with MakeScratch, and after each
 * operation that uses it checks that marks and work are back to zero. Printed and fatal text is
 * captured by the test base, read with Output or TakeOutput, and compared with FatalText for
 * refusals.
 */
#include <random>
#include <string>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"

namespace {

class VectorSparseTest : public QorTest {
 protected:
  // Scratch of dimension n, zero as the operations require.
  void MakeScratch(int n) {
    ChangeDimensions(n, &marks);
    ChangeDimensions(n, &work);
    // The list scratch starts with no entries; ExpectScratchClear checks only marks and work.
    ChangeDimensions(0, &list);
  }
  void ExpectScratchClear() {
    // Compares the whole vectors with all-zero ones of the same size, so a single mark or
    // accumulated value left behind by a kernel fails the test.
    EXPECT_TRUE(Values(marks) == std::vector<int>(marks.Size(), 0));
    EXPECT_TRUE(Values(work) == std::vector<double>(work.Size(), 0.0));
  }
  QorVectorInt marks, list;
  QorVector work;
};

// The dense vector a sparse vector stands for (a position listed twice adds up).
std::vector<double> Dense(const QorVectorSparse &s) {
  // Slot 0 is never written, so dense[p] lines up with the 1-based positions. Repeated positions
  // add up, which lets the duplicate-free result of a sum be compared without sorting.
  std::vector<double> dense(s.Dimension() + 1, 0.0);
  for (int k = 1; k <= s.Count(); k++) dense[s.Positions()[k]] += s.Values()[k];
  return dense;
}

// A sparse vector of dimension n holding about a fraction of its positions, in random order.
void RandomSparse(int n, double fraction, unsigned seed, QorVectorSparse *s) {
  // Each position 1..n is kept with probability fraction. The shuffle puts the positions out of
  // increasing order, so kernels that assumed sorted input would fail. Values come from the same
  // generator after the shuffle, so one seed fixes the whole vector.
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(0, 1);
  std::vector<int> chosen;
  for (int p = 1; p <= n; p++)
    if (uniform(generator) < fraction) chosen.push_back(p);
  std::shuffle(chosen.begin(), chosen.end(), generator);
  QorVectorInt positions(static_cast<int>(chosen.size()));
  QorVector values(static_cast<int>(chosen.size()));
  for (int k = 1; k <= positions.Size(); k++) {
    positions[k] = chosen[k - 1];
    values[k] = uniform(generator) - 0.5;
  }
  (*s)(n, positions, values);
}

TEST_F(VectorSparseTest, SettingAndPrinting) {
  QorVectorSparse s;
  s.QorPrint();
  // An empty sparse vector prints only its header, with its object number and Size 0.
  EXPECT_EQ(TakeOutput(), "\nQorVector No." + std::to_string(s.GetObjectNumber()) + "\nSize 0\n");
  // The leading argument of each list constructor is the count: positions {5, 2}, values {1.5,
  // -2.0}, dimension 6.
  s(6, QorVectorInt(2, 5, 2), QorVector(2, 1.5, -2.0));
  EXPECT_EQ(s.Dimension(), 6);
  EXPECT_EQ(s.Count(), 2);
  s.QorPrint();
  char expected[200];
  // Each stored element prints as its 1-based index, its position and its value, with no newline
  // after the last element.
  std::snprintf(expected, sizeof expected,
                "\nQorVector No.%d\nSize 6\n\n%5d %5d %22.14e\n%5d %5d %22.14e",
                s.GetObjectNumber(), 1, 5, 1.5, 2, 2, -2.0);
  EXPECT_EQ(TakeOutput(), expected);
}

// Lists of different lengths or a position outside 1..n would later index past the storage:
// both are reported and the vector keeps what it held.
TEST_F(VectorSparseTest, BadListsAreRefused) {
  QorVectorSparse s;
  s(6, QorVectorInt(2, 5, 2), QorVector(2, 1.5, -2.0));
  // Lists of lengths 2 and 1 are refused as a dimension failure.
  s(6, QorVectorInt(2, 1, 2), QorVector(1, 1.0));
  EXPECT_EQ(TakeOutput(), FatalText("QorVectorSparse class\n\nDimension check failure\n\nFunction: "
                                    "operator ()"));
  // Position 7 exceeds dimension 6.
  s(6, QorVectorInt(2, 1, 7), QorVector(2, 1.0, 2.0));
  EXPECT_EQ(TakeOutput(),
            FatalText("QorVectorSparse class\n\nIndex out of range\n\nFunction: operator ()"));
  // Position 0 is also below 1..n and is refused, whatever the exact text.
  s(6, QorVectorInt(1, 0), QorVector(1, 1.0));
  EXPECT_NE(TakeOutput(), "");
  // After the three refusals the first setting is still in place: 1.5 at position 5 and -2 at
  // position 2.
  EXPECT_EQ(Dense(s), (std::vector<double>{0, 0, -2, 0, 0, 1.5, 0}));
}

TEST_F(VectorSparseTest, ScalarProductsAgainstDense) {
  const int n = 40;
  QorVectorSparse a, b, empty;
  RandomSparse(n, 0.3, 1, &a);
  RandomSparse(n, 0.5, 2, &b);
  const QorVector x = RandomVector(n, 3);
  const std::vector<double> da = Dense(a), db = Dense(b);
  // The sums run over the stored elements in their order: a plain loop in that order is exact.
  double expected = 0;
  for (int k = 1; k <= a.Count(); k++) expected += x[a.Positions()[k]] * a.Values()[k];
  EXPECT_EQ(TProduct(x, a), expected);
  // The argument order of the dense-sparse product does not change the summation order, so both
  // orders equal the same loop exactly.
  EXPECT_EQ(TProduct(a, x), expected);
  MakeScratch(n);
  // b has more elements and is scattered; the sum runs over a's.
  expected = 0;
  for (int k = 1; k <= a.Count(); k++) expected += db[a.Positions()[k]] * a.Values()[k];
  EXPECT_EQ(TProduct(&work, a, b), expected);
  // Swapping the operands still sums over a's elements, so the choice of which vector to scatter
  // does not depend on argument order.
  EXPECT_EQ(TProduct(&work, b, a), expected);
  ExpectScratchClear();
  QorVectorSparse disjoint1, disjoint2;
  disjoint1(n, QorVectorInt(2, 1, 3), QorVector(2, 1.0, 2.0));
  disjoint2(n, QorVectorInt(2, 2, 4), QorVector(2, 5.0, 6.0));
  // Disjoint patterns give exactly zero, and the scratch is still cleared after the call.
  EXPECT_EQ(TProduct(&work, disjoint1, disjoint2), 0);
  ExpectScratchClear();
  EXPECT_EQ(Output(), "");
  // The dimension n - 1 does not match x's n, so the product is refused and returns 0.
  empty(n - 1, QorVectorInt(), QorVector());
  EXPECT_EQ(TProduct(x, empty), 0);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorVectorSparse class\n\nDimension check failure\n\nFunction: TProduct"));
  // Work scratch of size 3 is smaller than the dimension 40, so the call is refused and returns 0.
  QorVector shortWork(3);
  EXPECT_EQ(TProduct(&shortWork, a, b), 0);
  EXPECT_NE(TakeOutput(), "");
}

TEST_F(VectorSparseTest, MatrixProductAgainstDense) {
  const QorMatrix A = RandomMatrix(12, 4);
  QorVectorSparse x;
  x(12, QorVectorInt(3, 7, 2, 11), QorVector(3, 0.5, -1.0, 2.0));
  // y starts at size 2, and Product resizes it to the 12 rows of A.
  QorVector y(2);
  Product(A, x, &y);
  ASSERT_EQ(y.Size(), 12);
  for (int i = 1; i <= 12; i++)
    EXPECT_EQ(y[i], ((0.0 + A[i][7] * 0.5) + A[i][2] * -1.0) + A[i][11] * 2.0) << i;
  QorVectorSparse wrong;
  wrong(5, QorVectorInt(), QorVector());
  // A dimension of 5 does not match A, so the call is refused and y keeps the size it already had.
  Product(A, wrong, &y);
  EXPECT_EQ(TakeOutput(), FatalText("QorVectorSparse class\n\nDimension check failure\n\n"
                                    "Function: Product(A,x,&y)"));
  EXPECT_EQ(y.Size(), 12);
}

TEST_F(VectorSparseTest, SumsFollowTheScatterOrderAndDropZeros) {
  MakeScratch(6);
  QorVectorSparse a, b, c;
  a(6, QorVectorInt(1, 2), QorVector(1, 1.0));
  b(6, QorVectorInt(2, 2, 5), QorVector(2, -1.0, 3.0));
  // Flag 1 drops zeros: at position 2, 1 + (-1) = 0 is removed, leaving only 3 at position 5.
  Sum(&marks, &list, &work, a, b, &c, 1);
  EXPECT_EQ(Values(c.Positions()), (std::vector<int>{5}));
  EXPECT_EQ(Values(c.Values()), (std::vector<double>{3}));
  // With flag 0 the cancelled position stays as an explicit zero.
  Sum(&marks, &list, &work, a, b, &c, 0);
  // b holds more and is scattered first: its positions lead.
  EXPECT_EQ(Values(c.Positions()), (std::vector<int>{2, 5}));
  EXPECT_EQ(Values(c.Values()), (std::vector<double>{0, 3}));
  // The difference a - b gives 1 - (-1) = 2 at position 2 and 0 - 3 = -3 at position 5, with b's
  // positions still leading.
  Difference(&marks, &list, &work, a, b, &c, 0);
  EXPECT_EQ(Values(c.Positions()), (std::vector<int>{2, 5}));
  EXPECT_EQ(Values(c.Values()), (std::vector<double>{2, -3}));
  // b - b with zeros dropped is empty, but it keeps dimension 6.
  Difference(&marks, &list, &work, b, b, &c, 1);
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(c.Dimension(), 6);
  ExpectScratchClear();
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorSparseTest, SumsAgainstDenseWithAliasing) {
  const int n = 50;
  for (unsigned seed = 1; seed <= 6; seed++) {
    QorVectorSparse a, b, c;
    // The fraction of a cycles through 0.2, 0.3 and 0.4 with the seed, so a is sometimes sparser
    // and sometimes denser than b.
    RandomSparse(n, 0.2 + 0.1 * (seed % 3), seed, &a);
    RandomSparse(n, 0.3, seed + 100, &b);
    const std::vector<double> da = Dense(a), db = Dense(b);
    MakeScratch(n);
    for (bool subtract : {false, true}) {
      for (int target = 0; target < 3; target++) {
        // Fresh copies are made on each pass, because when the result aliases a2 or b2 that input
        // is overwritten.
        QorVectorSparse a2, b2;
        a2(n, a.Positions(), a.Values());
        b2(n, b.Positions(), b.Values());
        QorVectorSparse *result = target == 0 ? &c : target == 1 ? &a2 : &b2;
        // The object number must survive the call, so an aliased result is filled in place and not
        // replaced by another object.
        const int number = result->GetObjectNumber();
        if (subtract)
          Difference(&marks, &list, &work, a2, b2, result, 0);
        else
          Sum(&marks, &list, &work, a2, b2, result, 0);
        const std::vector<double> dr = Dense(*result);
        for (int p = 1; p <= n; p++)
          EXPECT_EQ(dr[p], subtract ? da[p] - db[p] : da[p] + db[p]) << seed << " " << p;
        EXPECT_EQ(result->GetObjectNumber(), number);
        // Each position once: the union of the two patterns.
        int inUnion = 0;
        // With zeros kept (flag 0), every position in either pattern appears exactly once,
        // cancelled ones included.
        for (int p = 1; p <= n; p++) inUnion += da[p] != 0 || db[p] != 0;
        EXPECT_EQ(result->Count(), inUnion);
        ExpectScratchClear();
      }
    }
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorSparseTest, SumsCheckDimensionsAndScratch) {
  QorVectorSparse a, b, c;
  a(6, QorVectorInt(1, 2), QorVector(1, 1.0));
  b(5, QorVectorInt(1, 2), QorVector(1, 1.0));
  MakeScratch(6);
  const std::string failure =
      FatalText("QorVectorSparse class\n\nDimension check failure\n\nFunction: Sum");
  // Mismatched dimensions 6 and 5 are refused. Difference reports under the name Sum as well.
  Sum(&marks, &list, &work, a, b, &c, 0);
  EXPECT_EQ(TakeOutput(), failure);
  Difference(&marks, &list, &work, a, b, &c, 0);
  EXPECT_EQ(TakeOutput(), failure);
  // Scratch of size 4 is smaller than the dimension 6: the call is refused and c stays empty.
  MakeScratch(4);
  Sum(&marks, &list, &work, a, a, &c, 0);
  EXPECT_EQ(TakeOutput(), failure);
  EXPECT_EQ(c.Count(), 0);
}

TEST_F(VectorSparseTest, PatternKernelsAgainstDense) {
  const int n = 30;
  QorVectorSparse a, b;
  RandomSparse(n, 0.4, 7, &a);
  RandomSparse(n, 0.4, 8, &b);
  const std::vector<double> da = Dense(a), db = Dense(b);
  MakeScratch(n);
  for (bool subtract : {false, true}) {
    for (bool inPlace : {false, true}) {
      // In the in-place pass the result lists are the first input lists themselves, so the kernel
      // must read ia and va before overwriting them.
      QorVectorInt ia = a.Positions(), iR;
      QorVector va = a.Values(), vR;
      QorVectorInt *positions = inPlace ? &ia : &iR;
      QorVector *values = inPlace ? &va : &vR;
      if (subtract)
        SparseDifference(marks, list, work, ia, va, b.Positions(), b.Values(), positions, values,
                         0);
      else
        SparseSum(marks, list, work, ia, va, b.Positions(), b.Values(), positions, values, 0);
      ASSERT_EQ(positions->Size(), values->Size());
      std::vector<double> dr(n + 1, 0.0);
      // The result is rebuilt densely by adding, so duplicates or order changes in the output
      // would not hide a wrong sum.
      for (int k = 1; k <= positions->Size(); k++) dr[(*positions)[k]] += (*values)[k];
      for (int p = 1; p <= n; p++) EXPECT_EQ(dr[p], subtract ? da[p] - db[p] : da[p] + db[p]);
      ExpectScratchClear();
    }
  }
  // Positions beyond the scratch are refused before anything is touched.
  QorVectorInt iR;
  QorVector vR;
  // Position n + 1 lies past scratch of dimension n. It is refused as out of range under the
  // QorVector class.
  SparseSum(marks, list, work, QorVectorInt(1, n + 1), QorVector(1, 1.0), QorVectorInt(),
            QorVector(), &iR, &vR, 0);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorVector class\n\nIndex out of range\n\nFunction: SparseSum"));
  // One position against two values is refused as a dimension failure.
  SparseDifference(marks, list, work, QorVectorInt(1, 2), QorVector(2, 1.0, 2.0), QorVectorInt(),
                   QorVector(), &iR, &vR, 0);
  EXPECT_EQ(TakeOutput(),
            FatalText("QorVector class\n\nDimension check failure\n\nFunction: SparseDifference"));
  // Neither refused call left anything in the scratch.
  ExpectScratchClear();
}

}  // namespace
