/*
 * Tests QorVectorInt, a vector of ints indexed from 1. Covered are the object numbers and counters
 * that constructors, copies, moves and marked temporaries hand out, along with construction,
 * checked access, pieces and views onto other vectors. Filling, comparison, extremes, sums,
 * insertion and deletion follow, then text and binary files including malformed ones, and
 * print-outs. The outlier search is checked against console and file output rebuilt here from the
 * same leave-out statistics. Failures are reported through the fixture's captured text and must
 * leave the vector as it was.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "support/qor_test.h"

namespace {

class VectorIntTest : public QorTest {};

const std::string intClass = "class QorVectorInt\n";
// Report for any call that would change the dimension of a vector viewing another vector's
// storage.
const std::string subVectorSentence =
    "You can not change the dimensions\nwhen you are using a subvector as a vector";
// Report when a deletion would remove one position twice.
const std::string mustDiffer = FatalText(intClass +
                                         "The elements in QorVectorInt must be different"
                                         "\nFunction: DeleteElements");

std::string DimensionError(const std::string &kindAndName) {
  return FatalText(intClass + "\nDimension check failure\n" + kindAndName);
}

std::string IndexError(const std::string &kindAndName) {
  return FatalText(intClass + "\nIndex out of range\n" + kindAndName);
}

std::string FileError(const std::string &fileName, const std::string &kindAndName) {
  return FatalText(intClass + "\nCan't open FILE\n" + fileName + kindAndName);
}

// Builds a vector from a std::vector through the (count, pointer) constructor; an empty input
// gives an empty vector.
QorVectorInt Make(const std::vector<int> &values) {
  return QorVectorInt(static_cast<int>(values.size()), values.data());
}

// What an operation returning a vector by value does: marker constructor, fill, mark.
QorVectorInt Marked(int n) {
  QorVectorInt result('*', n);
  for (int i = 1; i <= n; ++i) result[i] = i;
  // The mark lets a vector constructed from this one take over its number instead of drawing a new
  // one, as the counter cases below show.
  result.MarkTemporary();
  return result;
}

// The size and file-name constructors must be explicit, so neither an int nor a string literal
// converts to a vector implicitly.
static_assert(!std::is_convertible_v<int, QorVectorInt>);
static_assert(!std::is_convertible_v<const char *, QorVectorInt>);
// Values are ints: a double among them does not compile.
static_assert(!std::is_constructible_v<QorVectorInt, int, int, double>);

TEST_F(VectorIntTest, NumbersAndCountersFollowEachWayOfMakingAVector) {
  using Keep = std::vector<std::unique_ptr<QorVectorInt>>;
  struct Case {
    const char *what;
    std::function<int(Keep &)> run;  // returns the number of the vector looked at
    int numberOffset;                // that number minus the created count before
    int createdDelta;
    int liveDelta;
  };
  // Keeps each heap vector alive until the case ends, so liveObjects can be checked both before
  // and after clearing.
  auto add = [](Keep &keep, QorVectorInt *v) -> QorVectorInt & {
    keep.emplace_back(v);
    return *v;
  };
  // Each case compares the number of one vector with the created count taken beforehand. For "copy
  // of an lvalue", a is created + 1 and its copy is created + 2, so the offset is 2 and two
  // objects are created.
  const Case cases[] = {
      {"empty", [&](Keep &k) { return add(k, new QorVectorInt()).GetObjectNumber(); }, 1, 1, 1},
      {"zero elements", [&](Keep &k) { return add(k, new QorVectorInt(0)).GetObjectNumber(); }, 1,
       1, 1},
      {"negative size", [&](Keep &k) { return add(k, new QorVectorInt(-3)).GetObjectNumber(); },
       1, 1, 1},
      {"copy of an lvalue",
       [&](Keep &k) {
         QorVectorInt &a = add(k, new QorVectorInt(2));
         return add(k, new QorVectorInt(a)).GetObjectNumber();
       },
       2, 2, 2},
      {"copy of a named vector that kept its mark",
       [&](Keep &k) {
         // c takes over the temporary's number, so only d draws a new one. c is named, so it is
         // copied from rather than emptied.
         QorVectorInt &c = add(k, new QorVectorInt(Marked(2)));
         QorVectorInt &d = add(k, new QorVectorInt(c));
         EXPECT_EQ(Values(c), (std::vector<int>{1, 2}));
         return d.GetObjectNumber();
       },
       2, 2, 2},
      {"construction from the piece a vector returns",
       [&](Keep &k) {
         // The piece returned by GetQorVector is created + 2, and the new vector takes that
         // number.
         QorVectorInt &a = add(k, new QorVectorInt(4));
         return add(k, new QorVectorInt(GetQorVector(2, 1, a))).GetObjectNumber();
       },
       2, 2, 2},
      {"move from an unmarked vector",
       [&](Keep &k) {
         // A move from a vector that was never marked still gives y a new number, and it empties
         // t.
         QorVectorInt &t = add(k, new QorVectorInt(2));
         QorVectorInt &y = add(k, new QorVectorInt(std::move(t)));
         EXPECT_EQ(t.Size(), 0);
         return y.GetObjectNumber();
       },
       2, 2, 2},
      {"assignment of a temporary",
       [&](Keep &k) {
         // Assignment keeps c's number. The temporary is destroyed afterwards, so only one object
         // stays live.
         QorVectorInt &c = add(k, new QorVectorInt(5));
         c = Marked(2);
         EXPECT_EQ(Values(c), (std::vector<int>{1, 2}));
         return c.GetObjectNumber();
       },
       1, 2, 1},
      {"re-sizing and insertion",
       [&](Keep &k) {
         QorVectorInt &a = add(k, new QorVectorInt(2));
         ChangeDimensions(7, &a);
         a.Append(3);
         a.DeleteFirstElements(2);
         EXPECT_EQ(a.Size(), 6);
         return a.GetObjectNumber();
       },
       1, 1, 1},
      {"exchange of storage",
       [&](Keep &k) {
         QorVectorInt &a = add(k, new QorVectorInt(2));
         QorVectorInt &b = add(k, new QorVectorInt(3));
         ExchangeStorage(&a, &b);
         EXPECT_EQ(a.Size(), 3);
         return a.GetObjectNumber();
       },
       1, 2, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int created = QorVectorInt::createdObjects, live = QorVectorInt::liveObjects;
    Keep keep;
    int number = c.run(keep);
    EXPECT_EQ(number, created + c.numberOffset);
    EXPECT_EQ(QorVectorInt::createdObjects - created, c.createdDelta);
    EXPECT_EQ(QorVectorInt::liveObjects - live, c.liveDelta);
    // Deleting every kept vector must bring liveObjects back to where it was.
    keep.clear();
    EXPECT_EQ(QorVectorInt::liveObjects, live);
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorIntTest, ATemporaryHandsOnItsNumberOnce) {
  QorVectorInt a(4, 1, 2, 3, 4);
  // piece holds the number of the temporary that GetQorVector returned, which was the last one
  // created.
  QorVectorInt piece = GetQorVector(2, 2, a);
  int created = QorVectorInt::createdObjects;
  EXPECT_EQ(piece.GetObjectNumber(), created);
  // Only the temporary is counted; taken takes its number rather than drawing another.
  QorVectorInt taken(GetQorVector(3, 1, a));
  EXPECT_EQ(QorVectorInt::createdObjects, created + 1);
  EXPECT_EQ(taken.GetObjectNumber(), created + 1);
  EXPECT_EQ(Values(taken), (std::vector<int>{1, 2, 3}));
}

TEST_F(VectorIntTest, ConstructorsFillTheirElements) {
  const int array[] = {4, -5, 6};
  const QorVectorInt source(4, 1, 2, 3, 4);
  struct Case {
    const char *what;
    std::function<QorVectorInt()> make;
    std::vector<int> expected;
  };
  // 'A' converts to its character code 65, and 5L converts to 5. With (n, start, source) the copy
  // begins at start, so (2, 3, source) takes positions 3 and 4.
  const Case cases[] = {
      {"empty", [] { return QorVectorInt(); }, {}},
      {"cleared", [] { return QorVectorInt(3); }, {0, 0, 0}},
      {"values", [] { return QorVectorInt(3, 7, -8, 9); }, {7, -8, 9}},
      {"values of other integer types", [] { return QorVectorInt(2, 'A', 5L); }, {65, 5}},
      {"values beyond n ignored", [] { return QorVectorInt(2, 1, 2, 99); }, {1, 2}},
      {"n zero reads nothing", [] { return QorVectorInt(0, 1); }, {}},
      {"n negative", [] { return QorVectorInt(-2, 1); }, {}},
      {"array", [&] { return QorVectorInt(3, array); }, {4, -5, 6}},
      {"first of a vector", [&] { return QorVectorInt(2, source); }, {1, 2}},
      {"none of a vector", [&] { return QorVectorInt(0, source); }, {}},
      {"stretch of a vector", [&] { return QorVectorInt(2, 3, source); }, {3, 4}},
      {"empty stretch", [&] { return QorVectorInt(0, 4, source); }, {}},
  };
  for (const Case &c : cases) EXPECT_EQ(Values(c.make()), c.expected) << c.what;
  // The '*' form is checked only for its size, not its contents.
  EXPECT_EQ(QorVectorInt('*', 5).Size(), 5);
  // An empty vector holds no storage.
  EXPECT_EQ(QorVectorInt().Elements(), nullptr);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorIntTest, RefusedConstructionGivesAnEmptyVector) {
  // Refused here: fewer values than n, a source shorter than n, a start of 0, and a stretch past
  // the end. (0, 4, three) is refused because 4 is beyond three's three elements, even though
  // nothing would be copied; (0, 4, source) on four elements is accepted above.
  const QorVectorInt three(3, 1, 2, 3);
  const std::string piece = "\nFunction: Constructor from QorVectorInt";
  struct Case {
    std::function<QorVectorInt()> make;
    std::string text;
  } cases[] = {
      {[] { return QorVectorInt(4, 1, 2); }, DimensionError("\nConstructor: QorVectorInt")},
      {[&] { return QorVectorInt(4, three); },
       DimensionError("\nFunction: operator from QorVectorInt")},
      {[&] { return QorVectorInt(2, 0, three); }, DimensionError(piece)},
      {[&] { return QorVectorInt(2, 3, three); }, DimensionError(piece)},
      {[&] { return QorVectorInt(0, 4, three); }, DimensionError(piece)},
      {[] { return QorVectorInt(1, 1, QorVectorInt()); }, DimensionError(piece)},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.make().Size(), 0);
    EXPECT_EQ(TakeOutput(), c.text);
  }
}

TEST_F(VectorIntTest, CheckedAccessReportsAndTouchesNothing) {
  QorVectorInt v(3, 1, 2, 3);
  v(2) = 20;
  v[3] = 30;
  EXPECT_EQ(v.Value(2), 20);
  EXPECT_EQ(static_cast<const QorVectorInt &>(v)(3), 30);
  EXPECT_EQ(Output(), "");
  // Every out-of-range use is reported and gives 0 or an empty vector. GetQorVector(n, start,
  // source) needs n >= 1 and all of start to start + n - 1 inside source, so (3, 2, v) on three
  // elements fails at position 4.
  struct Case {
    std::function<void()> run;
    std::string text;
  } cases[] = {
      {[&] { EXPECT_EQ(v.Value(0), 0); }, IndexError("\nFunction: Value")},
      {[&] { EXPECT_EQ(v.Value(4), 0); }, IndexError("\nFunction: Value")},
      {[&] { v(4) = 7; }, IndexError("\nOperator: ()")},
      {[&] { v(0) = 7; }, IndexError("\nOperator: ()")},
      {[&] { EXPECT_EQ(static_cast<const QorVectorInt &>(v)(-1), 0); },
       IndexError("\nOperator: ()")},
      {[&] { EXPECT_EQ(v.GetElements(QorVectorInt(2, 1, 4)).Size(), 0); },
       IndexError("\nOperator: ()")},
      {[&] { EXPECT_EQ(v.GetElements(QorVectorInt(1, 0)).Size(), 0); },
       IndexError("\nOperator: ()")},
      {[&] { v.GetQorVector(0, 1, v); }, DimensionError("\nFunction: GetQorVector")},
      {[&] { v.GetQorVector(2, 0, v); }, DimensionError("\nFunction: GetQorVector")},
      {[&] { v.GetQorVector(1, INT_MAX, v); }, DimensionError("\nFunction: GetQorVector")},
      {[&] { EXPECT_EQ(GetQorVector(3, 2, v).Size(), 0); },
       DimensionError("\nFunction: GetQorVector")},
      {[&] { v.SetQorVectorWithResize(0, QorVectorInt(1, 5)); },
       IndexError("\nFunction: SetQorVectorWithResize")},
  };
  for (const Case &c : cases) {
    c.run();
    EXPECT_EQ(TakeOutput(), c.text);
    // A refused call must not have written into v.
    EXPECT_EQ(Values(v), (std::vector<int>{1, 20, 30}));
  }
}

TEST_F(VectorIntTest, PiecesAndListedElementsAreCopiedOut) {
  QorVectorInt v(5, 10, 20, 30, 40, 50);
  // GetElements copies the listed positions in the listed order, repeats included, so (5, 1, 5, 2)
  // gives 50, 10, 50, 20.
  EXPECT_EQ(Values(v.GetElements(QorVectorInt(4, 5, 1, 5, 2))), (std::vector<int>{50, 10, 50, 20}));
  EXPECT_EQ(v.GetElements(QorVectorInt()).Size(), 0);
  QorVectorInt piece(9);
  // Two elements from position 4; piece is re-sized from 9 to 2.
  piece.GetQorVector(2, 4, v);
  EXPECT_EQ(Values(piece), (std::vector<int>{40, 50}));
  EXPECT_EQ(Values(GetQorVector(3, 1, v)), (std::vector<int>{10, 20, 30}));
  int number = v.GetObjectNumber();
  // Reading a piece of itself into itself keeps the number: positions 2 to 4 give (20, 30, 40).
  v.GetQorVector(3, 2, v);
  EXPECT_EQ(Values(v), (std::vector<int>{20, 30, 40}));
  EXPECT_EQ(v.GetObjectNumber(), number);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorIntTest, SubVectorViewWritesThroughAndKeepsItsDimension) {
  QorVectorInt a(5, 1, 2, 3, 4, 5);
  QorVectorInt s(4);  // owned storage, released when it becomes a view
  // s views three elements of a, starting at position 2. So s(1) is a(2), and a(4) is s(3).
  s.UseSubVectorAsVector(3, 2, a);
  EXPECT_EQ(Values(s), (std::vector<int>{2, 3, 4}));
  s(1) = 20;
  a(4) = 40;
  EXPECT_EQ(Values(a), (std::vector<int>{1, 20, 3, 40, 5}));

  // The saved two-element file lets Load be tried on the view.
  ScratchFile file("vector_int_view.txt");
  QorVectorInt(2, 7, 8).Save(file.Name());
  // Each of these would change the view's dimension of 3. Stretch, a Load of two elements and a
  // two-element SetQorVectorWithResize at 3 (which needs four) are all refused.
  struct Refused {
    const char *what;
    std::function<void()> run;
  } refused[] = {
      {"ChangeDimensions", [&] { ChangeDimensions(2, &s); }},
      {"assignment", [&] { s = QorVectorInt(2); }},
      {"move assignment", [&] { s = Marked(4); }},
      {"GetQorVector", [&] { s.GetQorVector(1, 1, a); }},
      {"exchange", [&] { QorVectorInt b(2); ExchangeStorage(&b, &s); }},
      {"Append", [&] { s.Append(9); }},
      {"InsertElement", [&] { s.InsertElement(1, 9); }},
      {"DeleteElement", [&] { EXPECT_EQ(s.DeleteElement(1), 0); }},
      {"DeleteEvery", [&] { s.DeleteEvery(1); }},
      {"Stretch", [&] { s.Stretch(5); }},
      {"Load", [&] { Load(&s, file.Name()); }},
      {"SetQorVectorWithResize", [&] { s.SetQorVectorWithResize(3, QorVectorInt(2, 1, 1)); }},
  };
  for (const Refused &r : refused) {
    r.run();
    EXPECT_EQ(TakeOutput(), FatalText(subVectorSentence)) << r.what;
    EXPECT_EQ(Values(a), (std::vector<int>{1, 20, 3, 40, 5})) << r.what;
  }

  // Same dimension, so the values 1, 2, 3 are copied into a's positions 2 to 4.
  s = Marked(3);
  EXPECT_EQ(Values(a), (std::vector<int>{1, 1, 2, 3, 5}));
  s.DeleteEvery(4);  // keeps its dimension
  // Same size, so the view is cleared in place and a shows zeros.
  ChangeDimensions(3, &s);
  EXPECT_EQ(Values(a), (std::vector<int>{1, 0, 0, 0, 5}));
  QorVectorInt moved(std::move(s));  // a view's storage is copied, never handed on
  moved(1) = 6;
  EXPECT_EQ(Values(a), (std::vector<int>{1, 0, 0, 0, 5}));
  EXPECT_EQ(Output(), "");

  QorVectorInt t(2, 8, 9);
  // Two elements from position 5 would end at position 6, past a's five, so the view is refused
  // and t keeps its own values.
  t.UseSubVectorAsVector(2, 5, a);
  EXPECT_EQ(TakeOutput(), DimensionError("\nFunction: GetQorVector"));
  EXPECT_EQ(Values(t), (std::vector<int>{8, 9}));
}

TEST_F(VectorIntTest, AssignmentCopiesAndKeepsTheNumber) {
  QorVectorInt a(2, 1, 2);
  const QorVectorInt longer(4, 5, 6, 7, 8);
  int number = a.GetObjectNumber(), created = QorVectorInt::createdObjects;
  QorVectorInt b;
  // Chained assignment returns the assigned vector. Only b is a new object, a keeps its number,
  // and a = a changes nothing.
  b = a = longer;
  EXPECT_EQ(Values(a), (std::vector<int>{5, 6, 7, 8}));
  EXPECT_EQ(Values(b), (std::vector<int>{5, 6, 7, 8}));
  a = a;
  EXPECT_EQ(a.GetObjectNumber(), number);
  EXPECT_EQ(QorVectorInt::createdObjects, created + 1);
  // A scalar fills every element; on an empty vector it does nothing.
  a = -3;
  EXPECT_EQ(Values(a), (std::vector<int>{-3, -3, -3, -3}));
  QorVectorInt empty;
  empty = 4;
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorIntTest, FillingOperations) {
  // SetZeroRange(from, to) clears an inclusive range clipped to the vector. CopyAtStart grows the
  // vector when the source is longer. SetQorVectorWithResize(start, source) grows the vector to
  // fit and zero-fills any gap: start 4 with one element on {1} gives {1, 0, 0, 9}, and v into
  // itself at 2 gives {1, 1, 2, 3}.
  struct Case {
    const char *what;
    std::vector<int> start;
    std::function<void(QorVectorInt &)> run;
    std::vector<int> expected;
  } cases[] = {
      {"SetZeroRange inside", {1, 2, 3, 4}, [](QorVectorInt &v) { v.SetZeroRange(2, 3); },
       {1, 0, 0, 4}},
      {"SetZeroRange from 0", {1, 2, 3}, [](QorVectorInt &v) { v.SetZeroRange(0, 1); }, {0, 2, 3}},
      {"SetZeroRange past the end", {1, 2, 3}, [](QorVectorInt &v) { v.SetZeroRange(3, 9); },
       {1, 2, 0}},
      {"SetZeroRange empty range", {1, 2, 3}, [](QorVectorInt &v) { v.SetZeroRange(3, 2); },
       {1, 2, 3}},
      {"SetZeroRange on nothing", {}, [](QorVectorInt &v) { v.SetZeroRange(0, 5); }, {}},
      {"FillWithIndices", {7, 7, 7}, [](QorVectorInt &v) { v.FillWithIndices(); }, {1, 2, 3}},
      {"FillWithReverseIndices", {7, 7, 7, 7},
       [](QorVectorInt &v) { v.FillWithReverseIndices(); }, {4, 3, 2, 1}},
      {"CopyAtStart shorter source", {1, 2, 3},
       [](QorVectorInt &v) { v.CopyAtStart(QorVectorInt(2, 8, 9)); }, {8, 9, 3}},
      {"CopyAtStart longer source", {1},
       [](QorVectorInt &v) { v.CopyAtStart(QorVectorInt(2, 8, 9)); }, {8, 9}},
      {"CopyAtStart empty source", {1, 2},
       [](QorVectorInt &v) { v.CopyAtStart(QorVectorInt()); }, {1, 2}},
      {"CopyAtStart itself", {1, 2}, [](QorVectorInt &v) { v.CopyAtStart(v); }, {1, 2}},
      {"SetQorVectorWithResize inside", {1, 2, 3, 4},
       [](QorVectorInt &v) { v.SetQorVectorWithResize(2, QorVectorInt(2, 8, 9)); },
       {1, 8, 9, 4}},
      {"SetQorVectorWithResize across the end", {1, 2, 3},
       [](QorVectorInt &v) { v.SetQorVectorWithResize(3, QorVectorInt(2, 8, 9)); },
       {1, 2, 8, 9}},
      {"SetQorVectorWithResize beyond the end", {1},
       [](QorVectorInt &v) { v.SetQorVectorWithResize(4, QorVectorInt(1, 9)); }, {1, 0, 0, 9}},
      {"SetQorVectorWithResize itself", {1, 2, 3},
       [](QorVectorInt &v) { v.SetQorVectorWithResize(2, v); }, {1, 1, 2, 3}},
      {"SetQorVectorWithResize nothing", {1, 2},
       [](QorVectorInt &v) { v.SetQorVectorWithResize(5, QorVectorInt()); }, {1, 2}},
  };
  for (const Case &c : cases) {
    QorVectorInt v = Make(c.start);
    c.run(v);
    EXPECT_EQ(Values(v), c.expected) << c.what;
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorIntTest, Comparisons) {
  QorVectorInt a(2, 1, 2);
  EXPECT_TRUE(a == a);
  struct Case {
    std::vector<int> x, y;
    bool equal;
  } pairs[] = {{{1, 2}, {1, 2}, true}, {{1, 2}, {1, 2, 0}, false}, {{1}, {2}, false},
               {{}, {}, true}};
  for (const Case &c : pairs) {
    EXPECT_EQ(Make(c.x) == Make(c.y), c.equal);
    EXPECT_EQ(Make(c.x) != Make(c.y), !c.equal);
  }
  // A scalar comparison holds only if every element satisfies it. So {1, 3} against 2 is false for
  // all five operators, and an empty vector is false for all of them, even == 0.
  struct Scalar {
    std::vector<int> v;
    int k;
    bool eq, gt, ge, lt, le;
  } scalars[] = {
      {{2, 2}, 2, true, false, true, false, true},  {{1, 3}, 2, false, false, false, false, false},
      {{3, 4}, 2, false, true, true, false, false}, {{0, 1}, 2, false, false, false, true, true},
      {{}, 0, false, false, false, false, false},
  };
  for (const Scalar &c : scalars) {
    QorVectorInt v = Make(c.v);
    SCOPED_TRACE(::testing::PrintToString(c.v));
    EXPECT_EQ(v == c.k, c.eq);
    EXPECT_EQ(v > c.k, c.gt);
    EXPECT_EQ(v >= c.k, c.ge);
    EXPECT_EQ(v < c.k, c.lt);
    EXPECT_EQ(v <= c.k, c.le);
  }
}

TEST_F(VectorIntTest, SumsAndExtremesTakeTheFirstAmongEquals) {
  // 7 appears at positions 3 and 6, and -7 at 2, so Max reports 3 but MaxAbs reports 2. 1 at 4 and
  // -1 at 5 give MinAbs 4. Sum is 3 - 7 + 7 + 1 - 1 + 7 = 10.
  const QorVectorInt v(6, 3, -7, 7, 1, -1, 7);
  int at = 0;
  EXPECT_EQ(v.Max(&at), 7);
  EXPECT_EQ(at, 3);
  EXPECT_EQ(v.Min(&at), -7);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(v.MaxAbs(&at), 7);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(v.MinAbs(&at), 1);
  EXPECT_EQ(at, 4);
  EXPECT_EQ(v.Max(), 7);
  EXPECT_EQ(v.SumOfElements(), 10);
  EXPECT_EQ(v.Sum(), 10);
  EXPECT_EQ(QorVectorInt(2, INT_MAX, 1).Sum(), INT_MIN);  // wraps as the machine's ints do

  const QorVectorInt empty;
  // An empty vector gives 0 from each and leaves the position untouched.
  at = 99;
  EXPECT_EQ(empty.Max(&at) + empty.Min(&at) + empty.MaxAbs(&at) + empty.MinAbs(&at), 0);
  EXPECT_EQ(at, 99);
  EXPECT_EQ(empty.Sum(), 0);

  int iMin, minValue, iMax, maxValue;
  double mean;
  // The minimum 0 is at 4, the first maximum 9 is at 3, and the mean is 24 / 5.
  QorVectorInt(5, 5, 1, 9, 0, 9).MinMaxMean(&iMin, &minValue, &iMax, &maxValue, &mean);
  EXPECT_EQ((std::vector<int>{iMin, minValue, iMax, maxValue}), (std::vector<int>{4, 0, 3, 9}));
  EXPECT_EQ(mean, 24.0 / 5.0);
  // An empty vector sets every output to 0.
  empty.MinMaxMean(&iMin, &minValue, &iMax, &maxValue, &mean);
  EXPECT_EQ((std::vector<int>{iMin, minValue, iMax, maxValue}), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(mean, 0.0);
  QorVectorInt(1, -4).MinMax(&iMin, &minValue, &iMax, &maxValue);
  EXPECT_EQ((std::vector<int>{iMin, minValue, iMax, maxValue}), (std::vector<int>{1, -4, 1, -4}));
}

TEST_F(VectorIntTest, MinExcludingSkipsTheListedPositions) {
  const QorVectorInt v(4, 5, 1, 4, 1);
  // The listed positions are skipped. With 2 excluded, the other 1 at 4 wins. With 2 and 4
  // excluded, the minimum is 4 at 3. With every position excluded, the result is INT_MAX.
  struct Case {
    std::vector<int> excluded;
    int result, at;
  } cases[] = {{{}, 1, 2}, {{2}, 1, 4}, {{2, 4}, 4, 3}, {{1, 2, 3, 4}, INT_MAX, -1}};
  for (const Case &c : cases) {
    int at = -1;
    EXPECT_EQ(v.MinExcluding(Make(c.excluded), &at), c.result);
    EXPECT_EQ(at, c.at);
  }
  int at = -1;
  // On an empty vector the result is 0 and the position is not set.
  EXPECT_EQ(QorVectorInt().MinExcluding(QorVectorInt(), &at), 0);
  EXPECT_EQ(at, -1);
}

TEST_F(VectorIntTest, ChangeDimensionsClearsUnlessAskedNotTo) {
  QorVectorInt v(5, 1, 2, 3, 4, 5);
  int number = v.GetObjectNumber(), created = QorVectorInt::createdObjects;
  // A third argument of 1 keeps the values when the size is unchanged. Without it, even the same
  // size clears them.
  ChangeDimensions(5, &v, 1);
  EXPECT_EQ(Values(v), (std::vector<int>{1, 2, 3, 4, 5}));
  ChangeDimensions(5, &v);
  EXPECT_EQ(Values(v), (std::vector<int>(5, 0)));
  ChangeDimensions(2, &v);
  EXPECT_EQ(Values(v), (std::vector<int>{0, 0}));
  // A negative size frees the storage. The number and the created count stay unchanged throughout.
  ChangeDimensions(-1, &v);
  EXPECT_EQ(v.Elements(), nullptr);
  EXPECT_EQ(v.GetObjectNumber(), number);
  EXPECT_EQ(QorVectorInt::createdObjects, created);

  QorVectorInt a(2, 1, 2), b(3, 3, 4, 5);
  // Storage and sizes are swapped.
  ExchangeStorage(&a, &b);
  EXPECT_EQ(Values(a), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(Values(b), (std::vector<int>{1, 2}));
  MakeEmpty(&a);
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorIntTest, InsertionAndDeletion) {
  // InsertElement(i, x) puts x before position i. Positions below 1 go to the front, and past the
  // end the gap is zero-filled, so {1, 2, 3} at 7 gives 0, 0, 0, then 9. InsertElements past the
  // end appends with no gap. DeleteElement returns the removed value; the outside indices 0, 4 and
  // 3 come back as the result with nothing removed. DeleteEvery(k) removes positions k, 2k and so
  // on.
  struct Case {
    const char *what;
    std::vector<int> start;
    std::function<int(QorVectorInt &)> run;  // the operation's result, 0 for none
    std::vector<int> expected;
    int result;
  } cases[] = {
      {"Append", {1, 2}, [](QorVectorInt &v) { v.Append(5); return 0; }, {1, 2, 5}, 0},
      {"Append to nothing", {}, [](QorVectorInt &v) { v.Append(5); return 0; }, {5}, 0},
      {"Append a vector", {1},
       [](QorVectorInt &v) { v.Append(QorVectorInt(2, 3, 4)); return 0; }, {1, 3, 4}, 0},
      {"Append itself", {1, 2}, [](QorVectorInt &v) { v.Append(v); return 0; }, {1, 2, 1, 2}, 0},
      {"AppendIfAbsent present", {1, 2}, [](QorVectorInt &v) { return v.AppendIfAbsent(2); },
       {1, 2}, 0},
      {"AppendIfAbsent absent", {1, 2}, [](QorVectorInt &v) { return v.AppendIfAbsent(3); },
       {1, 2, 3}, 1},
      {"InsertElement inside", {1, 2, 3}, [](QorVectorInt &v) { v.InsertElement(2, 9); return 0; },
       {1, 9, 2, 3}, 0},
      {"InsertElement at 0", {1, 2, 3}, [](QorVectorInt &v) { v.InsertElement(0, 9); return 0; },
       {9, 1, 2, 3}, 0},
      {"InsertElement below 0", {1, 2}, [](QorVectorInt &v) { v.InsertElement(-5, 9); return 0; },
       {9, 1, 2}, 0},
      {"InsertElement after the end", {1, 2, 3},
       [](QorVectorInt &v) { v.InsertElement(4, 9); return 0; }, {1, 2, 3, 9}, 0},
      {"InsertElement far beyond", {1, 2, 3},
       [](QorVectorInt &v) { v.InsertElement(7, 9); return 0; }, {1, 2, 3, 0, 0, 0, 9}, 0},
      {"InsertElement into nothing", {}, [](QorVectorInt &v) { v.InsertElement(1, 9); return 0; },
       {9}, 0},
      {"InsertElements inside", {1, 2, 3},
       [](QorVectorInt &v) { v.InsertElements(2, QorVectorInt(2, 8, 9)); return 0; },
       {1, 8, 9, 2, 3}, 0},
      {"InsertElements at 0", {1, 2},
       [](QorVectorInt &v) { v.InsertElements(0, QorVectorInt(2, 8, 9)); return 0; },
       {8, 9, 1, 2}, 0},
      {"InsertElements beyond", {1, 2},
       [](QorVectorInt &v) { v.InsertElements(9, QorVectorInt(2, 8, 9)); return 0; },
       {1, 2, 8, 9}, 0},
      {"InsertElements itself", {1, 2},
       [](QorVectorInt &v) { v.InsertElements(2, v); return 0; }, {1, 1, 2, 2}, 0},
      {"DeleteElement", {1, 2, 3}, [](QorVectorInt &v) { return v.DeleteElement(2); }, {1, 3}, 2},
      {"DeleteElement 0", {1, 2, 3}, [](QorVectorInt &v) { return v.DeleteElement(0); },
       {1, 2, 3}, 0},
      {"DeleteElement past the end", {1, 2, 3},
       [](QorVectorInt &v) { return v.DeleteElement(4); }, {1, 2, 3}, 4},
      {"DeleteElement the only one", {7}, [](QorVectorInt &v) { return v.DeleteElement(1); }, {},
       7},
      {"DeleteElement of nothing", {}, [](QorVectorInt &v) { return v.DeleteElement(3); }, {}, 3},
      {"DeleteElements", {10, 20, 30, 40},
       [](QorVectorInt &v) { v.DeleteElements(QorVectorInt(2, 1, 3)); return 0; }, {20, 40}, 0},
      {"DeleteElements in any order, outside ones ignored", {10, 20, 30, 40, 50},
       [](QorVectorInt &v) { v.DeleteElements(QorVectorInt(5, 3, 1, 5, 9, 0)); return 0; },
       {20, 40}, 0},
      {"DeleteElements none", {1, 2},
       [](QorVectorInt &v) { v.DeleteElements(QorVectorInt()); return 0; }, {1, 2}, 0},
      {"DeleteFirstElements", {1, 2, 3, 4, 5},
       [](QorVectorInt &v) { v.DeleteFirstElements(2); return 0; }, {3, 4, 5}, 0},
      {"DeleteFirstElements 0", {1, 2},
       [](QorVectorInt &v) { v.DeleteFirstElements(0); return 0; }, {1, 2}, 0},
      {"DeleteFirstElements all", {1, 2},
       [](QorVectorInt &v) { v.DeleteFirstElements(2); return 0; }, {}, 0},
      {"DeleteFirstElements more", {1, 2},
       [](QorVectorInt &v) { v.DeleteFirstElements(9); return 0; }, {}, 0},
      {"DeleteLastElements", {1, 2, 3, 4, 5},
       [](QorVectorInt &v) { v.DeleteLastElements(2); return 0; }, {1, 2, 3}, 0},
      {"DeleteLastElements -1", {1, 2},
       [](QorVectorInt &v) { v.DeleteLastElements(-1); return 0; }, {1, 2}, 0},
      {"DeleteLastElements more", {1, 2},
       [](QorVectorInt &v) { v.DeleteLastElements(3); return 0; }, {}, 0},
      {"DeleteFirstAndLastElements", {1, 2, 3, 4, 5},
       [](QorVectorInt &v) { v.DeleteFirstAndLastElements(2); return 0; }, {3}, 0},
      {"DeleteFirstAndLastElements half", {1, 2, 3, 4},
       [](QorVectorInt &v) { v.DeleteFirstAndLastElements(2); return 0; }, {}, 0},
      {"DeleteFirstAndLastElements 0", {1, 2},
       [](QorVectorInt &v) { v.DeleteFirstAndLastElements(0); return 0; }, {1, 2}, 0},
      {"DeleteEvery 2", {1, 2, 3, 4, 5}, [](QorVectorInt &v) { v.DeleteEvery(2); return 0; },
       {1, 3, 5}, 0},
      {"DeleteEvery 3", {1, 2, 3, 4, 5, 6, 7},
       [](QorVectorInt &v) { v.DeleteEvery(3); return 0; }, {1, 2, 4, 5, 7}, 0},
      {"DeleteEvery 1", {1, 2, 3}, [](QorVectorInt &v) { v.DeleteEvery(1); return 0; }, {}, 0},
      {"DeleteEvery beyond", {1, 2, 3}, [](QorVectorInt &v) { v.DeleteEvery(9); return 0; },
       {1, 2, 3}, 0},
      {"DeleteEvery 0", {1, 2, 3}, [](QorVectorInt &v) { v.DeleteEvery(0); return 0; },
       {1, 2, 3}, 0},
      {"DeleteMin, the first among equals", {3, 1, 2, 1},
       [](QorVectorInt &v) { return v.DeleteMin(); }, {3, 2, 1}, 1},
      {"DeleteMax, the first among equals", {1, 3, 2, 3},
       [](QorVectorInt &v) { return v.DeleteMax(); }, {1, 2, 3}, 3},
      {"DeleteMin of nothing", {}, [](QorVectorInt &v) { return v.DeleteMin(); }, {}, 0},
      {"DeleteMinAndMax", {5, 1, 9, 3},
       [](QorVectorInt &v) { v.DeleteMinAndMax(); return 0; }, {5, 3}, 0},
      {"DeleteMinAndMax, minimum last", {4, 9, 1},
       [](QorVectorInt &v) { v.DeleteMinAndMax(); return 0; }, {4}, 0},
      {"ShiftInFirst", {1, 2, 3}, [](QorVectorInt &v) { v.ShiftInFirst(9); return 0; },
       {9, 1, 2}, 0},
      {"ShiftInFirst of nothing", {}, [](QorVectorInt &v) { v.ShiftInFirst(9); return 0; }, {}, 0},
      {"ShiftInLast", {1, 2, 3}, [](QorVectorInt &v) { v.ShiftInLast(9); return 0; }, {2, 3, 9},
       0},
      {"ShiftInLast of one", {1}, [](QorVectorInt &v) { v.ShiftInLast(9); return 0; }, {9}, 0},
      {"Swap", {1, 2, 3}, [](QorVectorInt &v) { v.Swap(1, 3); return 0; }, {3, 2, 1}, 0},
      {"Swap outside", {1, 2, 3}, [](QorVectorInt &v) { v.Swap(0, 2); v.Swap(2, 4); return 0; },
       {1, 2, 3}, 0},
  };
  // The vector is built by copying from the start values, so every form must keep that number.
  for (const Case &c : cases) {
    QorVectorInt v = Make(c.start);
    int number = v.GetObjectNumber();
    EXPECT_EQ(c.run(v), c.result) << c.what;
    EXPECT_EQ(Values(v), c.expected) << c.what;
    EXPECT_EQ(v.GetObjectNumber(), number) << c.what;
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorIntTest, DeletingAPositionTwiceIsRefused) {
  // Each would remove one position twice. Either an index is repeated, or DeleteMinAndMax finds
  // its first minimum and first maximum at the same place ({5}, {4, 4, 4}) or finds neither.
  struct Case {
    std::vector<int> start;
    std::function<void(QorVectorInt &)> run;
  } cases[] = {
      {{1, 2, 3}, [](QorVectorInt &v) { v.DeleteElements(QorVectorInt(2, 2, 2)); }},
      {{1, 2, 3}, [](QorVectorInt &v) { v.DeleteElements(QorVectorInt(3, 3, 1, 3)); }},
      {{5}, [](QorVectorInt &v) { v.DeleteMinAndMax(); }},
      {{4, 4, 4}, [](QorVectorInt &v) { v.DeleteMinAndMax(); }},
      {{}, [](QorVectorInt &v) { v.DeleteMinAndMax(); }},
  };
  for (const Case &c : cases) {
    QorVectorInt v = Make(c.start);
    c.run(v);
    EXPECT_EQ(TakeOutput(), mustDiffer);
    EXPECT_EQ(Values(v), c.start);
  }
}

TEST_F(VectorIntTest, TextFileIsTheDimensionLineThenBlankSeparatedElements) {
  ScratchFile file("vector_int_text.txt");
  // Text form: the dimension, a line break, then each element after a space.
  QorVectorInt(3, 1, -2, 30).Save(file.Name());
  EXPECT_EQ(file.Read(), " 3\n 1 -2 30");
  QorVectorInt v;
  int number = v.GetObjectNumber();
  // Load re-sizes v from its contents and keeps its number.
  Load(&v, file.Name());
  EXPECT_EQ(Values(v), (std::vector<int>{1, -2, 30}));
  EXPECT_EQ(v.GetObjectNumber(), number);
  EXPECT_EQ(Values(QorVectorInt(file.Name())), (std::vector<int>{1, -2, 30}));

  // Any blanks separate the numbers, values beyond the stated count are ignored, and the int
  // limits read back exactly.
  file.Write("2\n\t-2147483648   2147483647 99");
  EXPECT_EQ(Values(QorVectorInt(file.Name())), (std::vector<int>{INT_MIN, INT_MAX}));
  // An empty vector saves a zero dimension and nothing else.
  QorVectorInt().Save(file.Name());
  EXPECT_EQ(file.Read(), " 0\n");
  Load(&v, file.Name());
  EXPECT_EQ(v.Size(), 0);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorIntTest, BinaryFileIsTheDimensionThenFourByteInts) {
  ScratchFile file("vector_int_binary.bin");
  QorVectorInt(2, 1, -2).Save('*', file.Name());
  EXPECT_EQ(file.Read(), Bytes({2, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
  const QorVectorInt v(4, INT_MIN, 0, INT_MAX, -7);
  v.Save('*', file.Name());
  // 4 + 4 * 4 = 20 bytes: the dimension and four elements.
  EXPECT_EQ(file.Read().size(), 4u + 4u * 4u);
  EXPECT_TRUE(QorVectorInt('*', file.Name()) == v);
  QorVectorInt w(9);
  // Load re-sizes w from 9 elements to the file's 4.
  Load(&w, '*', file.Name());
  EXPECT_TRUE(w == v);

  QorVectorInt().Save('*', file.Name());
  EXPECT_EQ(file.Read(), Bytes({0, 0, 0, 0}));
  Load(&w, '*', file.Name());
  EXPECT_EQ(w.Size(), 0);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorIntTest, HostileFilesAreRefusedAndLeaveTheVectorAlone) {
  struct Case {
    const char *what;
    std::string content;
    bool binary;
  } cases[] = {
      {"empty text", "", false},
      {"no dimension", "abc 1", false},
      {"negative dimension", " -1\n", false},
      {"dimension beyond int", " 99999999999\n 1", false},
      {"dimension too large for the file", " 2000000000\n 1 2", false},
      {"too few elements", " 3\n 1 2", false},
      {"element beyond int", " 2\n 1 2147483648", false},
      {"fractional element", " 2\n 1.5 2", false},
      {"malformed element", " 2\n 1 x", false},
      {"empty binary", "", true},
      {"short dimension", Bytes({3, 0}), true},
      {"negative binary dimension", Bytes({0xFF, 0xFF, 0xFF, 0xFF}), true},
      {"huge binary dimension", Bytes({0xFF, 0xFF, 0xFF, 0x7F}) + std::string(16, '\0'), true},
      {"truncated elements", Bytes({3, 0, 0, 0}) + std::string(10, '\0'), true},
  };
  // Every malformed case must be reported under the constructor, which then gives an empty vector.
  // Under Load it must be reported and leave the target's values as they were.
  ScratchFile file("vector_int_hostile.dat");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    file.Write(c.content);
    QorVectorInt v = c.binary ? QorVectorInt('*', file.Name()) : QorVectorInt(file.Name());
    EXPECT_EQ(v.Size(), 0);
    EXPECT_EQ(TakeOutput(), FileError(file.Name(), "\nConstructor: FILE"));
    QorVectorInt kept(2, 7, 8);
    c.binary ? Load(&kept, '*', file.Name()) : Load(&kept, file.Name());
    EXPECT_EQ(Values(kept), (std::vector<int>{7, 8}));
    EXPECT_EQ(TakeOutput(), FileError(file.Name(), "\nFunction: Load"));
  }
}

TEST_F(VectorIntTest, MissingAndUnwritableFilesAreReported) {
  const char *missing = "no_such_dir/vector_int.txt";
  for (bool binary : {false, true}) {
    QorVectorInt v = binary ? QorVectorInt('*', missing) : QorVectorInt(missing);
    EXPECT_EQ(TakeOutput(), FileError(missing, "\nConstructor: FILE"));
    binary ? Load(&v, '*', missing) : Load(&v, missing);
    EXPECT_EQ(TakeOutput(), FileError(missing, "\nFunction: Load"));
    QorVectorInt w(2, 1, 2);
    // The missing directory fails when opening, and writes to /dev/full fail for lack of space.
    // Save reports both.
    for (const char *name : {missing, "/dev/full"}) {
      binary ? w.Save('*', name) : w.Save(name);
      EXPECT_EQ(TakeOutput(), FileError(name, "\nFunction: Save"));
    }
  }
}

TEST_F(VectorIntTest, PrintOutShowsNumberSizeAndElements) {
  QorVectorInt v(2, -5, 123456);
  std::string number = std::to_string(v.GetObjectNumber());
  // The title gets its own line before the header. Each element line is its position followed by
  // its value, right-aligned.
  v.PrintTitled("Title");
  EXPECT_EQ(TakeOutput(),
            "\nTitle\nQorVectorInt No." + number + "\nSize 2\n    1    -5\n    2 123456\n");
  QorVectorInt empty;
  // An empty vector prints only the header and the size.
  empty.QorPrint();
  EXPECT_EQ(TakeOutput(),
            "\nQorVectorInt No." + std::to_string(empty.GetObjectNumber()) + "\nSize 0\n");
}

// The mean and unbiased standard deviation of the values left when the candidate and the
// outliers found before it are taken out, computed in two passes.
struct LeaveOut {
  double mean, sd;
};
// Collects the values whose 1-based position is not listed. The mean is built as a sum of x / n,
// and the deviation divides by n - 1. With no positions listed, all the data is used.
LeaveOut Others(const std::vector<int> &data, const std::vector<int> &outPositions) {
  std::vector<double> rest;
  for (size_t i = 0; i < data.size(); ++i)
    if (std::find(outPositions.begin(), outPositions.end(), static_cast<int>(i) + 1) ==
        outPositions.end())
      rest.push_back(data[i]);
  double mean = 0.0, squares = 0.0;
  for (double x : rest) mean += x / rest.size();
  for (double x : rest) squares += (x - mean) * (x - mean);
  return {mean, std::sqrt(squares / (rest.size() - 1))};
}

// Reads every blank-separated word as a number, skipping the label cl that starts the file
// summary.
std::vector<double> Numbers(const std::string &text) {
  std::istringstream in(text);
  std::vector<double> numbers;
  std::string word;
  while (in >> word)
    if (word != "cl") numbers.push_back(std::stod(word));
  return numbers;
}

TEST_F(VectorIntTest, FindUpperOutliersPeelsOffTheLargestValues) {
  // Twelve values, so four candidates: 200 (position 11), 100 (12), then the two 12s, the later
  // one (position 7) first.
  const std::vector<int> data = {10, 12, 11, 9, 10, 11, 12, 10, 9, 11, 200, 100};
  // Only three are tried, because the loop stops at the first candidate that is not an outlier.
  const int candidates[] = {11, 12, 7};
  std::vector<double> expectedLines;
  std::vector<int> out;
  // A candidate is an outlier when it lies more than 2.5 standard deviations from the mean of the
  // values left. 200 is about 181 from 18.6 (deviation about 27), and 100 is 89.5 from 10.5 (about
  // 1.08). The later 12 is about 1.67 from 10.33 (deviation 1), so the loop stops.
  for (int position : candidates) {
    std::vector<int> without = out;
    without.push_back(position);
    LeaveOut others = Others(data, without);
    double d = std::fabs(others.mean - data[position - 1]);
    expectedLines.push_back(d);
    expectedLines.push_back(others.sd);
    if (!(d > 2.5 * others.sd)) break;
    out.push_back(position);
  }
  ASSERT_EQ(out, (std::vector<int>{11, 12}));
  LeaveOut rest = Others(data, out);

  // positions and values start at other sizes, to show they are re-sized to the outliers found.
  QorVectorInt v = Make(data), positions(3, 9, 9, 9), values(1, 9);
  int mean = -1, sd = -1;
  ::testing::internal::CaptureStdout();
  // Returns 1 when outliers were found. The rounded mean and deviation of the values left go into
  // mean and sd, and v itself is not changed.
  EXPECT_EQ(v.FindUpperOutliers(&mean, &sd, &positions, &values), 1);
  std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Values(positions), (std::vector<int>{11, 12}));
  EXPECT_EQ(Values(values), (std::vector<int>{200, 100}));
  EXPECT_EQ(mean, static_cast<int>(rest.mean + 0.5));
  EXPECT_EQ(sd, static_cast<int>(rest.sd + 0.5));
  // A leading line break, then one line for each candidate tried, each holding its distance and
  // the deviation.
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 3);
  EXPECT_EQ(console.substr(0, 1), "\n");
  std::vector<double> printed = Numbers(console);
  ASSERT_EQ(printed.size(), expectedLines.size());
  for (size_t k = 0; k < printed.size(); ++k)
    ExpectRelClose(printed[k], expectedLines[k], 1e-5, "console line");
  std::string file = TakeOutput();
  // The summary of the values left goes to the report text, after cl.
  EXPECT_EQ(file.substr(0, 4), "\ncl ");
  std::vector<double> summary = Numbers(file);
  ASSERT_EQ(summary.size(), 2u);
  ExpectRelClose(summary[0], rest.mean, 1e-5, "mean");
  ExpectRelClose(summary[1], rest.sd, 1e-5, "sd");
  EXPECT_EQ(Values(v), data);
}

TEST_F(VectorIntTest, FindUpperOutliersNeedsCandidates) {
  // Fewer than three values give no candidate. Nothing is printed, mean and sd stay untouched, and
  // positions and values are emptied.
  for (std::vector<int> few : {std::vector<int>{}, {5}, {5, 500}}) {
    QorVectorInt v = Make(few), positions(2, 1, 2), values(1, 3);
    int mean = -1, sd = -1;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(v.FindUpperOutliers(&mean, &sd, &positions, &values), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(mean, -1);
    EXPECT_EQ(sd, -1);
    EXPECT_EQ(positions.Size() + values.Size(), 0);
  }
  // Three to five values give one candidate, which is never counted as an outlier.
  QorVectorInt v(4, 1, 1, 1, 1000), positions, values;
  int mean = -1, sd = -1;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(v.FindUpperOutliers(&mean, &sd, &positions, &values), 0);
  std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1);
  EXPECT_EQ(positions.Size() + values.Size(), 0);
  LeaveOut all = Others({1, 1, 1, 1000}, {});
  // mean and sd still come from all four values.
  EXPECT_EQ(mean, static_cast<int>(all.mean + 0.5));
  EXPECT_EQ(sd, static_cast<int>(all.sd + 0.5));
}

TEST_F(VectorIntTest, ArrayExtremesAndSmallFunctions) {
  const int x[] = {3, -9, 9, -1, 1};
  const double y[] = {0.5, -2.0, 2.0, -2.0};
  int at = -1;
  // Array functions count from 0. 9 is at index 2, and -9 at 1 is also the first for MaxAbs. -1 at
  // 3 is the first element of magnitude 1.
  EXPECT_EQ(ArrayMax(5, x, &at), 9);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(ArrayMin(5, x, &at), -9);
  EXPECT_EQ(at, 1);
  EXPECT_EQ(ArrayMaxAbs(5, x, &at), 9);
  EXPECT_EQ(at, 1);
  EXPECT_EQ(ArrayMinAbs(5, x, &at), 1);
  EXPECT_EQ(at, 3);
  // -2.0 appears at indices 1 and 3 and 2.0 at index 2; the first occurrence wins.
  EXPECT_EQ(ArrayMax(4, y, &at), 2.0);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(ArrayMin(4, y, &at), -2.0);
  EXPECT_EQ(at, 1);
  // A null position pointer is accepted.
  EXPECT_EQ(ArrayMax(5, x, nullptr), 9);
  at = 7;
  // Length 0 returns 0 and leaves the position alone.
  EXPECT_EQ(ArrayMax(0, x, &at), 0);
  EXPECT_EQ(at, 7);

  int a = 1, b = 2, *pa = &a, *pb = &b;
  // Swaps the pointers, not the ints: pa then points to b, giving 2 + 10 * 1 = 12.
  ExchangeValues(&pa, &pb);
  EXPECT_EQ(*pa + 10 * *pb, 12);
  double c = 1.0, d = 2.0, *pc = &c, *pd = &d;
  ExchangeValues(&pc, &pd);
  EXPECT_EQ(*pc, 2.0);
  EXPECT_EQ(Abs(-4), 4);
  EXPECT_EQ(Abs(-0.5), 0.5);
  EXPECT_EQ(Smaller(3, -2), -2);
  EXPECT_TRUE(LessOrEqual(2, 2));
  EXPECT_FALSE(LessOrEqual(2.5, 2.0));
  EXPECT_TRUE(Greater(3, 2));
  EXPECT_FALSE(Greater(2.0, 2.0));
}

}  // namespace
