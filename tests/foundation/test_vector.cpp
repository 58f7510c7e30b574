/*
 * Exercises the QorVector class: how it is built, read, written, resized, viewed through
 * sub-vectors, compared, saved and loaded, and what it reports when a request is refused. Most
 * tests run a table of cases and compare the elements, read through Values, with an expected list.
 * They then compare the captured text with either nothing or a message composed by the helpers
 * below, so each refusal is expected to produce exactly one report. The class-wide counters
 * createdObjects and liveObjects and each vector's object number show which operations make a new
 * vector and which only reuse one. File tests go through ScratchFile, and the last test shrinks
 * the process's address space so that allocation fails.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "support/qor_test.h"

namespace {

// Adds nothing to QorTest, so every test here runs with its setup and teardown.
class VectorTest : public QorTest {};

// Every expected report built below begins with this header, and the tests compare whole strings,
// so the text must match character for character.
const std::string vectorClass = "QorVector class\n";
// Expected whenever an operation would give a sub-vector view a different dimension; unlike the
// other reports it carries no header and no operation name.
const std::string subVectorSentence =
    "You can not change the dimensions\nwhen you are using a subvector as a vector";

// Expected report for a bad size or range; kindAndName starts with a newline and names the
// operation, as in "\nFunction: GetQorVector".
std::string DimensionError(const std::string &kindAndName) {
  return FatalText(vectorClass + "\nDimension check failure\n" + kindAndName);
}

// Expected report for a single element index outside 1..Size().
std::string IndexError(const std::string &kindAndName) {
  return FatalText(vectorClass + "\nIndex out of range\n" + kindAndName);
}

// The file name sits between the header and the operation, so each file case builds its message
// from the name it used.
std::string FileError(const std::string &fileName, const std::string &kindAndName) {
  return FatalText(vectorClass + "\nCan't open FILE\n" + fileName + kindAndName);
}

// What an operation returning a vector by value does: marker constructor, fill, mark.
QorVector Marked(int n) {
  // The marker form of the constructor gives n elements without a value list; the loop then sets
  // every one.
  QorVector result('*', n);
  // Elements count from 1, so Marked(3) holds {1, 2, 3}.
  for (int i = 1; i <= n; ++i) result[i] = i;
  // The mark is what lets a move take over this value's storage and number, as the counter cases
  // show.
  result.MarkTemporary();
  return result;
}

// Builds a double from a raw bit pattern, so a test can store a value no literal spells out and
// check that it survives a binary round trip bit for bit.
double Bits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// Copying must never decide from a flag alone to take storage over.
static_assert(!std::is_convertible_v<int, QorVector>);
// The constructors taking one int and taking a file name must both be explicit, so no int or
// string silently turns into a vector.
static_assert(!std::is_convertible_v<const char *, QorVector>);

// Each case makes vectors in one way and checks three numbers relative to the counters before it:
// the object number of the vector it returns, how far createdObjects grew, and how far liveObjects
// grew while the vectors were still held.
TEST_F(VectorTest, NumbersAndCountersFollowEachWayOfMakingAVector) {
  using Keep = std::vector<std::unique_ptr<QorVector>>;
  struct Case {
    const char *what;
    std::function<int(Keep &)> run;  // returns the number of the vector looked at
    int numberOffset;                // that number minus the created count before
    // How much createdObjects grows during run; a vector that reuses another's number adds
    // nothing.
    int createdDelta;
    // How much liveObjects grows while keep still owns what run made.
    int liveDelta;
  };
  // Keeps ownership of every vector so that none is destroyed before the live count is read;
  // keep.clear() later destroys them all together.
  auto add = [](Keep &keep, QorVector *v) -> QorVector & {
    keep.emplace_back(v);
    return *v;
  };
  const Case cases[] = {
      {"default constructor", [&](Keep &k) { return add(k, new QorVector()).GetObjectNumber(); },
       1, 1, 1},
      {"copy of an lvalue",
       [&](Keep &k) {
         QorVector &a = add(k, new QorVector(2));
         return add(k, new QorVector(a)).GetObjectNumber();
       },
       2, 2, 2},
      {"copy of a named vector that kept its mark",
       [&](Keep &k) {
         // c is built from a marked value; copying c still gives d its own number and leaves c's
         // elements in place.
         QorVector &c = add(k, new QorVector(Marked(2)));
         QorVector &d = add(k, new QorVector(c));
         EXPECT_EQ(Values(c), (std::vector<double>{1, 2}));
         return d.GetObjectNumber();
       },
       2, 2, 2},
      {"construction from a returned temporary",
       [&](Keep &k) { return add(k, new QorVector(Marked(3))).GetObjectNumber(); }, 1, 1, 1},
      {"move from a marked temporary",
       [&](Keep &k) {
         QorVector &t = add(k, new QorVector('*', 2));
         t.MarkTemporary();
         // Moving from a marked vector hands over its storage and its number: y is not counted as
         // created, so createdDelta stays 1 while both objects are live, and t is left empty.
         QorVector &y = add(k, new QorVector(std::move(t)));
         EXPECT_EQ(t.Size(), 0);
         EXPECT_EQ(y.Size(), 2);
         return y.GetObjectNumber();
       },
       1, 1, 2},
      {"move from an unmarked vector",
       [&](Keep &k) {
         QorVector &t = add(k, new QorVector(2));
         // Without the mark a move copies, so the result gets the second new number.
         return add(k, new QorVector(std::move(t))).GetObjectNumber();
       },
       2, 2, 2},
      {"assignment of a temporary",
       [&](Keep &k) {
         QorVector &c = add(k, new QorVector(5));
         // c keeps its number; the value from Marked counts as created but is gone by the time
         // liveObjects is read, giving deltas 2 and 1.
         c = Marked(2);
         EXPECT_EQ(Values(c), (std::vector<double>{1, 2}));
         return c.GetObjectNumber();
       },
       1, 2, 1},
      {"assignment of a longer vector",
       [&](Keep &k) {
         QorVector &a = add(k, new QorVector(2));
         a = add(k, new QorVector(6));
         EXPECT_EQ(a.Size(), 6);
         return a.GetObjectNumber();
       },
       1, 2, 2},
      {"re-sizing",
       [&](Keep &k) {
         QorVector &a = add(k, new QorVector(2));
         // Resizing neither creates a number nor renumbers.
         ChangeDimensions(7, &a);
         EXPECT_EQ(a.Size(), 7);
         return a.GetObjectNumber();
       },
       1, 1, 1},
      {"sub-vector view",
       [&](Keep &k) {
         QorVector &a = add(k, new QorVector(5));
         QorVector &s = add(k, new QorVector());
         s.UseSubVectorAsVector(2, 2, a);
         return s.GetObjectNumber();
       },
       2, 2, 2},
      {"initialization from another vector",
       [&](Keep &k) {
         QorVector &a = add(k, new QorVector(3));
         QorVector &b = add(k, new QorVector());
         // InitializeFrom gives b a fresh number without a new object: a is created+1, b
         // created+2, and b then takes created+3, so three numbers are used while only two vectors
         // live.
         b.InitializeFrom(2, a);
         return b.GetObjectNumber();
       },
       3, 3, 2},
      {"piece of a vector",
       [&](Keep &k) {
         QorVector &a = add(k, new QorVector(4));
         // The piece returned by GetQorVector is the second vector counted, and the new vector
         // ends up with its number, so no third number appears.
         return add(k, new QorVector(GetQorVector(2, 1, a))).GetObjectNumber();
       },
       2, 2, 2},
      {"exchange of storage",
       [&](Keep &k) {
         QorVector &a = add(k, new QorVector(2));
         QorVector &b = add(k, new QorVector(3));
         // Exchange swaps contents only; a keeps the first number.
         ExchangeStorage(&a, &b);
         EXPECT_EQ(a.Size(), 3);
         return a.GetObjectNumber();
       },
       1, 2, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The counters are static and grow across tests, so every expectation is taken relative to
    // their values before the case.
    int created = QorVector::createdObjects, live = QorVector::liveObjects;
    Keep keep;
    int number = c.run(keep);
    EXPECT_EQ(number, created + c.numberOffset);
    EXPECT_EQ(QorVector::createdObjects - created, c.createdDelta);
    EXPECT_EQ(QorVector::liveObjects - live, c.liveDelta);
    // After destruction liveObjects must be back where it started, so a vector counted twice or
    // not at all shows up here.
    keep.clear();
    EXPECT_EQ(QorVector::liveObjects, live);
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorTest, ConstructorsFillTheirElements) {
  const double array[] = {4.0, -5.0, 6.25};
  const QorVector source(4, 1.0, 2.0, 3.0, 4.0);
  struct Case {
    const char *what;
    std::function<QorVector()> make;
    std::vector<double> expected;
  };
  // A negative or zero n gives an empty vector with no report, and values past n are never read.
  // The vector-piece forms take n and then, optionally, the first index, so QorVector(2, 3,
  // source) copies elements 3 and 4; with n zero the start is not checked.
  const Case cases[] = {
      {"empty", [] { return QorVector(); }, {}},
      {"cleared", [] { return QorVector(3); }, {0, 0, 0}},
      {"values of mixed types", [] { return QorVector(3, 1., 2, 3.5f); }, {1, 2, 3.5}},
      {"one int value", [] { return QorVector(1, 5); }, {5}},
      {"values beyond n ignored", [] { return QorVector(2, 1., 2., 99.); }, {1, 2}},
      {"n zero reads nothing", [] { return QorVector(0, 1.); }, {}},
      {"n negative", [] { return QorVector(-2, 1.); }, {}},
      {"array", [&] { return QorVector(3, array); }, {4, -5, 6.25}},
      {"first of a vector", [&] { return QorVector(2, source); }, {1, 2}},
      {"stretch of a vector", [&] { return QorVector(2, 3, source); }, {3, 4}},
      {"empty stretch", [&] { return QorVector(0, 9, source); }, {}},
  };
  for (const Case &c : cases) {
    QorVector v = c.make();
    EXPECT_EQ(Values(v), c.expected) << c.what;
  }
  // The marker constructor only fixes the size.
  EXPECT_EQ(QorVector('*', 5).Size(), 5);
  // An empty vector holds no storage at all.
  EXPECT_EQ(QorVector().Elements(), nullptr);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorTest, RefusedConstructionGivesAnEmptyVector) {
  const QorVector three(3, 1.0, 2.0, 3.0);
  struct Case {
    std::function<QorVector()> make;
    std::string text;
  };
  const std::string fromVector = "\nFunction: Constructor from QorVector";
  // Too few values for the variadic form, or a piece reaching outside the source (start 0, or
  // start 3 with n 2 against three elements), are refused and leave an empty result rather than a
  // partly filled one.
  const Case cases[] = {
      {[] { return QorVector(4, 1., 2.); }, "\nConstructor: QorVector"},
      {[&] { return QorVector(4, three); }, fromVector},
      {[&] { return QorVector(2, 0, three); }, fromVector},
      {[&] { return QorVector(2, 3, three); }, fromVector},
  };
  for (const Case &c : cases) {
    QorVector v = c.make();
    EXPECT_EQ(v.Size(), 0);
    EXPECT_EQ(TakeOutput(), DimensionError(c.text));
  }
}

TEST_F(VectorTest, CheckedAccessReadsAndWrites) {
  QorVector v(3, 1.0, 2.0, 3.0);
  // (), [] and SetValue all count from 1, and the const overloads read the same elements.
  v(2) = 20.0;
  v.SetValue(3, 30.0);
  v[1] = 10.0;
  const QorVector &c = v;
  EXPECT_EQ(v.GetValue(2), 20.0);
  EXPECT_EQ(c(3), 30.0);
  EXPECT_EQ(c[1], 10.0);
  // Elements() is placed so that Elements()[i] is element i counting from 1, as with v(i): index 2
  // reads the 20 written by v(2), not the 30 at element 3.
  EXPECT_EQ(v.Elements()[2], 20.0);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorTest, AccessOutsideTheVectorIsReportedAndTouchesNothing) {
  QorVector v(3, 1.0, 2.0, 3.0);
  const QorVector one(1, 9.0), three(3, 7.0, 8.0, 9.0);
  struct Case {
    std::function<void()> run;
    std::string text;
  };
  // Out-of-range reads give 0 and out-of-range writes are dropped; each case emits one report and
  // leaves v at {1, 2, 3}. Pieces are refused when the start is below 1 or past the end, when n is
  // zero, or when start plus n minus 1 passes the size, as with SetQorVector(2, three) reaching
  // element 4; the INT_MAX start must be refused too, where start plus n does not fit in an int.
  const Case cases[] = {
      {[&] { EXPECT_EQ(v.GetValue(0), 0.0); }, IndexError("\nFunction: GetValue")},
      {[&] { EXPECT_EQ(v.GetValue(4), 0.0); }, IndexError("\nFunction: GetValue")},
      {[&] { v(4) = 7.0; }, IndexError("\nOperator: ()")},
      {[&] { EXPECT_EQ(v(0), 0.0); }, IndexError("\nOperator: ()")},
      {[&] { EXPECT_EQ(static_cast<const QorVector &>(v)(4), 0.0); },
       IndexError("\nOperator: ()")},
      {[&] { v.SetValue(4, 7.0); }, IndexError("\nFunction: SetValue")},
      {[&] { v.SetQorVector(0, one); }, DimensionError("\nFunction: SetQorVector")},
      {[&] { v.SetQorVector(4, one); }, DimensionError("\nFunction: SetQorVector")},
      {[&] { v.SetQorVector(2, three); }, DimensionError("\nFunction: SetQorVector")},
      {[&] { v.GetQorVector(0, 1, three); }, DimensionError("\nFunction: GetQorVector")},
      {[&] { v.GetQorVector(2, 0, three); }, DimensionError("\nFunction: GetQorVector")},
      {[&] { v.GetQorVector(2, 3, three); }, DimensionError("\nFunction: GetQorVector")},
      {[&] { v.GetQorVector(1, INT_MAX, three); }, DimensionError("\nFunction: GetQorVector")},
      {[&] { EXPECT_EQ(GetQorVector(4, 1, three).Size(), 0); },
       DimensionError("\nFunction: GetQorVector")},
  };
  for (const Case &c : cases) {
    c.run();
    EXPECT_EQ(TakeOutput(), c.text);
    EXPECT_EQ(Values(v), (std::vector<double>{1, 2, 3}));
  }
}

TEST_F(VectorTest, PiecesAreCopiedInAndOut) {
  QorVector v(4, 1.0, 2.0, 3.0, 4.0);
  // SetQorVector copies a piece into v starting at the given index, so {8, 9} at 2 lands on
  // elements 2 and 3.
  v.SetQorVector(2, QorVector(2, 8.0, 9.0));
  EXPECT_EQ(Values(v), (std::vector<double>{1, 8, 9, 4}));
  // An empty piece is accepted at any index inside v, even the last, and copying v onto itself
  // from index 1 changes nothing.
  v.SetQorVector(4, QorVector());
  v.SetQorVector(1, v);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 8, 9, 4}));

  QorVector piece(5);
  // GetQorVector takes n and then the first index, and resizes the receiver, so five elements
  // become two.
  piece.GetQorVector(2, 3, v);
  EXPECT_EQ(Values(piece), (std::vector<double>{9, 4}));
  EXPECT_EQ(Values(GetQorVector(3, 1, v)), (std::vector<double>{1, 8, 9}));

  int number = v.GetObjectNumber();
  // Reading a piece of itself is allowed: v shrinks to its old elements 2..3 and keeps its number.
  v.GetQorVector(2, 2, v);
  EXPECT_EQ(Values(v), (std::vector<double>{8, 9}));
  EXPECT_EQ(v.GetObjectNumber(), number);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorTest, SetZeroFromToClipsItsRange) {
  // Indices are clipped to 1..Size() before clearing, and a reversed or wholly outside range
  // clears nothing; even INT_MIN..INT_MAX clips to 1..3 and clears everything.
  struct Case {
    int i, j;
    std::vector<double> expected;
  } cases[] = {{0, 2, {0, 0, 3}}, {2, 9, {1, 0, 0}}, {3, 2, {1, 2, 3}},
               {-5, -1, {1, 2, 3}}, {4, 9, {1, 2, 3}}, {INT_MIN, INT_MAX, {0, 0, 0}}};
  for (const Case &c : cases) {
    QorVector v(3, 1.0, 2.0, 3.0);
    v.SetZeroFromTo(c.i, c.j);
    EXPECT_EQ(Values(v), c.expected) << c.i << ".." << c.j;
  }
  // On an empty vector every range clips to nothing.
  QorVector().SetZeroFromTo(1, 5);
}

TEST_F(VectorTest, SubVectorViewWritesThroughAndKeepsItsDimension) {
  QorVector a(5, 1.0, 2.0, 3.0, 4.0, 5.0);
  QorVector s(4);  // owned storage, released when it becomes a view
  // UseSubVectorAsVector takes n and then the first index, so s now shows a(2)..a(4) and shares
  // their storage.
  s.UseSubVectorAsVector(3, 2, a);
  EXPECT_EQ(Values(s), (std::vector<double>{2, 3, 4}));
  // Writes go both ways: s(1) is a(2), and a(4) is s(3).
  s(1) = 20.0;
  a(4) = 40.0;
  EXPECT_EQ(Values(a), (std::vector<double>{1, 20, 3, 40, 5}));
  EXPECT_EQ(Values(s), (std::vector<double>{20, 3, 40}));

  // Each of these would give s a dimension other than 3; every one is refused with the same
  // sentence and leaves a's elements alone.
  struct Refused {
    const char *what;
    std::function<void()> run;
  } refused[] = {
      {"ChangeDimensions", [&] { ChangeDimensions(2, &s); }},
      {"assignment", [&] { s = QorVector(2); }},
      {"move assignment", [&] { s = Marked(4); }},
      {"SetFromArray", [&] { s.SetFromArray(1, a.Elements() + 1); }},
      {"GetQorVector", [&] { s.GetQorVector(1, 1, a); }},
      {"exchange", [&] { QorVector b(2); ExchangeStorage(&b, &s); }},
  };
  for (const Refused &r : refused) {
    r.run();
    EXPECT_EQ(TakeOutput(), FatalText(subVectorSentence)) << r.what;
    EXPECT_EQ(Values(a), (std::vector<double>{1, 20, 3, 40, 5})) << r.what;
  }

  // With a matching dimension these are allowed and act on a's storage: assignment copies into
  // elements 2..4.
  s = Marked(3);
  EXPECT_EQ(Values(a), (std::vector<double>{1, 1, 2, 3, 5}));
  QorVector b(3, 7.0, 8.0, 9.0);
  // Exchange with a view copies values both ways instead of swapping storage, so b receives the
  // view's old 1, 2, 3.
  ExchangeStorage(&s, &b);
  EXPECT_EQ(Values(a), (std::vector<double>{1, 7, 8, 9, 5}));
  EXPECT_EQ(Values(b), (std::vector<double>{1, 2, 3}));
  // Same-size ChangeDimensions still clears, here zeroing a(2)..a(4).
  ChangeDimensions(3, &s);
  EXPECT_EQ(Values(a), (std::vector<double>{1, 0, 0, 0, 5}));

  QorVector moved(std::move(s));  // a view's storage is copied, never handed on
  moved(1) = 6.0;
  EXPECT_EQ(Values(a), (std::vector<double>{1, 0, 0, 0, 5}));
  // s is still a three-element view after the move.
  EXPECT_EQ(s.Size(), 3);

  // n 1 from index 3 of the view is a(4).
  s.UseSubVectorAsVector(1, 3, s);  // a view may narrow itself
  s(1) = 11.0;
  EXPECT_EQ(Values(a), (std::vector<double>{1, 0, 0, 11, 5}));
  // MakeEmpty drops the view without touching a.
  MakeEmpty(&s);
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(Values(a), (std::vector<double>{1, 0, 0, 11, 5}));
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorTest, RefusedSubVectorLeavesTheVectorAsItWas) {
  QorVector a(3, 1.0, 2.0, 3.0);
  QorVector s(2, 8.0, 9.0);
  // Elements 3..4 are asked of a three-element vector, so s keeps its own storage and values.
  s.UseSubVectorAsVector(2, 3, a);
  EXPECT_EQ(TakeOutput(), DimensionError("\nFunction: UseSubVectorAsVector"));
  a.UseSubVectorAsVector(2, 1, a);  // would look into the storage it gives up
  EXPECT_EQ(TakeOutput(), DimensionError("\nFunction: UseSubVectorAsVector"));
  EXPECT_EQ(Values(s), (std::vector<double>{8, 9}));
  EXPECT_EQ(Values(a), (std::vector<double>{1, 2, 3}));
}

TEST_F(VectorTest, AssignmentsCopyAndKeepTheNumber) {
  QorVector a(2, 1.0, 2.0);
  const QorVector longer(4, 5.0, 6.0, 7.0, 8.0);
  int number = a.GetObjectNumber();
  QorVector b;
  // Assignment returns the receiver, so the chain copies longer into a and then a into b; both
  // grow to four elements.
  b = a = longer;
  EXPECT_EQ(Values(a), (std::vector<double>{5, 6, 7, 8}));
  EXPECT_EQ(Values(b), (std::vector<double>{5, 6, 7, 8}));
  a = QorVector(1, 3.0);
  EXPECT_EQ(Values(a), (std::vector<double>{3}));
  // Self-assignment leaves values and number as they were.
  a = a;
  EXPECT_EQ(Values(a), (std::vector<double>{3}));
  EXPECT_EQ(a.GetObjectNumber(), number);

  // A scalar fills every element at the current size, so an empty vector stays empty.
  a = 2.5;
  b = -1.0;
  EXPECT_EQ(Values(a), (std::vector<double>{2.5}));
  EXPECT_EQ(Values(b), (std::vector<double>{-1, -1, -1, -1}));
  QorVector empty;
  empty = 4.0;
  EXPECT_EQ(empty.Size(), 0);

  const double values[] = {0.5, 0.25, 0.125};
  // SetFromArray resizes to n and copies from a plain array indexed from 0.
  a.SetFromArray(3, values);
  EXPECT_EQ(Values(a), (std::vector<double>{0.5, 0.25, 0.125}));
  a.SetFromArray(0, values);
  EXPECT_EQ(a.Size(), 0);

  QorVector c(4, 1.0, 2.0, 3.0, 4.0);
  // A shorter source overwrites only the front and keeps the rest; a longer one grows the
  // receiver.
  c.AssignWithoutShrinking(QorVector(2, 7.0, 8.0));
  EXPECT_EQ(Values(c), (std::vector<double>{7, 8, 3, 4}));
  c.AssignWithoutShrinking(QorVector(5, 1.0, 1.0, 1.0, 1.0, 1.0));
  EXPECT_EQ(Values(c), (std::vector<double>{1, 1, 1, 1, 1}));
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorTest, InitializeFromGivesANewNumberAndCopies) {
  const QorVector v(4, 1.0, 2.0, 3.0, 4.0);
  QorVector a(6);
  int live = QorVector::liveObjects;
  // Each successful InitializeFrom renumbers a with the newest number, equal to createdObjects,
  // while the live count stays the same.
  a.InitializeFrom(2, v);
  EXPECT_EQ(Values(a), (std::vector<double>{1, 2}));
  EXPECT_EQ(a.GetObjectNumber(), QorVector::createdObjects);
  a.InitializeFrom(3, 2, v);
  EXPECT_EQ(Values(a), (std::vector<double>{2, 3, 4}));
  // Initializing from itself reads elements 2..3 of the old contents {2, 3, 4} before they are
  // replaced.
  a.InitializeFrom(2, 2, a);
  EXPECT_EQ(Values(a), (std::vector<double>{3, 4}));
  EXPECT_EQ(QorVector::liveObjects, live);
  EXPECT_EQ(Output(), "");

  // Refusals cover n past the source, start 0, start past the end, and a piece running past
  // element 4; each keeps a's elements and number.
  const std::function<void()> refused[] = {
      [&] { a.InitializeFrom(5, v); }, [&] { a.InitializeFrom(2, 0, v); },
      [&] { a.InitializeFrom(1, 5, v); }, [&] { a.InitializeFrom(2, 4, v); }};
  for (const auto &run : refused) {
    int number = a.GetObjectNumber();
    run();
    EXPECT_EQ(TakeOutput(), DimensionError("\nFunction: Constructor from QorVector"));
    EXPECT_EQ(Values(a), (std::vector<double>{3, 4}));
    EXPECT_EQ(a.GetObjectNumber(), number);
  }
  // With n zero the start 4 is accepted, and a still gets a new number.
  a.InitializeFrom(0, 4, v);
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(a.GetObjectNumber(), QorVector::createdObjects);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorTest, ChangeDimensionsClearsUnlessAskedNotTo) {
  QorVector v(3, 1.0, 2.0, 3.0);
  int number = v.GetObjectNumber(), created = QorVector::createdObjects;
  // A third argument of 1 keeps the values when the size does not change; without it the elements
  // are cleared even at the same size, and growing clears too.
  ChangeDimensions(3, &v, 1);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 2, 3}));
  ChangeDimensions(3, &v);
  EXPECT_EQ(Values(v), (std::vector<double>{0, 0, 0}));
  ChangeDimensions(5, &v);
  EXPECT_EQ(Values(v), (std::vector<double>(5, 0.0)));
  ChangeDimensions(2, &v, 1);
  EXPECT_EQ(v.Size(), 2);
  // A negative size empties the vector and releases its storage.
  ChangeDimensions(-4, &v);
  EXPECT_EQ(v.Size(), 0);
  EXPECT_EQ(v.Elements(), nullptr);
  // Resizing never changes the number or createdObjects.
  EXPECT_EQ(v.GetObjectNumber(), number);
  EXPECT_EQ(QorVector::createdObjects, created);

  QorVector a(2, 1.0, 2.0), b(3, 3.0, 4.0, 5.0);
  int na = a.GetObjectNumber(), nb = b.GetObjectNumber();
  // ExchangeStorage swaps contents of any sizes, but each vector keeps its own number, as it does
  // through MakeEmpty.
  ExchangeStorage(&a, &b);
  EXPECT_EQ(Values(a), (std::vector<double>{3, 4, 5}));
  EXPECT_EQ(Values(b), (std::vector<double>{1, 2}));
  EXPECT_EQ(a.GetObjectNumber(), na);
  EXPECT_EQ(b.GetObjectNumber(), nb);
  MakeEmpty(&a);
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(a.GetObjectNumber(), na);
  EXPECT_EQ(Output(), "");
}

// Vector == behaves as a bitwise compare: 0.0 and -0.0 differ, while two identical NaNs are equal,
// unlike double == on each element.
TEST_F(VectorTest, VectorsCompareBitwise) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  QorVector a(2, 1.0, 2.0);
  struct Case {
    const char *what;
    QorVector x, y;
    bool equal;
  } cases[] = {
      {"same values", QorVector(2, 1.0, 2.0), QorVector(2, 1.0, 2.0), true},
      {"other dimension", QorVector(2, 1.0, 2.0), QorVector(3, 1.0, 2.0, 0.0), false},
      {"other value", QorVector(1, 1.0), QorVector(1, 2.0), false},
      {"signed zeros", QorVector(1, 0.0), QorVector(1, -0.0), false},
      {"same NaN", QorVector(1, nan), QorVector(1, nan), true},
      {"empty", QorVector(), QorVector(), true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.x == c.y, c.equal) << c.what;
    EXPECT_EQ(c.x != c.y, !c.equal) << c.what;
  }
  QorVector n(1, nan);
  // Comparing a vector with itself holds even when it contains NaN.
  EXPECT_TRUE(n == n);
  EXPECT_TRUE(a == a);
}

// Each scalar comparison holds only if it holds for every element and there is at least one
// element: {1, 3} against 2 is neither above nor below, and an empty vector fails all five. These
// use double comparison, so -0.0 equals 0.0 here although vector == tells them apart, and NaN
// fails everything.
TEST_F(VectorTest, ScalarComparisonsNeedEveryElementAndAnElement) {
  struct Case {
    QorVector v;
    double x;
    bool eq, gt, ge, lt, le;
  } cases[] = {
      {QorVector(2, 2.0, 2.0), 2.0, true, false, true, false, true},
      {QorVector(2, 1.0, 3.0), 2.0, false, false, false, false, false},
      {QorVector(2, 3.0, 4.0), 2.0, false, true, true, false, false},
      {QorVector(2, 0.0, 1.0), 2.0, false, false, false, true, true},
      {QorVector(1, -0.0), 0.0, true, false, true, false, true},
      {QorVector(1, std::nan("")), 0.0, false, false, false, false, false},
      {QorVector(), 0.0, false, false, false, false, false},
  };
  for (const Case &c : cases) {
    // Labels failures with the vector's elements, since these cases carry no name.
    SCOPED_TRACE(::testing::PrintToString(Values(c.v)));
    EXPECT_EQ(c.v == c.x, c.eq);
    EXPECT_EQ(c.v > c.x, c.gt);
    EXPECT_EQ(c.v >= c.x, c.ge);
    EXPECT_EQ(c.v < c.x, c.lt);
    EXPECT_EQ(c.v <= c.x, c.le);
  }
}

TEST_F(VectorTest, TextFileHasTheDimensionLineThenBlankSeparatedElements) {
  ScratchFile file("vector_text_form.txt");
  // The file is the dimension on its own line, then each element after a blank in exponent form
  // with fifteen decimals.
  QorVector(2, 1.5, -2.0).Save(file.Name());
  EXPECT_EQ(file.Read(), " 2\n 1.500000000000000e+00 -2.000000000000000e+00");
  QorVector v;
  Load(&v, file.Name());
  EXPECT_EQ(Values(v), (std::vector<double>{1.5, -2}));
  EXPECT_EQ(Values(QorVector(file.Name())), (std::vector<double>{1.5, -2}));

  // An empty vector writes only its dimension line and loads back empty.
  QorVector().Save(file.Name());
  EXPECT_EQ(file.Read(), " 0\n");
  Load(&v, file.Name());
  EXPECT_EQ(v.Size(), 0);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorTest, TextFileKeepsSixteenDigits) {
  ScratchFile file("vector_text_round_trip.txt");
  const QorVector v(5, 0.1, -1.0 / 3.0, 2.718281828459045, 1e-300, 6.02214076e23);
  v.Save(file.Name());
  QorVector back(file.Name());
  ASSERT_EQ(back.Size(), 5);
  // Comparing ratios checks about sixteen significant digits for values from 1e-300 to 1e23 alike.
  for (int i = 1; i <= 5; ++i) ExpectRelClose(back[i] / v[i], 1.0, 1e-15, "element");

  file.Write("3\n1\n\t2e0   -3.5 99");  // any white space; values beyond n are not read
  EXPECT_EQ(Values(QorVector(file.Name())), (std::vector<double>{1, 2, -3.5}));
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorTest, BinaryFileIsTheDimensionThenTheDoubles) {
  ScratchFile file("vector_binary_form.bin");
  // The marker argument selects the binary form, whose bytes are the dimension followed by the raw
  // doubles.
  QorVector(3, 1.5, -2.0, 0.1).Save('*', file.Name());
  EXPECT_EQ(file.Read(), Bytes({0x03, 0x00, 0x00, 0x00,                            //
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,  // 1.5
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,  // -2
                                0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}));  // 0.1

  // Negative zero, a value from a raw bit pattern, NaN and a value near the top of the range must
  // all come back identical, since == here compares bits.
  const QorVector v(5, -0.0, Bits(1), -1.0 / 3.0, std::nan(""), 1e308);
  v.Save('*', file.Name());
  EXPECT_TRUE(QorVector('*', file.Name()) == v);
  QorVector w(2);
  // Load replaces w's two elements with the file's five.
  Load(&w, '*', file.Name());
  EXPECT_TRUE(w == v);

  QorVector().Save('*', file.Name());
  // An empty vector still writes its dimension.
  EXPECT_EQ(file.Read(), Bytes({0, 0, 0, 0}));
  Load(&w, '*', file.Name());
  EXPECT_EQ(w.Size(), 0);
  EXPECT_EQ(Output(), "");
}

TEST_F(VectorTest, LoadIntoAViewFillsItOrRefusesANewDimension) {
  ScratchFile file("vector_load_view.txt");
  QorVector(2, 7.0, 8.0).Save(file.Name());
  QorVector a(4, 1.0, 2.0, 3.0, 4.0), s, t;
  // s views a(2)..a(3), matching the two values in the file, so Load writes through into a; t
  // views one element and is refused.
  s.UseSubVectorAsVector(2, 2, a);
  Load(&s, file.Name());
  EXPECT_EQ(Values(a), (std::vector<double>{1, 7, 8, 4}));
  t.UseSubVectorAsVector(3, 1, a);
  Load(&t, file.Name());
  EXPECT_EQ(TakeOutput(), FatalText(subVectorSentence));
  EXPECT_EQ(Values(a), (std::vector<double>{1, 7, 8, 4}));
}

// Each file is read both by the constructor, which must yield an empty vector, and by Load, which
// must leave the receiver's two elements as they were; each read emits one file report naming the
// operation. The cases cover missing or unreadable dimensions, negative ones, ones too big for an
// int or for the data present, and too few or malformed elements.
TEST_F(VectorTest, HostileFilesAreRefused) {
  struct Case {
    const char *what;
    std::string content;
    bool binary;
  } cases[] = {
      {"empty text", "", false},
      {"no dimension", "abc 1.0", false},
      {"negative dimension", " -1\n", false},
      {"dimension beyond int", " 99999999999\n 1.0", false},
      {"dimension too large for the file", " 2000000000\n 1.0 2.0", false},
      {"too few elements", " 3\n 1.0 2.0", false},
      {"malformed element", " 2\n 1.0 x", false},
      {"empty binary", "", true},
      {"short dimension", Bytes({3, 0}), true},
      {"negative binary dimension", Bytes({0xFF, 0xFF, 0xFF, 0xFF}), true},
      {"huge binary dimension", Bytes({0xFF, 0xFF, 0xFF, 0x7F}) + std::string(16, '\0'), true},
      {"truncated elements", Bytes({3, 0, 0, 0}) + std::string(20, '\0'), true},
  };
  ScratchFile file("vector_hostile.dat");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    file.Write(c.content);
    QorVector v = c.binary ? QorVector('*', file.Name()) : QorVector(file.Name());
    EXPECT_EQ(v.Size(), 0);
    EXPECT_EQ(TakeOutput(), FileError(file.Name(), "\nConstructor: FILE"));

    // A fresh receiver each time, so an earlier case cannot hide a partial load.
    QorVector kept(2, 7.0, 8.0);
    if (c.binary)
      Load(&kept, '*', file.Name());
    else
      Load(&kept, file.Name());
    EXPECT_EQ(Values(kept), (std::vector<double>{7, 8}));
    EXPECT_EQ(TakeOutput(), FileError(file.Name(), "\nFunction: Load"));
  }
}

TEST_F(VectorTest, MissingAndUnwritableFilesAreReported) {
  // The directory does not exist, so opening fails for reading and writing alike.
  const char *missing = "no_such_dir/vector.txt";
  for (bool binary : {false, true}) {
    QorVector v = binary ? QorVector('*', missing) : QorVector(missing);
    EXPECT_EQ(v.Size(), 0);
    EXPECT_EQ(TakeOutput(), FileError(missing, "\nConstructor: FILE"));
    binary ? Load(&v, '*', missing) : Load(&v, missing);
    EXPECT_EQ(TakeOutput(), FileError(missing, "\nFunction: Load"));
    QorVector w(2, 1.0, 2.0);
    // /dev/full opens but every write fails for lack of space, so Save is expected to report
    // failed writes as well as failed opens.
    for (const char *name : {missing, "/dev/full"}) {
      binary ? w.Save('*', name) : w.Save(name);
      EXPECT_EQ(TakeOutput(), FileError(name, "\nFunction: Save"));
    }
  }
}

TEST_F(VectorTest, PrintOutShowsNumberSizeAndElements) {
  QorVector v(2, 1.5, -2.0);
  std::string number = std::to_string(v.GetObjectNumber());
  // PrintTitled takes a printf-style title, then prints the number, the size and each element
  // beside its index from 1.
  v.PrintTitled("Title %d", 7);
  EXPECT_EQ(TakeOutput(), "\nTitle 7\nQorVector No." + number +
                              "\nSize 2\n"
                              "    1       1.50000000000000e+00\n"
                              "    2      -2.00000000000000e+00\n");
  QorVector empty;
  // An empty vector prints only the header lines.
  empty.QorPrint();
  EXPECT_EQ(TakeOutput(), "\nQorVector No." + std::to_string(empty.GetObjectNumber()) +
                              "\nSize 0\n");
}

// Lowers the address-space limit for as long as it lives, so that a large request fails.
class AddressSpaceLimit {
 public:
  // Reads the process's current virtual size in pages from the first field of /proc/self/statm and
  // allows 1 GiB beyond it, never raising the existing soft limit. A vector of INT_MAX doubles
  // needs about 2^31 × 8 bytes, some 16 GiB, so its allocation must fail while small ones still
  // succeed.
  AddressSpaceLimit() {
    getrlimit(RLIMIT_AS, &saved_);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit lowered = saved_;
    rlim_t wanted = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (rlim_t(1) << 30);
    lowered.rlim_cur = std::min(wanted, saved_.rlim_cur);
    setrlimit(RLIMIT_AS, &lowered);
  }
  // Restores the saved limit so later tests run unrestricted.
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }

 private:
  rlimit saved_;
};

// g++ names the address sanitizer by a macro, clang as a feature.
#if defined(__SANITIZE_ADDRESS__)
#define ORVANUM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANUM_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ORVANUM_ADDRESS_SANITIZER
// Defaults to 0 so the #if below has a value on either compiler.
#define ORVANUM_ADDRESS_SANITIZER 0
#endif

TEST_F(VectorTest, StorageThatCannotBeObtainedIsReported) {
#if ORVANUM_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
  // Each failed allocation produces this report once, so two are expected.
  const std::string noRoom = FatalText(vectorClass + "\nNo room in heap\n\nFunction: Initialize");
  QorVector resized(2, 1.0, 2.0);
  int number = resized.GetObjectNumber();
  // Held outside the block so the vector made under the limit is examined, and destroyed, after
  // the limit is lifted.
  std::unique_ptr<QorVector> huge;
  {
    AddressSpaceLimit limit;
    // INT_MAX elements cannot be obtained under the limit; the constructor reports it and leaves
    // an empty vector.
    huge.reset(new QorVector(INT_MAX));
    // A failed resize leaves resized empty but with its own number.
    ChangeDimensions(INT_MAX, &resized);
  }
  EXPECT_EQ(huge->Size(), 0);
  EXPECT_EQ(resized.Size(), 0);
  EXPECT_EQ(resized.GetObjectNumber(), number);
  EXPECT_EQ(TakeOutput(), noRoom + noRoom);
}

}  // namespace
