/*
 * Checks QorVectorInt's ordered-vector operations: binary search, ordered insertion and removal,
 * the spare-room forms that work on a caller-tracked used count, merges and set operations, sparse
 * sums, duplicate detection, heap sorting and permutation reordering. The small helpers turn
 * std::vector data into QorVectorInt or QorVector values and build the exact error texts the
 * fixture's captured output is compared against. Most tests run tables of cases; others compare
 * against std::lower_bound, a hand-written heap sort or dense arrays with seeded random data.
 * Refusal tests expect a message in TakeOutput() and contents left as they were, while success
 * tests expect Output() to stay empty.
 */
#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/qor_test.h"

namespace {

// Adds nothing to QorTest; the tests rely on its Output and TakeOutput to see any message a call
// writes.
class VectorIntSortingTest : public QorTest {};

// Leading line of every expected error text; its newline plus the "\n" in the helpers below gives
// one blank line before the error kind.
const std::string intClass = "class QorVectorInt\n";

// Expected message when sizes or ranges disagree, such as a values list shorter than the used
// count; compared by exact string equality, so any wording change breaks the refusal tests.
std::string DimensionError(const std::string &name) {
  return FatalText(intClass + "\nDimension check failure\n\nFunction: " + name);
}

// Expected message when an entry of an order or permutation falls outside 1..size or repeats
// another entry.
std::string IndexError(const std::string &name) {
  return FatalText(intClass + "\nIndex out of range\n\nFunction: " + name);
}

// The size is cast to int for the constructor; an empty vector passes 0, which the empty-input
// cases rely on.
QorVectorInt Make(const std::vector<int> &values) {
  return QorVectorInt(static_cast<int>(values.size()), values.data());
}

// Real-valued counterpart, used for the value lists that travel with the integer positions.
QorVector MakeReal(const std::vector<double> &values) {
  return QorVector(static_cast<int>(values.size()), values.data());
}

// Draws n values uniformly from [low, high] inclusive using the caller's engine, so each fixed
// seed repeats the same data; n of 0 gives an empty vector.
std::vector<int> RandomValues(std::mt19937 &random, int n, int low, int high) {
  std::uniform_int_distribution<int> draw(low, high);
  std::vector<int> values(n);
  for (int &x : values) x = draw(random);
  return values;
}

// Shuffles 1..n rather than 0..n-1 because the vectors are indexed from 1; for n = 3 iota gives
// (1, 2, 3) before the shuffle.
std::vector<int> RandomPermutation(std::mt19937 &random, int n) {
  std::vector<int> p(n);
  std::iota(p.begin(), p.end(), 1);
  std::shuffle(p.begin(), p.end(), random);
  return p;
}

// Searching

TEST_F(VectorIntSortingTest, SearchSortedTakesItsDirectionFromTheEnds) {
  // Only the first used entries are searched, with used clamped to 0..size: -2 acts as 0 and 99 as
  // 5. Ascending data returns how many are below k ({1,3,5,5,7}, k 5 gives 2); descending data
  // returns how many are above k ({7,5,5,3,1} gives 1). Equal ends count as ascending, so {5,5,5}
  // gives 3 for k 4 and 0 for k 5. With used 2, {9,1,5,7} is read as descending (9, 1), and one
  // entry exceeds 4.
  struct Case {
    std::vector<int> v;
    int used, k, expected;
  } cases[] = {
      {{1, 3, 5, 5, 7}, 5, 5, 2},  {{7, 5, 5, 3, 1}, 5, 5, 1}, {{4}, 1, 5, 1},
      {{4}, 1, 4, 0},              {{}, 0, 5, 0},              {{1, 3, 5, 5, 7}, 5, 9, 5},
      {{1, 3, 5, 5, 7}, 5, 0, 0},  {{5, 5, 5}, 3, 4, 3},       {{5, 5, 5}, 3, 5, 0},
      {{1, 3, 5, 7, 9}, 3, 6, 3},  {{1, 3, 5, 7, 9}, 0, 6, 0}, {{1, 3, 5, 7, 9}, -2, 6, 0},
      {{1, 3, 5, 7, 9}, 99, 8, 4}, {{1, 3, 5, 7, 9}, 1, 2, 1}, {{9, 1, 5, 7}, 2, 4, 1},
  };
  for (const Case &c : cases) {
    QorVectorInt v = Make(c.v);
    SCOPED_TRACE(::testing::PrintToString(c.v) + " used " + std::to_string(c.used) + " k " +
                 std::to_string(c.k));
    EXPECT_EQ(v.SearchSorted(c.used, c.k), c.expected);
    // The one-argument member and the free function search the whole vector, so they are compared
    // only when used covers every entry.
    if (c.used == v.Size()) {
      EXPECT_EQ(v.SearchSorted(c.k), c.expected);
      EXPECT_EQ(SearchSorted(v, c.k), c.expected);
    }
  }
}

// Compares the three searches with std::lower_bound on 300 random sorted lists of 2 to 41 values
// in -20..20, with k reaching a little past both ends.
TEST_F(VectorIntSortingTest, SearchSortedCountsLikeTheStandardBounds) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<int> values = RandomValues(random, 2 + trial % 40, -20, 20);
    std::sort(values.begin(), values.end());
    // An all-equal list reads as ascending both ways round, so after reversal it still counts
    // values below k rather than above; such lists are skipped.
    if (values.front() == values.back()) continue;
    int k = std::uniform_int_distribution<int>(-25, 25)(random);
    // below is the number of entries less than k, which is also the 0-based index of the first
    // entry not less than k.
    int below =
        static_cast<int>(std::lower_bound(values.begin(), values.end(), k) - values.begin());
    EXPECT_EQ(Make(values).SearchSorted(k), below);
    bool present = below < static_cast<int>(values.size()) && values[below] == k;
    // LocateInSorted gives the 1-based position of the first equal entry, else minus the count
    // below: k 4 in {1, 3, 5} gives -2. Absent and smaller than everything gives 0.
    EXPECT_EQ(Make(values).LocateInSorted(k), present ? below + 1 : -below);
    // FindInSorted gives the same position when present and 0 otherwise, so it never goes
    // negative.
    EXPECT_EQ(Make(values).FindInSorted(k), present ? below + 1 : 0);
    std::reverse(values.begin(), values.end());
    // After reversal the list is descending, and SearchSorted must return the count of entries
    // strictly greater than k.
    int above = static_cast<int>(
        std::count_if(values.begin(), values.end(), [k](int x) { return x > k; }));
    EXPECT_EQ(Make(values).SearchSorted(k), above);
  }
}

// The constructor takes a count followed by that many elements, so repeats holds (1, 3, 3, 5);
// empty has none.
TEST_F(VectorIntSortingTest, LocateFindAndCheck) {
  const QorVectorInt odd(3, 1, 3, 5), repeats(4, 1, 3, 3, 5), empty;
  EXPECT_EQ(odd.LocateInSorted(4), -2);
  EXPECT_EQ(odd.LocateInSorted(5), 3);
  EXPECT_EQ(odd.LocateInSorted(0), 0);
  EXPECT_EQ(odd.LocateInSorted(9), -3);
  // With a run of equal values the first of the run is reported: 3 sits at positions 2 and 3, and
  // 2 is returned.
  EXPECT_EQ(repeats.LocateInSorted(3), 2);
  EXPECT_EQ(empty.LocateInSorted(1), 0);
  EXPECT_EQ(repeats.FindInSorted(3), 2);
  EXPECT_EQ(repeats.FindInSorted(4), 0);
  EXPECT_EQ(repeats.FindInSorted(0), 0);
  // The two-argument form searches only the first used entries; 5 lies at position 4, so used 2
  // misses it while 4 and a clamped 99 find it, and -1 searches nothing.
  EXPECT_EQ(repeats.FindInSorted(2, 5), 0);
  EXPECT_EQ(repeats.FindInSorted(4, 5), 4);
  EXPECT_EQ(repeats.FindInSorted(99, 5), 4);
  EXPECT_EQ(repeats.FindInSorted(-1, 1), 0);
  EXPECT_EQ(empty.FindInSorted(1), 0);
  // FindElement scans unsorted data and reports the first match, position 1 of (5, 3, 5).
  EXPECT_EQ(QorVectorInt(3, 5, 3, 5).FindElement(5), 1);
  EXPECT_EQ(QorVectorInt(3, 5, 3, 5).FindElement(4), 0);

  // CheckSorted gives 1 for non-decreasing data, 2 for non-increasing and 0 otherwise; empty and
  // single-entry lists give 1. A tie between the first two entries counts as ascending, so {3,3,2}
  // gives 0 while {3,2,2} and {9,5,5,1} give 2.
  struct Case {
    std::vector<int> v;
    int expected;
  } checks[] = {{{3, 3, 2}, 0}, {{3, 2, 2}, 2},    {{1}, 1},          {{}, 1},
                {{3, 3, 4}, 1}, {{1, 2, 2, 3}, 1}, {{1, 3, 2}, 0},    {{5, 4, 4, 5}, 0},
                {{2, 2}, 1},    {{9, 5, 5, 1}, 2}, {{1, 2, 3, 0}, 0}};
  for (const Case &c : checks)
    EXPECT_EQ(Make(c.v).CheckSorted(), c.expected) << ::testing::PrintToString(c.v);
}

// Insertion and removal in an ordered vector

TEST_F(VectorIntSortingTest, InsertionAndRemovalKeepTheOrder) {
  // Each case runs one edit on a copy of start and checks both the return value and the contents
  // afterwards. InsertSorted returns the 1-based position used and puts a new value before its
  // equals (5 into {1,3,5,7} lands at 3). DeleteValueInSorted removes one copy and returns its
  // position, or 0. DeleteValuesInSorted returns how many entries went; each listed value removes
  // one copy, so listing 3 twice clears both 3s, and its leading count argument is clamped to the
  // list's size (9 acts as 2).
  struct Case {
    const char *what;
    std::vector<int> start;
    std::function<int(QorVectorInt &)> run;
    std::vector<int> expected;
    int result;
  } cases[] = {
      {"InsertSorted before equals", {1, 3, 5, 7},
       [](QorVectorInt &v) { return v.InsertSorted(5); },
       {1, 3, 5, 5, 7}, 3},
      {"InsertSorted descending", {7, 5, 3}, [](QorVectorInt &v) { return v.InsertSorted(4); },
       {7, 5, 4, 3}, 3},
      {"InsertSorted at the end", {1, 3}, [](QorVectorInt &v) { return v.InsertSorted(8); },
       {1, 3, 8}, 3},
      {"InsertSorted into nothing", {}, [](QorVectorInt &v) { return v.InsertSorted(5); }, {5}, 1},
      {"InsertSortedIfAbsent present", {1, 3, 5, 7},
       [](QorVectorInt &v) { return int(v.InsertSortedIfAbsent(5)); }, {1, 3, 5, 7}, 0},
      {"InsertSortedIfAbsent absent", {1, 3, 5, 7},
       [](QorVectorInt &v) { return int(v.InsertSortedIfAbsent(4)); }, {1, 3, 4, 5, 7}, 1},
      {"DeleteValueInSorted", {1, 3, 3, 5},
       [](QorVectorInt &v) { return v.DeleteValueInSorted(3); },
       {1, 3, 5}, 2},
      {"DeleteValueInSorted absent", {1, 3, 5},
       [](QorVectorInt &v) { return v.DeleteValueInSorted(4); }, {1, 3, 5}, 0},
      {"DeleteValuesInSorted", {1, 3, 3, 5},
       [](QorVectorInt &v) { return v.DeleteValuesInSorted(QorVectorInt(4, 3, 9, 1, 3)); }, {5},
       3},
      {"DeleteValuesInSorted until empty", {1},
       [](QorVectorInt &v) { return v.DeleteValuesInSorted(QorVectorInt(2, 1, 1)); }, {}, 1},
      {"DeleteValuesInSorted of itself", {1, 2},
       [](QorVectorInt &v) { return v.DeleteValuesInSorted(v); }, {}, 2},
      {"DeleteValuesInSorted first two", {1, 3, 5},
       [](QorVectorInt &v) { return v.DeleteValuesInSorted(2, QorVectorInt(3, 3, 9, 1)); },
       {1, 5}, 1},
      {"DeleteValuesInSorted none", {1, 3, 5},
       [](QorVectorInt &v) { return v.DeleteValuesInSorted(0, QorVectorInt(1, 3)); }, {1, 3, 5},
       0},
      {"DeleteValuesInSorted more than listed", {1, 3, 5},
       [](QorVectorInt &v) { return v.DeleteValuesInSorted(9, QorVectorInt(2, 5, 1)); }, {3}, 2},
  };
  for (const Case &c : cases) {
    QorVectorInt v = Make(c.start);
    // The object number must read the same after each edit, so the vector keeps its identity; this
    // includes deleting a vector's values from itself.
    int number = v.GetObjectNumber();
    EXPECT_EQ(c.run(v), c.result) << c.what;
    EXPECT_EQ(Values(v), c.expected) << c.what;
    EXPECT_EQ(v.GetObjectNumber(), number) << c.what;
  }
  // No case writes a message, not even absent values or an emptied vector.
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorIntSortingTest, InsertSortedIfAbsentReportsTrueAtAnyPosition) {
  // Holds 2, 4, ..., 600 at positions 1..300.
  QorVectorInt v(300);
  for (int i = 1; i <= 300; ++i) v[i] = 2 * i;
  // 511 falls between 510 at position 255 and 512 at 256, so it lands at 256, a position past 255,
  // and the flag must still be true.
  EXPECT_TRUE(v.InsertSortedIfAbsent(511));
  EXPECT_EQ(v[256], 511);
  EXPECT_EQ(v.Size(), 301);
}

// Each removal also removes the value at the same position in values: 1 and the first 3 go from
// positions 1 and 2, so 10 and 30 go.
TEST_F(VectorIntSortingTest, DeleteValuesInSortedRemovesTheValuesAlongside) {
  QorVectorInt v(4, 1, 3, 3, 5);
  QorVector values = MakeReal({10, 30, 31, 50});
  // The list (3, 4, 1) names 3 once, so only one of the two 3s goes; 4 is absent and adds nothing
  // to the count.
  EXPECT_EQ(v.DeleteValuesInSorted(QorVectorInt(3, 3, 4, 1), &values), 2);
  EXPECT_EQ(Values(v), (std::vector<int>{3, 5}));
  EXPECT_EQ(Values(values), (std::vector<double>{31, 50}));
  EXPECT_EQ(Output(), "");
}

// Lists with spare room

TEST_F(VectorIntSortingTest, SpareRoomInsertionAndRemoval) {
  // The first argument is the caller's used count; entries past it are spare room that an
  // insertion shifts into and a deletion leaves stale. Insertion returns the position, or 0 if
  // already present (the Always form inserts regardless). When used reaches the size, clamped if
  // larger, the buffer grows by ten zeros: sizes 3, 2 and 0 become 13, 12 and 10. A deletion
  // shifts the rest left without clearing the last used slot, so {1,3,5,0} losing 3 becomes
  // {1,5,5,0}.
  struct Case {
    const char *what;
    std::vector<int> start;
    std::function<int(QorVectorInt &)> run;
    std::vector<int> expected;
    int result;
  } cases[] = {
      {"insert", {1, 5, 9, 0, 0}, [](QorVectorInt &v) { return v.InsertSortedWithSpare(3, 4); },
       {1, 4, 5, 9, 0}, 2},
      {"insert present", {1, 5, 9, 0},
       [](QorVectorInt &v) { return v.InsertSortedWithSpare(3, 5); },
       {1, 5, 9, 0}, 0},
      {"insert after the used ones", {1, 5, 9, 7},
       [](QorVectorInt &v) { return v.InsertSortedWithSpare(2, 9); }, {1, 5, 9, 7}, 3},
      {"insert into a full buffer", {1, 2, 3},
       [](QorVectorInt &v) { return v.InsertSortedWithSpare(3, 0); },
       {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
      {"insert with used beyond the buffer", {1, 2},
       [](QorVectorInt &v) { return v.InsertSortedWithSpare(40, 3); },
       {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3},
      {"insert into an empty buffer", {},
       [](QorVectorInt &v) { return v.InsertSortedWithSpare(0, 4); },
       {4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
      {"insert always", {1, 5, 9, 7},
       [](QorVectorInt &v) { return v.InsertSortedWithSpareAlways(3, 5); }, {1, 5, 5, 9}, 2},
      {"insert always at the end of the used ones", {1, 5, 0, 0},
       [](QorVectorInt &v) { return v.InsertSortedWithSpareAlways(2, 8); }, {1, 5, 8, 0}, 3},
      {"insert always into a full buffer", {1, 5},
       [](QorVectorInt &v) { return v.InsertSortedWithSpareAlways(2, 3); },
       {1, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2},
      {"delete", {1, 3, 5, 0}, [](QorVectorInt &v) { return v.DeleteValueInSortedWithSpare(3, 3); },
       {1, 5, 5, 0}, 2},
      {"delete absent", {1, 3, 5, 0},
       [](QorVectorInt &v) { return v.DeleteValueInSortedWithSpare(3, 4); }, {1, 3, 5, 0}, 0},
      {"delete below the first", {1, 3, 5},
       [](QorVectorInt &v) { return v.DeleteValueInSortedWithSpare(3, 0); }, {1, 3, 5}, 0},
      {"delete beyond the used ones", {1, 3, 5, 7},
       [](QorVectorInt &v) { return v.DeleteValueInSortedWithSpare(2, 5); }, {1, 3, 5, 7}, 0},
      {"delete from nothing", {},
       [](QorVectorInt &v) { return v.DeleteValueInSortedWithSpare(3, 1); },
       {}, 0},
      {"delete a list", {1, 3, 5, 7},
       [](QorVectorInt &v) { return v.DeleteValuesInSortedWithSpare(4, QorVectorInt(3, 3, 7, 1)); },
       {5, 5, 7, 7}, 3},
  };
  // Only returns and contents are checked here; the used count each case implies is the caller's
  // to keep.
  for (const Case &c : cases) {
    QorVectorInt v = Make(c.start);
    EXPECT_EQ(c.run(v), c.result) << c.what;
    EXPECT_EQ(Values(v), c.expected) << c.what;
  }
  EXPECT_EQ(Output(), "");
}

// Deleting 9 with used 3 leaves a stale 9 at position 3 past the new used count of 2.
TEST_F(VectorIntSortingTest, AStaleCopyInTheSpareRoomDoesNotCount) {
  QorVectorInt v(4, 1, 5, 9, 0);
  // The methods never change used; the caller must adjust it after each edit, as the decrement
  // below does.
  int used = 3;
  EXPECT_EQ(v.DeleteValueInSortedWithSpare(used, 9), 3);
  used--;
  EXPECT_EQ(Values(v), (std::vector<int>{1, 5, 9, 0}));
  // The stale 9 lies outside the first 2 entries, so it is not treated as present and 9 is
  // inserted at 3, writing over it.
  EXPECT_EQ(v.InsertSortedWithSpare(used, 9), used + 1);
  // The search also stops at used, which was not raised after the insertion, so 9 is found only
  // when used + 1 is passed.
  EXPECT_EQ(v.FindInSorted(used, 9), 0);
  EXPECT_EQ(v.FindInSorted(used + 1, 9), 3);
}

// v and values are parallel lists; used 2 covers (2, 4), and the 0 at the end is spare room.
TEST_F(VectorIntSortingTest, SpareRoomValuesMoveWithTheirPositions) {
  QorVectorInt v(3, 2, 4, 0);
  QorVector values = MakeReal({1.5, 2.5, 0.0});
  // 4 is present at position 2, so its value gains 1.0 (2.5 becomes 3.5) and 0 is returned because
  // nothing was inserted.
  EXPECT_EQ(v.AddToSortedWithSpare(&values, 2, 4, 1.0), 0);
  EXPECT_EQ(Values(values), (std::vector<double>{1.5, 3.5, 0.0}));
  // 3 is absent, so it is inserted at position 2 with 7.0 as its value, and both lists shift
  // together.
  EXPECT_EQ(v.AddToSortedWithSpare(&values, 2, 3, 7.0), 2);
  EXPECT_EQ(Values(v), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(Values(values), (std::vector<double>{1.5, 7.0, 3.5}));
  // 1 is absent and used 3 fills the buffer, so both lists grow by ten zeros; the new entry gets
  // the negated amount, -0.5.
  EXPECT_EQ(v.SubtractFromSortedWithSpare(&values, 3, 1, 0.5), 1);
  EXPECT_EQ(Values(v), (std::vector<int>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Values(values),
            (std::vector<double>{-0.5, 1.5, 7.0, 3.5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // 3 is present at position 3, so 2.0 is subtracted from its value: 7.0 becomes 5.0.
  EXPECT_EQ(v.SubtractFromSortedWithSpare(&values, 4, 3, 2.0), 0);
  EXPECT_EQ(values[3], 5.0);

  // Removing 2 shifts both lists left; the last used slot keeps a stale copy, 3.5 at values[4].
  EXPECT_EQ(v.DeleteValueInSortedWithSpare(4, 2, &values), 2);
  EXPECT_EQ(Values(v).at(1), 3);
  EXPECT_EQ((std::vector<double>{values[1], values[2], values[3], values[4]}),
            (std::vector<double>{-0.5, 5.0, 3.5, 3.5}));
  // With used 3 the entries are (1, 3, 4); 4 and 1 go, leaving 3 first with its value 5.0.
  EXPECT_EQ(v.DeleteValuesInSortedWithSpare(3, QorVectorInt(2, 4, 1), &values), 2);
  EXPECT_EQ(v[1], 3);
  EXPECT_EQ(values[1], 5.0);
  EXPECT_EQ(Output(), "");
}

// values has one entry while used is 2, too short to carry values for the used positions.
TEST_F(VectorIntSortingTest, SpareRoomValuesTooShortAreRefused) {
  QorVectorInt v(3, 2, 4, 0);
  QorVector values = MakeReal({1.0});
  // Each call writes a dimension error, returns 0 and leaves both lists unchanged.
  EXPECT_EQ(v.AddToSortedWithSpare(&values, 2, 3, 1.0), 0);
  EXPECT_EQ(TakeOutput(), DimensionError("AddToSortedWithSpare"));
  EXPECT_EQ(v.SubtractFromSortedWithSpare(&values, 2, 3, 1.0), 0);
  EXPECT_EQ(TakeOutput(), DimensionError("SubtractFromSortedWithSpare"));
  EXPECT_EQ(v.DeleteValueInSortedWithSpare(2, 4, &values), 0);
  EXPECT_EQ(TakeOutput(), DimensionError("DeleteValueInSortedWithSpare"));
  EXPECT_EQ(Values(v), (std::vector<int>{2, 4, 0}));
  EXPECT_EQ(Values(values), (std::vector<double>{1.0}));
}

// Merging and set operations

TEST_F(VectorIntSortingTest, MergeAndUnion) {
  // MergeSorted keeps every copy from both lists; in these rows UnionSorted keeps each value as
  // many times as the list with more copies of it has, so {1,2,2,5} with {2,3} gives two 2s and
  // {2,2,2} with {2} gives three.
  struct Case {
    std::vector<int> a, b, merged, united;
  } cases[] = {
      {{1, 4, 6}, {2, 4, 7}, {1, 2, 4, 4, 6, 7}, {1, 2, 4, 6, 7}},
      {{1, 2, 2, 5}, {2, 3}, {1, 2, 2, 2, 3, 5}, {1, 2, 2, 3, 5}},
      {{1, 2}, {1, 2}, {1, 1, 2, 2}, {1, 2}},
      {{}, {4}, {4}, {4}},
      {{3, 3}, {}, {3, 3}, {3, 3}},
      {{2, 2, 2}, {2}, {2, 2, 2, 2}, {2, 2, 2}},
  };
  for (const Case &c : cases) {
    QorVectorInt merged = Make(c.a), united = Make(c.a);
    merged.MergeSorted(Make(c.b));
    united.UnionSorted(Make(c.b));
    EXPECT_EQ(Values(merged), c.merged);
    EXPECT_EQ(Values(united), c.united);
  }
  // Passing a vector as its own argument is covered: merging doubles each entry, and the union
  // then leaves the doubled list unchanged.
  QorVectorInt self(3, 1, 1, 3);
  self.MergeSorted(self);
  EXPECT_EQ(Values(self), (std::vector<int>{1, 1, 1, 1, 3, 3}));
  self.UnionSorted(self);
  EXPECT_EQ(Values(self), (std::vector<int>{1, 1, 1, 1, 3, 3}));
}

TEST_F(VectorIntSortingTest, CommonElements) {
  // These rows match counting values found in exactly one list: {1,2,3} and {2,3,4,5} differ in 1,
  // 4 and 5, giving 3; an empty list makes it the other list's size.
  EXPECT_EQ(CountDifferentElements(QorVectorInt(3, 1, 2, 3), QorVectorInt(4, 2, 3, 4, 5)), 3);
  EXPECT_EQ(CountDifferentElements(QorVectorInt(2, 1, 2), QorVectorInt(2, 2, 9)), 2);
  EXPECT_EQ(CountDifferentElements(QorVectorInt(), QorVectorInt(2, 2, 9)), 2);

  // Only common values up to limit inclusive are kept: limit 5 keeps 3 and 5 of (3, 5, 7), and
  // limit 4 drops the lone shared 5. With limit 0, HaveCommonElement still reports the shared 7
  // while GetCommonElements collects nothing and returns false.
  struct Case {
    std::vector<int> a, b;
    int limit;
    bool have;
    std::vector<int> common;
  } cases[] = {
      {{1, 5, 9}, {2, 5}, 10, true, {5}},
      {{1, 5, 9}, {2, 5}, 4, false, {}},
      {{1, 3}, {2, 4}, 10, false, {}},
      {{}, {1}, 10, false, {}},
      {{7}, {7}, 0, true, {}},
      {{1, 3, 5, 7}, {3, 4, 5, 7}, 100, true, {3, 5, 7}},
      {{1, 3, 5, 7}, {3, 4, 5, 7}, 5, true, {3, 5}},
      {{1, 3, 5, 7}, {3, 4, 5, 7}, 3, true, {3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.a) + " " + ::testing::PrintToString(c.b) + " " +
                 std::to_string(c.limit));
    EXPECT_EQ(HaveCommonElement(Make(c.a), Make(c.b), c.limit), c.have);
    // Starts with (9, 9) so each row checks that the result replaces earlier contents, ending up
    // empty when nothing is shared.
    QorVectorInt common(2, 9, 9);
    EXPECT_EQ(GetCommonElements(Make(c.a), Make(c.b), &common, c.limit), !c.common.empty());
    EXPECT_EQ(Values(common), c.common);
  }
  // The output is also the first input; the common values must still come out right.
  QorVectorInt a(4, 1, 3, 5, 7);
  EXPECT_TRUE(GetCommonElements(a, QorVectorInt(2, 5, 7), &a, 100));
  EXPECT_EQ(Values(a), (std::vector<int>{5, 7}));
}

// A sparse vector here is a sorted position list plus a parallel list of values.
TEST_F(VectorIntSortingTest, SparseSumAndDifference) {
  // Starts as (99) to show the result replaces it.
  QorVectorInt ic(1, 99);
  QorVector c(1, 99.0);
  // Positions become the sorted union (2, 4, 6); position 4 has 1 - 1 = 0, which stays in the
  // list, and position 6 has only the second list's 3, giving -3.
  SparseDifference(QorVectorInt(2, 2, 4), MakeReal({1, 1}), QorVectorInt(2, 4, 6),
                   MakeReal({1, 3}), &ic, &c);
  EXPECT_EQ(Values(ic), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(Values(c), (std::vector<double>{1, 0, -3}));

  // Against dense vectors, with the result written over the first list.
  std::mt19937 random(11);
  // Each trial holds both inputs densely in arrays of 30 indexed by position, with index 0 unused,
  // since positions run 1..29.
  for (int trial = 0; trial < 50; ++trial) {
    std::vector<double> dense[2] = {std::vector<double>(30, 0.0), std::vector<double>(30, 0.0)};
    QorVectorInt positions[2];
    QorVector values[2];
    for (int s = 0; s < 2; ++s) {
      // trial % 12 draws, sorted with duplicates removed, give up to eleven distinct ascending
      // positions.
      std::vector<int> chosen = RandomValues(random, trial % 12, 1, 29);
      std::sort(chosen.begin(), chosen.end());
      chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
      positions[s] = Make(chosen);
      // Sizes the value list to match the positions before it is filled.
      ChangeDimensions(positions[s].Size(), &values[s]);
      for (int k = 1; k <= positions[s].Size(); ++k) {
        // Values are small integers stored as doubles, so the exact equality checks on sums below
        // hold.
        values[s][k] = RandomValues(random, 1, -5, 5)[0];
        dense[s][positions[s][k]] = values[s][k];
      }
    }
    for (bool difference : {false, true}) {
      // Copies of the first inputs, passed again as the outputs, so each operation is checked
      // while its result overwrites its own first input.
      QorVectorInt ia = positions[0];
      QorVector a = values[0];
      // The merging forms, among the overloads of the same names.
      using Merge = void (*)(const QorVectorInt &, const QorVector &, const QorVectorInt &,
                             const QorVector &, QorVectorInt *, QorVector *);
      (difference ? Merge(SparseDifference) : Merge(SparseSum))(ia, a, positions[1], values[1],
                                                                 &ia, &a);
      // The expected positions are every position listed by either input, in ascending order,
      // including those whose values cancel to zero.
      std::vector<int> expectedPositions, listed[2] = {Values(positions[0]), Values(positions[1])};
      for (int p = 1; p < 30; ++p)
        if (std::count(listed[0].begin(), listed[0].end(), p) ||
            std::count(listed[1].begin(), listed[1].end(), p))
          expectedPositions.push_back(p);
      ASSERT_EQ(Values(ia), expectedPositions);
      for (int k = 1; k <= ia.Size(); ++k) {
        int p = ia[k];
        // Each result value must equal the dense sum or difference at the same position.
        EXPECT_EQ(a[k], difference ? dense[0][p] - dense[1][p] : dense[0][p] + dense[1][p]);
      }
    }
  }

  // Two positions with one value is a size mismatch, and the message names the function.
  SparseSum(QorVectorInt(2, 1, 2), MakeReal({1}), QorVectorInt(), QorVector(), &ic, &c);
  EXPECT_EQ(TakeOutput(), DimensionError("SparseSum"));
  SparseDifference(QorVectorInt(), QorVector(), QorVectorInt(1, 1), QorVector(), &ic, &c);
  EXPECT_EQ(TakeOutput(), DimensionError("SparseDifference"));
  // Neither refused call wrote its output, so ic still holds (2, 4, 6) from the first check.
  EXPECT_EQ(Values(ic), (std::vector<int>{2, 4, 6}));
}

// Repeated values

TEST_F(VectorIntSortingTest, RepeatedValuesAreFound) {
  // The unsorted forms give the first position whose value occurs again: 1 for {4,2,4,2} and 2 for
  // {3,1,2,1}, with the NonZero forms passing over zeros. The InSorted forms look at neighbours
  // and give the later position of the first equal pair: 2 for {0,0,1,1} and 4 when zeros are
  // passed over; unsorted data without equal neighbours gives 0.
  struct Case {
    std::vector<int> v;
    int repeated, repeatedNonZero, inSorted, inSortedNonZero;
  } cases[] = {
      {{4, 2, 4, 2}, 1, 1, 0, 0}, {{1, 2, 3}, 0, 0, 0, 0},       {{0, 5, 0, 5}, 1, 2, 0, 0},
      {{}, 0, 0, 0, 0},           {{0, 0, 1, 1}, 1, 3, 2, 4},    {{1, 2, 2, 3, 3}, 2, 2, 3, 3},
      {{3, 1, 2, 1}, 2, 2, 0, 0},
  };
  for (const Case &c : cases) {
    QorVectorInt v = Make(c.v);
    SCOPED_TRACE(::testing::PrintToString(c.v));
    EXPECT_EQ(v.FindRepeated(), c.repeated);
    EXPECT_EQ(v.FindRepeatedNonZero(), c.repeatedNonZero);
    EXPECT_EQ(v.FindRepeatedInSorted(), c.inSorted);
    EXPECT_EQ(v.FindRepeatedNonZeroInSorted(), c.inSortedNonZero);
  }
  // Positions are appended after the existing 9: the later copies of 4 (3 and 5), then that of 2
  // (4).
  QorVectorInt positions(1, 9);
  QorVectorInt(6, 4, 2, 4, 2, 4, 7).FindRepeatedPositions(&positions);
  EXPECT_EQ(Values(positions), (std::vector<int>{9, 3, 5, 4}));
  // Writing into the vector being searched appends 2 and 4, so the search must use the contents as
  // they were before.
  QorVectorInt self(4, 6, 6, 1, 6);
  self.FindRepeatedPositions(&self);
  EXPECT_EQ(Values(self), (std::vector<int>{6, 6, 1, 6, 2, 4}));
}

// The plain forms keep the first copy of each value in order; the NonZero forms keep every 0 and
// deduplicate the rest.
TEST_F(VectorIntSortingTest, RepeatedValuesAreRemoved) {
  struct Case {
    std::vector<int> v, unique, uniqueNonZero;
  } any[] = {{{4, 2, 4, 0, 2, 0}, {4, 2, 0}, {4, 2, 0, 0}}, {{1, 2}, {1, 2}, {1, 2}}, {{}, {}, {}}};
  for (const Case &c : any) {
    QorVectorInt a = Make(c.v), b = Make(c.v);
    a.DeleteRepeated();
    b.DeleteRepeatedNonZero();
    EXPECT_EQ(Values(a), c.unique);
    EXPECT_EQ(Values(b), c.uniqueNonZero);
  }
  // The InSorted forms need sorted input and give the same results for it.
  Case sorted[] = {{{0, 0, 1, 1, 1, 2}, {0, 1, 2}, {0, 0, 1, 2}}, {{5}, {5}, {5}}};
  for (const Case &c : sorted) {
    QorVectorInt a = Make(c.v), b = Make(c.v);
    a.DeleteRepeatedInSorted();
    b.DeleteRepeatedNonZeroInSorted();
    EXPECT_EQ(Values(a), c.unique);
    EXPECT_EQ(Values(b), c.uniqueNonZero);
  }
}

// Sorting

// The heap sort as the algorithm is stated, written apart from the library's: sift each
// element up (equal ones too), then repeatedly move the top to the end and sift down towards the
// greater child.
void ReferenceHeapSort(std::vector<int> &x, std::vector<int> &iS) {
  // 0-based: the parent of k is (k + 1) / 2 - 1, so k 1 and 2 go to 0, and k 3 and 4 go to 1.
  int n = static_cast<int>(x.size());
  auto exchange = [&](int a, int b) {
    std::swap(x[a], x[b]);
    std::swap(iS[a], iS[b]);
  };
  // Sift-up uses <=, so an element equal to its parent is also exchanged upwards; this is what
  // fixes the order of ties.
  for (int c = 1; c < n; ++c)
    for (int k = c; k > 0 && x[(k + 1) / 2 - 1] <= x[k]; k = (k + 1) / 2 - 1)
      exchange((k + 1) / 2 - 1, k);
  // Each pass moves the current maximum to e, then restores the heap over 0..e-1.
  for (int e = n - 1; e >= 1; --e) {
    exchange(0, e);
    int parent = 0;
    // The right child is chosen only when it lies within the heap and is strictly greater, so ties
    // choose the left.
    int child = 2 <= e - 1 && x[2] > x[1] ? 2 : 1;
    // The strict > stops the sift at an equal child, leaving ties in place.
    while (child <= e - 1 && x[child] > x[parent]) {
      exchange(child, parent);
      parent = child;
      child = 2 * parent + 1;
      if (child + 1 <= e - 1 && x[child + 1] > x[child]) child++;
    }
  }
}

// (3, 1, 2) is already a heap. Swapping the ends gives (2, 1, 3), carrying positions (3, 2, 1); 2
// outranks child 1 so it stays. The last swap gives (1, 2, 3) with positions (2, 3, 1).
TEST_F(VectorIntSortingTest, SortCarriesPositionsInTheHeapSortsOrder) {
  // Traced by hand: (3, 1, 2) gives (2, 3, 1); with (2, 1, 2) the twos keep their order; four
  // equal values come out as (3, 2, 1, 4).
  struct Case {
    std::vector<int> v, sorted, positions;
  } cases[] = {
      {{3, 1, 2}, {1, 2, 3}, {2, 3, 1}},
      {{2, 1, 2}, {1, 2, 2}, {2, 1, 3}},
      {{2, 2, 1}, {1, 2, 2}, {3, 1, 2}},
      {{1, 1, 1, 1}, {1, 1, 1, 1}, {3, 2, 1, 4}},
      {{5}, {5}, {1}},
      {{}, {}, {}},
  };
  for (const Case &c : cases) {
    // iS starts with seven 9s to show Sort resizes it to the input's length and overwrites it with
    // positions, while keeping its object number.
    QorVectorInt v = Make(c.v), iS(7, 9, 9, 9, 9, 9, 9, 9);
    int number = iS.GetObjectNumber();
    Sort(&v, &iS);
    EXPECT_EQ(Values(v), c.sorted);
    EXPECT_EQ(Values(iS), c.positions);
    EXPECT_EQ(iS.GetObjectNumber(), number);
  }
}

// Values 0..4 over up to 36 entries give many ties, so the check pins down how ties are ordered,
// not just sortedness.
TEST_F(VectorIntSortingTest, SortMatchesTheStatedAlgorithmOnTies) {
  std::mt19937 random(3);
  for (int trial = 0; trial < 200; ++trial) {
    // Positions start as 1..n, so after the sort each holds where its value came from.
    std::vector<int> x = RandomValues(random, trial % 37, 0, 4);
    std::vector<int> positions(x.size());
    std::iota(positions.begin(), positions.end(), 1);
    std::vector<int> expected = x, expectedPositions = positions;
    ReferenceHeapSort(expected, expectedPositions);
    // Guards the reference itself: if it failed to sort, the comparisons below would mean nothing.
    ASSERT_TRUE(std::is_sorted(expected.begin(), expected.end()));

    // ArraySort works on raw arrays, with and without a companion array that is moved alongside.
    std::vector<int> plain = x, carried = x, carriedPositions = positions;
    ArraySort(static_cast<int>(plain.size()), plain.data());
    ArraySort(static_cast<int>(carried.size()), carried.data(), carriedPositions.data());
    EXPECT_EQ(plain, expected);
    EXPECT_EQ(carried, expected);
    EXPECT_EQ(carriedPositions, expectedPositions);

    QorVectorInt v = Make(x), iS;
    Sort(&v, &iS);
    EXPECT_EQ(Values(iS), expectedPositions);
    QorVectorInt w = Make(x);
    Sort(&w);
    EXPECT_EQ(Values(w), expected);

    // The position that held the i-th smallest receives the i-th largest.
    QorVectorInt ranked = Make(x);
    ReverseRanking(&ranked);
    std::vector<int> expectedRanking(x.size());
    for (size_t i = 0; i < x.size(); ++i)
      expectedRanking[expectedPositions[i] - 1] = expected[x.size() - 1 - i];
    EXPECT_EQ(Values(ranked), expectedRanking);
  }
  // Sorted (3, 1, 2) comes from positions 2, 3, 1, so position 2 gets the largest 3, position 3
  // gets 2 and position 1 gets 1.
  QorVectorInt ranked(3, 3, 1, 2);
  ReverseRanking(&ranked);
  EXPECT_EQ(Values(ranked), (std::vector<int>{1, 3, 2}));
}

// Permutations and reordering

TEST_F(VectorIntSortingTest, ReorderingMovesElementsBothWays) {
  // order (2, 3, 1) is applied to both vectors; the two calls are inverses of each other.
  QorVectorInt v(3, 10, 20, 30), w(3, 10, 20, 30);
  const QorVectorInt order(3, 2, 3, 1);
  // Reorder gathers: v[i] becomes the old v[order[i]], giving (20, 30, 10).
  Reorder(&v, order);
  // SwappedReording scatters: the old w[i] moves to w[order[i]], giving (30, 10, 20).
  SwappedReording(&w, order);
  EXPECT_EQ(Values(v), (std::vector<int>{20, 30, 10}));
  EXPECT_EQ(Values(w), (std::vector<int>{30, 10, 20}));

  // Odd and even lengths exercise the middle element, and the empty vector must be accepted.
  QorVectorInt r(5, 1, 2, 3, 4, 5), e(4, 1, 2, 3, 4), none;
  Reverse(&r);
  Reverse(&e);
  Reverse(&none);
  EXPECT_EQ(Values(r), (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_EQ(Values(e), (std::vector<int>{4, 3, 2, 1}));

  QorVectorInt s(5, 1, 2, 3, 4, 5), t(5, 1, 2, 3, 4, 5);
  // The sub-vector forms apply order to entries 3..5 only, counting its entries from there: (3, 4,
  // 5) becomes (4, 5, 3), and the scattering form gives (5, 3, 4).
  ReorderSubVector(3, &s, order);
  SwappedSubVectorReordering(3, &t, order);
  EXPECT_EQ(Values(s), (std::vector<int>{1, 2, 4, 5, 3}));
  EXPECT_EQ(Values(t), (std::vector<int>{1, 2, 5, 3, 4}));
  EXPECT_EQ(Output(), "");
}

// For each length 0..30, a random permutation must be undone by its swapped form and by inverting
// twice.
TEST_F(VectorIntSortingTest, PermutationRoundTrips) {
  std::mt19937 random(5);
  for (int n = 0; n <= 30; ++n) {
    std::vector<int> data = RandomValues(random, n, -100, 100);
    QorVectorInt p = Make(RandomPermutation(random, n));
    QorVectorInt v = Make(data);
    Reorder(&v, p);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(v[i], data[p[i] - 1]);
    SwappedReording(&v, p);
    EXPECT_EQ(Values(v), data);

    // The inverse maps each p[i] back to i, and inverting twice returns the original.
    QorVectorInt inverse = p;
    InvertPermutation(&inverse);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(inverse[p[i]], i);
    InvertPermutation(&inverse);
    EXPECT_TRUE(inverse == p);

    // On a slice the sub-vector forms are the whole-vector forms.
    int m = n / 2, from = n - m + 1;
    QorVectorInt q = Make(RandomPermutation(random, m));
    if (m > 0) {
      // slice holds the m entries starting at from, reordered on its own to compare with the
      // in-place sub-vector form.
      QorVectorInt whole = Make(data), slice = GetQorVector(m, from, whole);
      ReorderSubVector(from, &whole, q);
      Reorder(&slice, q);
      EXPECT_EQ(Values(GetQorVector(m, from, whole)), Values(slice));
      SwappedSubVectorReordering(from, &whole, q);
      EXPECT_EQ(Values(whole), data);
    }
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorIntSortingTest, CompleteAndMove) {
  // CompletePermutation(k) keeps the first k entries and fills the rest with the missing values in
  // increasing order: (4, 2) becomes (4, 2, 1, 3, 5). MoveElementFromkToj moves one entry and
  // shifts those between by one place.
  struct Case {
    std::vector<int> start;
    std::function<void(QorVectorInt &)> run;
    std::vector<int> expected;
  } cases[] = {
      {{4, 2, 0, 0, 0}, [](QorVectorInt &v) { v.CompletePermutation(2); }, {4, 2, 1, 3, 5}},
      {{9, 9, 9}, [](QorVectorInt &v) { v.CompletePermutation(0); }, {1, 2, 3}},
      {{2, 3, 1}, [](QorVectorInt &v) { v.CompletePermutation(3); }, {2, 3, 1}},
      {{1, 2, 3, 4, 5}, [](QorVectorInt &v) { v.MoveElementFromkToj(1, 4); }, {2, 3, 4, 1, 5}},
      {{1, 2, 3, 4, 5}, [](QorVectorInt &v) { v.MoveElementFromkToj(4, 1); }, {4, 1, 2, 3, 5}},
      {{1, 2, 3, 4, 5}, [](QorVectorInt &v) { v.MoveElementFromkToj(5, 5); }, {1, 2, 3, 4, 5}},
      {{1, 2, 3}, [](QorVectorInt &v) { v.MoveElementFromkToj(2, 3); }, {1, 3, 2}},
  };
  for (const Case &c : cases) {
    QorVectorInt v = Make(c.start);
    c.run(v);
    EXPECT_EQ(Values(v), c.expected);
  }
  EXPECT_EQ(Output(), "");
}

// Every order and permutation from the caller is checked before anything is written.
TEST_F(VectorIntSortingTest, BadOrdersAndPositionsAreRefused) {
  // Every case starts from this list, and each refused call must leave it unchanged.
  const std::vector<int> start = {10, 20, 30, 40, 50};
  // Sizes or ranges that do not fit give a dimension error, such as a sub-vector from 4 needing
  // positions 4..6 of five or a start of 0. Entries outside 1..size, or repeated, give an index
  // error. CompletePermutation is refused here because 10, the first kept entry, is out of range,
  // and k of 6 or -1 is out of range too.
  struct Case {
    std::function<void(QorVectorInt &)> run;
    std::string text;
  } cases[] = {
      {[](QorVectorInt &v) { Reorder(&v, QorVectorInt(3, 1, 2, 3)); }, DimensionError("Reorder")},
      {[](QorVectorInt &v) { Reorder(&v, QorVectorInt(5, 1, 2, 6, 4, 5)); }, IndexError("Reorder")},
      {[](QorVectorInt &v) { Reorder(&v, QorVectorInt(5, 0, 2, 3, 4, 5)); }, IndexError("Reorder")},
      {[](QorVectorInt &v) { SwappedReording(&v, QorVectorInt(1, 1)); },
       DimensionError("SwappedReording")},
      {[](QorVectorInt &v) { SwappedReording(&v, QorVectorInt(5, 1, 2, 2, 4, 5)); },
       IndexError("SwappedReording")},
      {[](QorVectorInt &v) { SwappedReording(&v, QorVectorInt(5, 1, 2, 3, 4, -5)); },
       IndexError("SwappedReording")},
      {[](QorVectorInt &v) { ReorderSubVector(0, &v, QorVectorInt(2, 2, 1)); },
       DimensionError("ReorderSubVector")},
      {[](QorVectorInt &v) { ReorderSubVector(4, &v, QorVectorInt(3, 1, 2, 3)); },
       DimensionError("ReorderSubVector")},
      {[](QorVectorInt &v) { ReorderSubVector(2, &v, QorVectorInt(3, 1, 4, 3)); },
       IndexError("ReorderSubVector")},
      {[](QorVectorInt &v) { SwappedSubVectorReordering(5, &v, QorVectorInt(2, 1, 2)); },
       DimensionError("SwappedSubVectorReordering")},
      {[](QorVectorInt &v) { SwappedSubVectorReordering(1, &v, QorVectorInt(2, 2, 2)); },
       IndexError("SwappedSubVectorReordering")},
      {[](QorVectorInt &v) { v.MoveElementFromkToj(0, 2); }, DimensionError("MoveElementFromkToj")},
      {[](QorVectorInt &v) { v.MoveElementFromkToj(2, 6); }, DimensionError("MoveElementFromkToj")},
      {[](QorVectorInt &v) { InvertPermutation(&v); }, IndexError("InvertPermutation")},
      {[](QorVectorInt &v) { v.CompletePermutation(1); }, IndexError("CompletePermutation")},
      {[](QorVectorInt &v) { v.CompletePermutation(6); }, IndexError("CompletePermutation")},
      {[](QorVectorInt &v) { v.CompletePermutation(-1); }, IndexError("CompletePermutation")},
  };
  for (const Case &c : cases) {
    QorVectorInt v = Make(start);
    c.run(v);
    EXPECT_EQ(TakeOutput(), c.text);
    // Refusal must come before any write, so the contents still match start.
    EXPECT_EQ(Values(v), start);
  }
  // The repeated 2 makes this not a permutation, so it is refused and left as is.
  QorVectorInt p(3, 2, 2, 1);
  InvertPermutation(&p);
  EXPECT_EQ(TakeOutput(), IndexError("InvertPermutation"));
  EXPECT_EQ(Values(p), (std::vector<int>{2, 2, 1}));
  // The first two entries both hold 3, so the kept part is not valid and nothing is filled in.
  QorVectorInt q(3, 3, 3, 0);
  q.CompletePermutation(2);
  EXPECT_EQ(TakeOutput(), IndexError("CompletePermutation"));
  EXPECT_EQ(Values(q), (std::vector<int>{3, 3, 0}));
}

}  // namespace
