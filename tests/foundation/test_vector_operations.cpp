/*
 * Tests QorVector's statistics, centring, sorted search and insertion, sorting, resizing,
 * permutation reordering, element-wise functions and sub-vector views. Each test builds vectors,
 * runs one operation and compares Values(...) with a plain std::vector. It also checks Output() or
 * TakeOutput() against the exact fatal text that a refused call writes. Randomized tests use a
 * seeded std::mt19937, so every run draws the same data, and compare against simple counting
 * references. Object numbers and the class counters are checked to show that resizing keeps the
 * same object and that element-wise results reuse the storage they are given.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

// Empty fixture. Output, TakeOutput, Values, FatalText and ExpectRelClose are expected to come
// from QorTest or the included support header.
class VectorOperationsTest : public QorTest {};

// Prefix at the start of every class-level error message built by ErrorText.
const std::string vectorClass = "QorVector class\n";

// Builds the exact text of a failed check as prefix + message + "\nFunction: " + name, passed
// through FatalText. The messages below carry their own leading and trailing newlines, so
// DimensionError("Reorder") has a blank line after the class name.
std::string ErrorText(const std::string &message, const std::string &name) {
  return FatalText(vectorClass + message + "\nFunction: " + name);
}

std::string DimensionError(const std::string &name) {
  return ErrorText("\nDimension check failure\n", name);
}

std::string IndexError(const std::string &name) {
  return ErrorText("\nIndex out of range\n", name);
}

// Unlike ErrorText messages, this refusal has no class prefix and no function name. One string
// therefore matches every size-changing call refused on a view.
const std::string subVectorRefusal =
    FatalText("You can not change the dimensions\nwhen you are using a subvector as a vector");

// Length and data come from the std::vector, so an empty input gives a size-0 QorVector.
QorVector Make(const std::vector<double> &values) {
  return QorVector(static_cast<int>(values.size()), values.data());
}

QorVectorInt MakeInt(const std::vector<int> &values) {
  return QorVectorInt(static_cast<int>(values.size()), values.data());
}

// QorVectorInt is indexed from 1, so element k lands at values[k - 1].
std::vector<int> IntValues(const QorVectorInt &v) {
  std::vector<int> values;
  for (int i = 1; i <= v.Size(); ++i) values.push_back(v[i]);
  return values;
}

// Sorted random data with repeats: small integers as doubles.
std::vector<double> SortedRandom(std::mt19937 &random, int n) {
  // Only 13 distinct values are possible, so longer vectors carry many repeats, which exercises
  // how ties are placed.
  std::uniform_int_distribution<int> draw(-6, 6);
  std::vector<double> values(n);
  for (double &x : values) x = draw(random);
  std::sort(values.begin(), values.end());
  return values;
}

// What the bisection must give: over the first min(k, n) elements, the count of those before
// x in the direction that the first and the last of them set (equal ends: descending).
int SearchReference(const std::vector<double> &v, int k, double x) {
  // k is clamped to [0, n]: k = -1 gives m = 0 and a result of 0, and k = n + 1 searches all n
  // elements.
  int m = std::max(std::min(k, static_cast<int>(v.size())), 0);
  if (m == 0) return 0;
  // A single element sets no direction, so it is counted as ascending: {4} with x = 5 gives 1.
  if (m == 1) return v[0] < x ? 1 : 0;
  // Equal ends count as descending. For {2,2,2} and x = 1 every element is greater than x, so the
  // result is 3. For {3,1,1} and x = 2 only the 3 exceeds x, so the result is 1.
  bool ascending = v[0] < v[m - 1];
  return static_cast<int>(
      std::count_if(v.begin(), v.begin() + m, [&](double e) { return ascending ? e < x : e > x; }));
}

// Worked numbers for {3,-7,2,-7,5}: the absolute sum is 24 and its mean is 4.8, the squares sum to
// 136, the plain sum is -4, and the range is 5 - (-7) = 12. -7 occurs twice, and both Min and
// MaxAbs report position 2, the first occurrence.
TEST_F(VectorOperationsTest, ExtremesNormsAndSums) {
  const QorVector v(5, 3.0, -7.0, 2.0, -7.0, 5.0);
  int at = 0;
  EXPECT_EQ(v.Max(&at), 5.0);
  EXPECT_EQ(at, 5);
  EXPECT_EQ(v.Min(&at), -7.0);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(v.MaxAbs(&at), 7.0);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(v.MinAbs(&at), 2.0);
  EXPECT_EQ(at, 3);
  EXPECT_EQ(v.NormInfinity(), 7.0);
  EXPECT_EQ(v.Norm1(), 24.0);
  EXPECT_EQ(v.SumAbs(), 24.0);
  EXPECT_EQ(v.MeanAbs(), 4.8);
  EXPECT_EQ(v.Norm2(), std::sqrt(136.0));
  EXPECT_EQ(v.SumElements(), -4.0);
  EXPECT_EQ(Range(v), 12.0);
  int iMin = 0, iMax = 0;
  double low = 0, high = 0, mean = 0;
  // The mean -0.8 is the sum -4 divided by 5. The positions are 1-based and are stored as doubles
  // only for the comparison.
  v.MinMaxMean(&iMin, &low, &iMax, &high, &mean);
  EXPECT_EQ(std::vector<double>({double(iMin), low, double(iMax), high, mean}),
            std::vector<double>({2, -7, 5, 5, -0.8}));

  // The first element as the maximum, and ties keeping their first position.
  const QorVector ties(5, 9.0, 1.0, 9.0, 1.0, 4.0);
  // Min 1 occurs at positions 2 and 4, and max 9 at positions 1 and 3. The expected {2,1,1,9}
  // shows the first occurrence is kept in both cases.
  ties.MinMax(&iMin, &low, &iMax, &high);
  EXPECT_EQ(std::vector<double>({double(iMin), low, double(iMax), high}),
            std::vector<double>({2, 1, 1, 9}));
  EXPECT_EQ(ties.Max(&at), 9.0);
  EXPECT_EQ(at, 1);

  // Index order: 1 is lost against 1e17 before -1e17 cancels it.
  EXPECT_EQ(QorVector(3, 1.0, 1e17, -1e17).SumElements(), 0.0);
  // Here 1e17 + -1e17 is exactly 0 before the 1 is added. The two results together show a plain
  // left-to-right sum with no compensation.
  EXPECT_EQ(QorVector(3, 1e17, -1e17, 1.0).SumElements(), 1.0);
  // The norm is scaled against overflow.
  ExpectRelClose(QorVector(2, 3e200, 4e200).Norm2(), 5e200, 1e-15, "scaled norm");
  // None of the calls above wrote an error message.
  EXPECT_EQ(Output(), "");
}

// On size 0 every statistic returns 0 and the index-reporting calls leave the sentinel 42 alone.
// MinMaxMean, in contrast, writes 0 into all five outputs, replacing the 7s.
TEST_F(VectorOperationsTest, AnEmptyVectorGivesZerosAndLeavesPositionsAlone) {
  const QorVector empty;
  int at = 42;
  const std::vector<double> results = {
      empty.Max(&at), empty.Min(&at),  empty.MaxAbs(&at), empty.MinAbs(&at),   empty.NormInfinity(),
      empty.Norm1(),  empty.MeanAbs(), empty.Norm2(),     empty.SumElements(), Range(empty)};
  for (double r : results) EXPECT_EQ(r, 0.0);
  EXPECT_EQ(at, 42);
  int iMin = 7, iMax = 7;
  double low = 7, high = 7, mean = 7;
  empty.MinMaxMean(&iMin, &low, &iMax, &high, &mean);
  EXPECT_EQ(std::vector<double>({double(iMin), low, double(iMax), high, mean}),
            std::vector<double>(5, 0.0));
  EXPECT_EQ(Output(), "");
}

// Normalize returns the norm it divided by: {3,4} has norm 5 and becomes {0.6, 0.8}. A zero vector
// returns 0 and stays all zeros, with no division.
TEST_F(VectorOperationsTest, CentringAndScaling) {
  QorVector v(2, 3.0, 4.0);
  EXPECT_EQ(Normalize(&v), 5.0);
  EXPECT_EQ(Values(v), std::vector<double>({0.6, 0.8}));
  QorVector zero(3);
  EXPECT_EQ(Normalize(&zero), 0.0);
  EXPECT_EQ(Values(zero), std::vector<double>(3, 0.0));

  // SubtractMean returns the mean it removed: (1 + 2 + 6) / 3 = 3.
  QorVector w(3, 1.0, 2.0, 6.0);
  EXPECT_EQ(SubtractMean(&w), 3.0);
  EXPECT_EQ(Values(w), std::vector<double>({-2, -1, 3}));

  // Centring {1,2,6} gives {-2,-1,3}, whose squares sum to 14. Both CenterAndNormalize overloads
  // must give that root and identical elements, one returning the norm and one writing mean and
  // norm through pointers.
  const double root14 = std::sqrt(14.0);
  QorVector c(3, 1.0, 2.0, 6.0);
  EXPECT_EQ(CenterAndNormalize(&c), root14);
  EXPECT_EQ(Values(c), std::vector<double>({-2 / root14, -1 / root14, 3 / root14}));
  QorVector d(3, 1.0, 2.0, 6.0);
  double mean = 0, norm = 0;
  CenterAndNormalize(&d, &mean, &norm);
  EXPECT_EQ(mean, 3.0);
  EXPECT_EQ(norm, root14);
  EXPECT_EQ(Values(d), Values(c));

  // Every element is divided by the last one, 8.
  QorVector last(3, 2.0, 4.0, 8.0);
  last.DivideByLast();
  EXPECT_EQ(Values(last), std::vector<double>({0.25, 0.5, 1.0}));

  // On an empty vector each call is a no-op that returns 0 where it returns anything, writes no
  // error and leaves the size at 0.
  QorVector empty;
  EXPECT_EQ(SubtractMean(&empty), 0.0);
  EXPECT_EQ(CenterAndNormalize(&empty), 0.0);
  empty.DivideByLast();
  empty.SetEquallySpaced(0, 1);
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(Output(), "");
}

// Five points from 0 to 1 give a step of 0.25.
TEST_F(VectorOperationsTest, EquallySpacedValuesAreAccumulated) {
  QorVector v(5);
  v.SetEquallySpaced(0.0, 1.0);
  EXPECT_EQ(Values(v), std::vector<double>({0, 0.25, 0.5, 0.75, 1}));

  // The reference adds h repeatedly and sets the last value exactly to 0.7. EXPECT_EQ then demands
  // that bit-for-bit result, so the points are accumulated rather than computed as a + i*h.
  const int n = 11;
  QorVector w(n);
  w.SetEquallySpaced(0.1, 0.7);
  std::vector<double> expected(n);
  double h = (0.7 - 0.1) / (n - 1);
  expected[0] = 0.1;
  for (int i = 1; i < n - 1; ++i) expected[i] = expected[i - 1] + h;
  expected[n - 1] = 0.7;
  EXPECT_EQ(Values(w), expected);

  // With a single element there is no step, and the existing value 5 is kept rather than being set
  // to either end.
  QorVector one(1, 5.0);
  one.SetEquallySpaced(0, 1);
  EXPECT_EQ(Values(one), std::vector<double>({5}));
}

// n runs from 0 to 30 with six draws each, and odd trials are reversed to test descending data. x
// steps by 0.5 from -7.5 to 7.5, hitting exact values, midpoints and points beyond both ends of
// the -6..6 data. k from -1 to n + 1 checks the clamping.
TEST_F(VectorOperationsTest, SearchSortedMatchesACountingReference) {
  std::mt19937 random(7);
  for (int n = 0; n <= 30; ++n) {
    for (int trial = 0; trial < 6; ++trial) {
      std::vector<double> data = SortedRandom(random, n);
      if (trial % 2 == 1) std::reverse(data.begin(), data.end());
      const QorVector v = Make(data);
      for (double x = -7.5; x <= 7.5; x += 0.5) {
        EXPECT_EQ(v.SearchSorted(x), SearchReference(data, n, x)) << n << " " << x;
        EXPECT_EQ(SearchSorted(v, x), SearchReference(data, n, x));
        for (int k = -1; k <= n + 1; ++k)
          EXPECT_EQ(v.SearchSorted(k, x), SearchReference(data, k, x)) << n << " " << k;
      }
    }
  }
}

// InsertSorted returns the 1-based position, one more than the count the reference gives, and
// inserts there. For example, {1,3,5} with 3 counts one element below, so the 3 goes in at 2,
// before its equal. Trials 0 and 1 draw integers that may tie with data, and trials 2 and 3 draw
// half-integers that cannot.
TEST_F(VectorOperationsTest, InsertSortedPutsTheValueBeforeItsEquals) {
  std::mt19937 random(11);
  for (int n = 0; n <= 25; ++n) {
    for (int trial = 0; trial < 4; ++trial) {
      std::vector<double> data = SortedRandom(random, n);
      if (trial % 2 == 1) std::reverse(data.begin(), data.end());
      double x = std::uniform_int_distribution<int>(-7, 7)(random) + (trial < 2 ? 0.0 : 0.5);
      QorVector v = Make(data);
      int number = v.GetObjectNumber();
      int at = SearchReference(data, n, x) + 1;
      EXPECT_EQ(v.InsertSorted(x), at);
      data.insert(data.begin() + (at - 1), x);
      EXPECT_EQ(Values(v), data);
      // The object number does not change, so insertion grows the same object.
      EXPECT_EQ(v.GetObjectNumber(), number);
    }
  }
  QorVector ascending(3, 1.0, 3.0, 5.0);
  EXPECT_EQ(ascending.InsertSorted(3.0), 2);
  EXPECT_EQ(Values(ascending), std::vector<double>({1, 3, 3, 5}));
  QorVector descending(3, 5.0, 3.0, 1.0);
  EXPECT_EQ(descending.InsertSorted(4.0), 2);
  EXPECT_EQ(Values(descending), std::vector<double>({5, 4, 3, 1}));
  // The new value really goes before its equal.
  QorVector zero(1, 0.0);
  zero.Append(1.0);
  EXPECT_EQ(zero.InsertSorted(-0.0), 1);
  EXPECT_TRUE(std::signbit(zero[1]));
}

// Only the first `used` slots hold sorted data and the rest are spare. In the first case 5 shifts
// into a spare slot and the new 4 takes position 3. In the second case the 9 past the filled part
// is expected to read 0 afterwards. A `used` above the size acts as the full size, and -1 acts as
// 0, so {4,5} becomes {9,5}.
TEST_F(VectorOperationsTest, InsertSortedWithSpare) {
  struct Case {
    std::vector<double> buffer;
    int used;
    double x;
    int position;
    std::vector<double> expected;
  };
  const std::vector<double> tenZeros(10, 0.0);
  // Appends ten zeros to the expected head, covering a vector that had to grow with no spare slot
  // left.
  auto grown = [&](std::vector<double> head) {
    head.insert(head.end(), tenZeros.begin(), tenZeros.end());
    return head;
  };
  const Case cases[] = {
      {{1, 3, 5, 0, 0}, 3, 4, 3, {1, 3, 4, 5, 0}},
      {{1, 3, 5, 0, 9}, 3, 0, 1, {0, 1, 3, 5, 0}},
      {{1, 3, 0}, 2, 7, 3, {1, 3, 7}},
      {{5, 3, 0, 0}, 2, 4, 2, {5, 4, 3, 0}},
      {{1, 3}, 2, 2, 2, grown({1, 2, 3})},
      {{1, 3}, 9, 4, 3, grown({1, 3, 4})},
      {{}, 0, 6, 1, grown({6})},
      {{4, 5}, -1, 9, 1, {9, 5}},
  };
  for (const Case &c : cases) {
    QorVector v = Make(c.buffer);
    EXPECT_EQ(v.InsertSortedWithSpare(c.used, c.x), c.position);
    std::vector<double> expected = c.expected;
    // The growth amount is not fixed, so the expected vector is cut to the actual size. This
    // accepts any growth of up to ten zero-filled slots; growing further makes the comparison
    // fail.
    if (expected.size() > static_cast<size_t>(v.Size())) expected.resize(v.Size());
    EXPECT_EQ(Values(v), expected) << c.used << " " << c.x;
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorOperationsTest, MergeSortedTakesTheArgumentFirstAtEqualValues) {
  QorVector v(3, 1.0, 3.0, 5.0);
  v.MergeSorted(QorVector(4, 0.0, 2.0, 3.0, 6.0));
  EXPECT_EQ(Values(v), std::vector<double>({0, 1, 2, 3, 3, 5, 6}));
  QorVector zero(1, 0.0);
  zero.MergeSorted(QorVector(1, -0.0));
  EXPECT_TRUE(std::signbit(zero[1]));
  EXPECT_FALSE(std::signbit(zero[2]));
  QorVector self(3, 1.0, 3.0, 5.0);
  self.MergeSorted(self);
  EXPECT_EQ(Values(self), std::vector<double>({1, 1, 3, 3, 5, 5}));
  QorVector empty;
  empty.MergeSorted(QorVector());
  EXPECT_EQ(empty.Size(), 0);
  empty.MergeSorted(QorVector(2, 1.0, 2.0));
  EXPECT_EQ(Values(empty), std::vector<double>({1, 2}));
}

// The index vector starts at size 3 filled with 9s, and it must end with size n, so it is resized
// and overwritten. Each sorted v[k] must equal the data at its recorded 1-based former position,
// and the sorted positions must be exactly 1..n, so they form a permutation.
TEST_F(VectorOperationsTest, SortRecordsTheFormerPositions) {
  std::mt19937 random(3);
  for (int n = 0; n <= 40; ++n) {
    std::vector<double> data = SortedRandom(random, n);
    std::shuffle(data.begin(), data.end(), random);
    QorVector v = Make(data), plain = Make(data);
    QorVectorInt iS(3, 9, 9, 9);
    Sort(&v, &iS);
    Sort(&plain);
    std::vector<double> sorted = data;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Values(v), sorted);
    EXPECT_EQ(Values(plain), sorted);
    ASSERT_EQ(iS.Size(), n);
    std::vector<int> positions = IntValues(iS);
    for (int k = 1; k <= n; ++k) EXPECT_EQ(v[k], data[positions[k - 1] - 1]);
    std::sort(positions.begin(), positions.end());
    std::vector<int> identity(n);
    std::iota(identity.begin(), identity.end(), 1);
    EXPECT_EQ(positions, identity);
  }
}

// The expected {2,10,3,1} is taken from this case as given. On an empty vector the call writes
// nothing and keeps the size at 0.
TEST_F(VectorOperationsTest, ReverseRanking) {
  QorVector v(4, 3.0, 1.0, 2.0, 10.0);
  ReverseRanking(&v);
  EXPECT_EQ(Values(v), std::vector<double>({2, 10, 3, 1}));
  QorVector empty;
  ReverseRanking(&empty);
  EXPECT_EQ(empty.Size(), 0);
}

// Each case starts from `start`, runs its lambda and compares the result. The unchanged object
// number shows every operation resizes the same object.
TEST_F(VectorOperationsTest, GrowingAndShrinking) {
  struct Case {
    const char *what;
    std::vector<double> start;
    std::function<void(QorVector &)> run;
    std::vector<double> expected;
  };
  const std::vector<double> five{1, 2, 3, 4, 5};
  // Position 0 and position 1 both put an inserted element first. InsertElement past the end pads
  // with zeros, but InsertElements past the end appends directly. SetQorVectorWithResize
  // overwrites from the given position and grows or zero-pads as needed. Self-arguments act on the
  // old contents. DeleteElement, DeleteMax and DeleteMin return the removed value, or 0 when
  // nothing is removed. DeleteMax removes the first maximum. DeleteEveryKth removes positions k,
  // 2k and so on, and k of 0 or less, or above the size, changes nothing.
  const Case cases[] = {
      {"Append", {1, 2}, [](QorVector &v) { v.Append(6.0); }, {1, 2, 6}},
      {"Append to empty", {}, [](QorVector &v) { v.Append(6.0); }, {6}},
      {"Append a vector",
       {1, 2},
       [](QorVector &v) { v.Append(QorVector(2, 6.0, 7.0)); },
       {1, 2, 6, 7}},
      {"Append itself", {1, 2}, [](QorVector &v) { v.Append(v); }, {1, 2, 1, 2}},
      {"InsertElement before the first",
       {1, 2},
       [](QorVector &v) { v.InsertElement(0, 9); },
       {9, 1, 2}},
      {"InsertElement inside", {1, 2}, [](QorVector &v) { v.InsertElement(2, 9); }, {1, 9, 2}},
      {"InsertElement after the last",
       {1, 2},
       [](QorVector &v) { v.InsertElement(3, 9); },
       {1, 2, 9}},
      {"InsertElement past the end",
       {1, 2},
       [](QorVector &v) { v.InsertElement(5, 9); },
       {1, 2, 0, 0, 9}},
      {"InsertElements at 0",
       {1, 2},
       [](QorVector &v) { v.InsertElements(0, QorVector(2, 8.0, 9.0)); },
       {8, 9, 1, 2}},
      {"InsertElements inside",
       {1, 2},
       [](QorVector &v) { v.InsertElements(2, QorVector(2, 8.0, 9.0)); },
       {1, 8, 9, 2}},
      {"InsertElements past the end",
       {1, 2},
       [](QorVector &v) { v.InsertElements(7, QorVector(2, 8.0, 9.0)); },
       {1, 2, 8, 9}},
      {"InsertElements itself", {1, 2}, [](QorVector &v) { v.InsertElements(2, v); }, {1, 1, 2, 2}},
      {"SetQorVectorWithResize inside",
       {1, 2, 3},
       [](QorVector &v) { v.SetQorVectorWithResize(2, QorVector(2, 8.0, 9.0)); },
       {1, 8, 9}},
      {"SetQorVectorWithResize over the end",
       {1, 2, 3},
       [](QorVector &v) { v.SetQorVectorWithResize(3, QorVector(2, 8.0, 9.0)); },
       {1, 2, 8, 9}},
      {"SetQorVectorWithResize past the end",
       {1, 2},
       [](QorVector &v) { v.SetQorVectorWithResize(5, QorVector(1, 8.0)); },
       {1, 2, 0, 0, 8}},
      {"SetQorVectorWithResize itself",
       {1, 2},
       [](QorVector &v) { v.SetQorVectorWithResize(2, v); },
       {1, 1, 2}},
      {"DeleteElement(0)", five, [](QorVector &v) { EXPECT_EQ(v.DeleteElement(0), 0); }, five},
      {"DeleteElement(n + 1)", five, [](QorVector &v) { EXPECT_EQ(v.DeleteElement(6), 0); }, five},
      {"DeleteElement inside",
       five,
       [](QorVector &v) { EXPECT_EQ(v.DeleteElement(2), 2); },
       {1, 3, 4, 5}},
      {"DeleteElement of the only one",
       {7},
       [](QorVector &v) { EXPECT_EQ(v.DeleteElement(1), 7); },
       {}},
      {"DeleteElement on empty", {}, [](QorVector &v) { EXPECT_EQ(v.DeleteElement(1), 0); }, {}},
      {"DeleteMax", {1, 5, 3, 5}, [](QorVector &v) { EXPECT_EQ(v.DeleteMax(), 5); }, {1, 3, 5}},
      {"DeleteMin", {4, 1, 1}, [](QorVector &v) { EXPECT_EQ(v.DeleteMin(), 1); }, {4, 1}},
      {"DeleteMin on empty", {}, [](QorVector &v) { EXPECT_EQ(v.DeleteMin(), 0); }, {}},
      {"DeleteFirstElements(0)", five, [](QorVector &v) { v.DeleteFirstElements(0); }, five},
      {"DeleteFirstElements(2)", five, [](QorVector &v) { v.DeleteFirstElements(2); }, {3, 4, 5}},
      {"DeleteFirstElements(n)", five, [](QorVector &v) { v.DeleteFirstElements(5); }, {}},
      {"DeleteFirstElements(n + 4)", five, [](QorVector &v) { v.DeleteFirstElements(9); }, {}},
      {"DeleteLastElements(-1)", five, [](QorVector &v) { v.DeleteLastElements(-1); }, five},
      {"DeleteLastElements(2)", five, [](QorVector &v) { v.DeleteLastElements(2); }, {1, 2, 3}},
      {"DeleteLastElements(n + 2)", five, [](QorVector &v) { v.DeleteLastElements(7); }, {}},
      {"DeleteFirstAndLastElements(0)", five, [](QorVector &v) { v.DeleteFirstAndLastElements(0); },
       five},
      {"DeleteFirstAndLastElements(1)",
       five,
       [](QorVector &v) { v.DeleteFirstAndLastElements(1); },
       {2, 3, 4}},
      {"DeleteFirstAndLastElements(2)",
       five,
       [](QorVector &v) { v.DeleteFirstAndLastElements(2); },
       {3}},
      {"DeleteFirstAndLastElements with 2k == n",
       {1, 2, 3, 4},
       [](QorVector &v) { v.DeleteFirstAndLastElements(2); },
       {}},
      {"DeleteEveryKth(2)", five, [](QorVector &v) { v.DeleteEveryKth(2); }, {1, 3, 5}},
      {"DeleteEveryKth(3)", five, [](QorVector &v) { v.DeleteEveryKth(3); }, {1, 2, 4, 5}},
      {"DeleteEveryKth(1)", five, [](QorVector &v) { v.DeleteEveryKth(1); }, {}},
      {"DeleteEveryKth(7)", five, [](QorVector &v) { v.DeleteEveryKth(7); }, five},
      {"DeleteEveryKth(0)", five, [](QorVector &v) { v.DeleteEveryKth(0); }, five},
      {"DeleteEveryKth(-2)", five, [](QorVector &v) { v.DeleteEveryKth(-2); }, five},
      {"DeleteElements",
       five,
       [](QorVector &v) { v.DeleteElements(QorVectorInt(2, 2, 4)); },
       {1, 3, 5}},
      {"DeleteElements unordered, one outside",
       five,
       [](QorVector &v) { v.DeleteElements(QorVectorInt(3, 5, 1, 9)); },
       {2, 3, 4}},
      {"DeleteElements of none", five, [](QorVector &v) { v.DeleteElements(QorVectorInt()); },
       five},
      {"InsertFirstDropLast", {1, 2, 3}, [](QorVector &v) { v.InsertFirstDropLast(9); }, {9, 1, 2}},
      {"InsertFirstDropLast on empty", {}, [](QorVector &v) { v.InsertFirstDropLast(9); }, {}},
      {"InsertLastDropFirst", {1, 2, 3}, [](QorVector &v) { v.InsertLastDropFirst(9); }, {2, 3, 9}},
      {"InsertLastDropFirst on one", {1}, [](QorVector &v) { v.InsertLastDropFirst(9); }, {9}},
  };
  // A fresh vector per case keeps one case's result from feeding the next.
  for (const Case &c : cases) {
    QorVector v = Make(c.start);
    int number = v.GetObjectNumber();
    c.run(v);
    EXPECT_EQ(Values(v), c.expected) << c.what;
    EXPECT_EQ(v.GetObjectNumber(), number) << c.what;
  }
  EXPECT_EQ(Output(), "");
}

// Growing, padding (InsertElement at 9 on size 4), deleting and merging with itself leave both
// counters unchanged. None of these calls constructs a QorVector that the counters see.
TEST_F(VectorOperationsTest, ResizingKeepsTheCreatedCounter) {
  QorVector v(3, 1.0, 2.0, 3.0);
  int created = QorVector::createdObjects, live = QorVector::liveObjects;
  v.Append(4.0);
  v.InsertElement(9, 1.0);
  v.DeleteElement(2);
  v.DeleteEveryKth(2);
  v.MergeSorted(v);
  EXPECT_EQ(QorVector::createdObjects, created);
  EXPECT_EQ(QorVector::liveObjects, live);
}

// Position 4 appears twice, so the call is refused with a fatal message. The vector is untouched,
// so the check runs before any element is removed.
TEST_F(VectorOperationsTest, DeleteElementsRefusesRepeatedPositions) {
  QorVector v(5, 1.0, 2.0, 3.0, 4.0, 5.0);
  v.DeleteElements(QorVectorInt(3, 4, 2, 4));
  EXPECT_EQ(Output(),
            FatalText(vectorClass + "The elements in QorVectorInt must be different\nFunction: "
                                    "DeleteElements"));
  EXPECT_EQ(Values(v), std::vector<double>({1, 2, 3, 4, 5}));
}

// Reorder sets new[i] = old[order[i]]: with order {2,3,1}, {10,20,30} becomes {20,30,10}.
// SwappedReording instead sets new[order[i]] = old[i], giving {30,10,20}.
TEST_F(VectorOperationsTest, ReorderingByAPermutation) {
  QorVector v(3, 10.0, 20.0, 30.0);
  const QorVectorInt order(3, 2, 3, 1);
  Reorder(&v, order);
  EXPECT_EQ(Values(v), std::vector<double>({20, 30, 10}));
  QorVector w(3, 10.0, 20.0, 30.0);
  SwappedReording(&w, order);
  EXPECT_EQ(Values(w), std::vector<double>({30, 10, 20}));

  // The sub-vector holds the three elements from position 3, and the order entries count from that
  // start. [3,4,5] becomes [5,3,4] under Reorder and [4,5,3] under the swapped form.
  QorVector s(5, 1.0, 2.0, 3.0, 4.0, 5.0);
  ReorderSubVector(3, &s, QorVectorInt(3, 3, 1, 2));
  EXPECT_EQ(Values(s), std::vector<double>({1, 2, 5, 3, 4}));
  QorVector t(5, 1.0, 2.0, 3.0, 4.0, 5.0);
  SwappedSubVectorReordering(3, &t, QorVectorInt(3, 3, 1, 2));
  EXPECT_EQ(Values(t), std::vector<double>({1, 2, 4, 5, 3}));

  QorVector even(4, 1.0, 2.0, 3.0, 4.0), odd(3, 1.0, 2.0, 3.0), empty;
  Reverse(&even);
  Reverse(&odd);
  Reverse(&empty);
  EXPECT_EQ(Values(even), std::vector<double>({4, 3, 2, 1}));
  EXPECT_EQ(Values(odd), std::vector<double>({3, 2, 1}));
  Reorder(&empty, QorVectorInt());
  SwappedReording(&empty, QorVectorInt());
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(Output(), "");
}

// The values sin(i + 1) are all distinct, so any misplaced element is detected. The two calls undo
// each other in either order.
TEST_F(VectorOperationsTest, ReorderThenSwappedReordingIsTheIdentity) {
  std::mt19937 random(5);
  for (int n = 1; n <= 30; ++n) {
    std::vector<int> permutation(n);
    std::iota(permutation.begin(), permutation.end(), 1);
    std::shuffle(permutation.begin(), permutation.end(), random);
    std::vector<double> data(n);
    for (int i = 0; i < n; ++i) data[i] = std::sin(i + 1.0);
    const QorVectorInt order = MakeInt(permutation);
    QorVector v = Make(data);
    Reorder(&v, order);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(v[i], data[permutation[i - 1] - 1]);
    SwappedReording(&v, order);
    EXPECT_EQ(Values(v), data);
    SwappedReording(&v, order);
    Reorder(&v, order);
    EXPECT_EQ(Values(v), data);
    // The same on a sub-vector that ends at the last element.
    QorVector longer = Make(data);
    longer.InsertElements(1, QorVector(2, -1.0, -2.0));
    ReorderSubVector(3, &longer, order);
    SwappedSubVectorReordering(3, &longer, order);
    EXPECT_EQ(longer[1], -1.0);
    EXPECT_EQ(longer[2], -2.0);
    EXPECT_EQ(Values(GetQorVector(n, 3, longer)), data);
  }
}

// Each case runs on {1,2,3}. A wrong order length, a bad sub-vector start or a sub-vector running
// past the end (start 3 with length 2 reaches position 4) gives a dimension error. Entries outside
// 1..length, or repeated, give an index error. MoveElementFromkToj reports bad positions as
// dimension errors, and SetQorVectorWithResize at 0 reports an index error.
TEST_F(VectorOperationsTest, OrdersFromTheCallerAreChecked) {
  struct Case {
    std::function<void(QorVector *)> run;
    std::string error;
  };
  const Case cases[] = {
      {[](QorVector *v) { Reorder(v, QorVectorInt(2, 1, 2)); }, DimensionError("Reorder")},
      {[](QorVector *v) { Reorder(v, QorVectorInt(3, 1, 4, 2)); }, IndexError("Reorder")},
      {[](QorVector *v) { Reorder(v, QorVectorInt(3, 0, 1, 2)); }, IndexError("Reorder")},
      {[](QorVector *v) { SwappedReording(v, QorVectorInt(4, 1, 2, 3, 4)); },
       DimensionError("SwappedReording")},
      {[](QorVector *v) { SwappedReording(v, QorVectorInt(3, 1, 1, 2)); },
       IndexError("SwappedReording")},
      {[](QorVector *v) { SwappedReording(v, QorVectorInt(3, 1, -5, 2)); },
       IndexError("SwappedReording")},
      {[](QorVector *v) { ReorderSubVector(0, v, QorVectorInt(2, 2, 1)); },
       DimensionError("ReorderSubVector")},
      {[](QorVector *v) { ReorderSubVector(3, v, QorVectorInt(2, 2, 1)); },
       DimensionError("ReorderSubVector")},
      {[](QorVector *v) { ReorderSubVector(2, v, QorVectorInt(2, 3, 1)); },
       IndexError("ReorderSubVector")},
      {[](QorVector *v) { SwappedSubVectorReordering(3, v, QorVectorInt(2, 2, 1)); },
       DimensionError("SwappedSubVectorReordering")},
      {[](QorVector *v) { SwappedSubVectorReordering(2, v, QorVectorInt(2, 2, 2)); },
       IndexError("SwappedSubVectorReordering")},
      {[](QorVector *v) { v->MoveElementFromkToj(0, 2); }, DimensionError("MoveElementFromkToj")},
      {[](QorVector *v) { v->MoveElementFromkToj(1, 4); }, DimensionError("MoveElementFromkToj")},
      {[](QorVector *v) { v->SetQorVectorWithResize(0, QorVector(1, 5.0)); },
       IndexError("SetQorVectorWithResize")},
  };
  for (const Case &c : cases) {
    QorVector v(3, 1.0, 2.0, 3.0);
    c.run(&v);
    // The comparison holds only if TakeOutput returns just the text written since the previous
    // call.
    EXPECT_EQ(TakeOutput(), c.error);
    // The vector is unchanged after every refusal, so validation happens before any element moves.
    EXPECT_EQ(Values(v), std::vector<double>({1, 2, 3}));
  }
}

TEST_F(VectorOperationsTest, MovingAndSwapping) {
  struct Case {
    int k, j;
    std::vector<double> expected;
  };
  // The element at k is taken out and reinserted at j: moving 2 to position 4 gives {1,3,4,2,5},
  // and k == j changes nothing.
  const Case moves[] = {{2, 4, {1, 3, 4, 2, 5}}, {5, 1, {5, 1, 2, 3, 4}}, {3, 3, {1, 2, 3, 4, 5}}};
  for (const Case &c : moves) {
    QorVector v(5, 1.0, 2.0, 3.0, 4.0, 5.0);
    v.MoveElementFromkToj(c.k, c.j);
    EXPECT_EQ(Values(v), c.expected) << c.k << " to " << c.j;
  }
  QorVector v(3, 1.0, 2.0, 3.0);
  v.SwapElements(1, 3);
  EXPECT_EQ(Values(v), std::vector<double>({3, 2, 1}));
  // Swaps naming position 0 or a position above the size are ignored, and the empty Output() shows
  // they are ignored silently.
  v.SwapElements(0, 2);
  v.SwapElements(2, 4);
  EXPECT_EQ(Values(v), std::vector<double>({3, 2, 1}));
  EXPECT_EQ(Output(), "");
}

// EXPECT_EQ demands the same bits as the C library call for each element, not just closeness.
// Every input lies in (0,1), so asin, acos, log and sqrt are all defined.
TEST_F(VectorOperationsTest, ElementWiseFunctionsAgreeWithTheCLibrary) {
  struct Case {
    const char *what;
    QorVector (*vectorForm)(QorVector);
    double (*scalarForm)(double);
  };
  const Case cases[] = {
      {"Sin", Sin, std::sin},       {"Cos", Cos, std::cos},    {"Tan", Tan, std::tan},
      {"Asin", Asin, std::asin},    {"Acos", Acos, std::acos}, {"Atan", Atan, std::atan},
      {"Sinh", Sinh, std::sinh},    {"Cosh", Cosh, std::cosh}, {"Tanh", Tanh, std::tanh},
      {"Sqrt", Sqrt, std::sqrt},    {"Exp", Exp, std::exp},    {"Log", Log, std::log},
      {"Log10", Log10, std::log10},
  };
  const QorVector x(4, 0.1, 0.5, 0.75, 0.99);
  for (const Case &c : cases) {
    // x is an lvalue passed to a by-value parameter. The later check on Values(x) confirms the
    // source keeps its values.
    QorVector y = c.vectorForm(x);
    ASSERT_EQ(y.Size(), 4);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(y[i], c.scalarForm(x[i])) << c.what;
  }
  EXPECT_EQ(Values(x), std::vector<double>({0.1, 0.5, 0.75, 0.99}));
  const QorVector p(3, 2.0, -3.0, 0.5);
  // Integer exponents: -3 cubed keeps its sign, -2 gives reciprocal squares, and 0 gives all ones.
  EXPECT_EQ(Values(Pow(p, 3)), std::vector<double>({8, -27, 0.125}));
  EXPECT_EQ(Values(Pow(p, -2)), std::vector<double>({0.25, 1.0 / 9.0, 4}));
  EXPECT_EQ(Values(Pow(p, 0)), std::vector<double>({1, 1, 1}));
  EXPECT_EQ(Values(Sin(QorVector())), std::vector<double>());
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorOperationsTest, ElementWiseResultsTakeOverTheirStorage) {
  const QorVector x(2, 0.0, 1.0);
  int created = QorVector::createdObjects;
  // x is an lvalue, so the by-value parameter is a copy. That copy is the single new object, and
  // the result carries its number, created + 1.
  QorVector fromNamed = Exp(x);
  EXPECT_EQ(QorVector::createdObjects, created + 1);
  EXPECT_EQ(fromNamed.GetObjectNumber(), created + 1);
  // The sum's result is the only new object: Exp works in its storage and hands it on.
  created = QorVector::createdObjects;
  QorVector fromTemporary = Exp(x + x);
  EXPECT_EQ(QorVector::createdObjects, created + 1);
  EXPECT_EQ(fromTemporary.GetObjectNumber(), created + 1);
  EXPECT_EQ(Values(fromTemporary), std::vector<double>({1, std::exp(2.0)}));
}

// Empty, single and non-decreasing vectors give 1, and mixed ones give 0. The first two elements
// decide the direction, with an equal pair counting as ascending. So {3,2,2,1} gives 2, but
// {2,2,1} gives 0.
TEST_F(VectorOperationsTest, CheckMonotonicity) {
  struct Case {
    std::vector<double> values;
    int expected;
  };
  const Case cases[] = {
      {{}, 1},           {{5}, 1},       {{1, 1}, 1},    {{1, 2, 2, 3}, 1}, {{1, 3, 2}, 0},
      {{3, 2, 2, 1}, 2}, {{3, 2, 4}, 0}, {{2, 2, 1}, 0}, {{2, 1}, 2},
  };
  for (const Case &c : cases) EXPECT_EQ(Make(c.values).CheckMonotonicity(), c.expected);
}

TEST_F(VectorOperationsTest, AViewRefusesANewDimensionButChangesInPlace) {
  QorVector parent(5, 5.0, 4.0, 3.0, 2.0, 1.0);
  QorVector view;
  // Sort changes parent positions 2 to 4 only, so the view covers three elements starting at
  // position 2.
  view.UseSubVectorAsVector(3, 2, parent);
  struct Case {
    const char *what;
    std::function<void()> run;
  };
  const Case refused[] = {
      {"Append", [&] { view.Append(1.0); }},
      {"Append a vector", [&] { view.Append(view); }},
      {"InsertElement", [&] { view.InsertElement(1, 1.0); }},
      {"InsertSorted", [&] { EXPECT_EQ(view.InsertSorted(1.0), 0); }},
      {"InsertSortedWithSpare", [&] { EXPECT_EQ(view.InsertSortedWithSpare(3, 1.0), 0); }},
      {"MergeSorted", [&] { view.MergeSorted(QorVector(1, 1.0)); }},
      {"DeleteElement", [&] { EXPECT_EQ(view.DeleteElement(1), 0); }},
      {"DeleteEveryKth", [&] { view.DeleteEveryKth(2); }},
      {"DeleteFirstElements", [&] { view.DeleteFirstElements(5); }},
      {"SetQorVectorWithResize", [&] { view.SetQorVectorWithResize(3, QorVector(2)); }},
      {"Stretch", [&] { view.Stretch(5); }},
  };
  // Every size-changing call on the view writes the shared refusal and leaves the parent
  // untouched. Calls that return a value return 0.
  for (const Case &c : refused) {
    c.run();
    EXPECT_EQ(TakeOutput(), subVectorRefusal) << c.what;
    EXPECT_EQ(Values(parent), std::vector<double>({5, 4, 3, 2, 1})) << c.what;
  }
  // Operations that keep the dimension work through the view.
  Sort(&view);
  EXPECT_EQ(Values(parent), std::vector<double>({5, 2, 3, 4, 1}));
  // Order {3,1,2} turns the view [2,3,4] into [4,2,3].
  Reorder(&view, QorVectorInt(3, 3, 1, 2));
  EXPECT_EQ(Values(parent), std::vector<double>({5, 4, 2, 3, 1}));
  // These calls keep the view's size: the Stretch overload taking vectors, an empty merge and
  // deleting no positions. They leave the parent as it was and write no refusal.
  view.Stretch(QorVector(3, 0.0, 1.0, 2.0), QorVector(3, 0.0, 1.0, 2.0), 0.0);
  view.MergeSorted(QorVector());
  view.DeleteElements(QorVectorInt());
  EXPECT_EQ(Values(parent), std::vector<double>({5, 4, 2, 3, 1}));
  EXPECT_EQ(Output(), "");
}

}  // namespace
