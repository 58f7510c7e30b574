#include <cmath>
#include <cstring>
#include <string>

#include "support/qor_test.h"

namespace {

class MonoVeryRobustObjectTest : public QorTest {};

// t + 10/t^2, undefined on (-0.2, 0.5): its minima are the left end -1 and 20^(1/3).
double Hole(double t) {
  if (t > -0.2 && t < 0.5) qorUnfeasible = 1;
  return t + 10 / (t * t);
}

// The same as a problem object whose side value is 2 t, left even at unfeasible points.
class HoleObject : public QorMyMinimizationMonoVeryRobustObject {
 public:
  double operator()(double t) override {
    z = 2 * t;
    return Hole(t);
  }
  void QorPrint() override { QorPrintMessage("HoleObject"); }
};

bool SameBits(const QorVector &a, const QorVector &b) {
  return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Elements() + 1, b.Elements() + 1,
                                                               sizeof(double) * a.Size()) == 0);
}

// The object form is the function form's engine: the same points, sub-intervals, best point
// and counts, bit for bit, run after run.
TEST_F(MonoVeryRobustObjectTest, SameSearchAsTheFunctionForm) {
  HoleObject object;
  struct SetUp {
    double t0;
    bool evaluating;
  };
  for (SetUp s : {SetUp{-1.0, false}, SetUp{1.0, true}, SetUp{4.0, true}}) {
    SCOPED_TRACE(s.t0);
    QorMinimizationMonoVeryRobust f;
    QorMinimizationMonoVeryRobustObject o;
    if (s.evaluating) {
      f(s.t0, Hole, -1.0, 4.0);
      o(s.t0, &object, -1.0, 4.0);
    } else {
      f(s.t0, Hole(s.t0), Hole, -1.0, 4.0);
      o(s.t0, Hole(s.t0), &object, -1.0, 4.0);
    }
    for (int run = 0; run < 4; run++) {
      EXPECT_EQ(f(), o());
      QorVector tf, yf, to, yo, lf, rf, lo, ro;
      f.GetPoints(&tf, &yf);
      o.GetPoints(&to, &yo);
      f.GetIntervals(&lf, &rf);
      o.GetIntervals(&lo, &ro);
      EXPECT_TRUE(SameBits(tf, to) && SameBits(yf, yo) && SameBits(lf, lo) && SameBits(rf, ro));
      EXPECT_EQ(f.GetTSolution(), o.GetTSolution());
      EXPECT_EQ(f.GetSolutionValue(), o.GetSolutionValue());
      EXPECT_EQ(f.GetIterations(), o.GetIterations());
      EXPECT_EQ(f.GetFeasibleIterations(), o.GetFeasibleIterations());
    }
    EXPECT_NEAR(o.GetTSolution(), std::cbrt(20.0), 1e-3);
  }
}

// sin 20t + t/10 on [0, 10] with passes fine enough that one takes more than a run's 500
// evaluations: the function form inserts the midpoints gathered when its limit falls inside a
// pass, the object form leaves them out and keeps only the best point they brought.
class WavyObject : public QorMyMinimizationMonoVeryRobustObject {
 public:
  double operator()(double t) override {
    z = t;
    return Wavy(t);
  }
  static double Wavy(double t) { return std::sin(20 * t) + 0.1 * t; }
};

TEST_F(MonoVeryRobustObjectTest, ALimitInsideASubdivisionPassDropsItsPoints) {
  WavyObject object;
  QorMinimizationMonoVeryRobust f(1.0, WavyObject::Wavy, 0.0, 10.0);
  QorMinimizationMonoVeryRobustObject o(1.0, &object, 0.0, 10.0);
  f.SetSubdivisions(2000);
  o.SetSubdivisions(2000);
  EXPECT_EQ(f(), -1);
  EXPECT_EQ(o(), -1);
  EXPECT_EQ(f.GetIterations(), o.GetIterations());
  EXPECT_EQ(f.GetTSolution(), o.GetTSolution());
  EXPECT_EQ(f.GetSolutionValue(), o.GetSolutionValue());
  QorVector tf, yf, to, yo;
  f.GetPoints(&tf, &yf);
  o.GetPoints(&to, &yo);
  EXPECT_LT(to.Size(), tf.Size());
  // Every point the object form kept is one the function form has too.
  int k = 1;
  for (int i = 1; i <= to.Size(); i++) {
    while (k <= tf.Size() && tf[k] < to[i]) k++;
    ASSERT_TRUE(k <= tf.Size() && tf[k] == to[i] && yf[k] == yo[i]) << i;
  }
}

TEST_F(MonoVeryRobustObjectTest, SideValuesTravelWithTheirPoints) {
  HoleObject object;
  QorMinimizationMonoVeryRobustObject o(-1.0, Hole(-1.0), &object, -1.0, 4.0);
  EXPECT_EQ(o.GetZSolution(), 1e30);
  o();
  // The best point improved during the search: its side value is the object's.
  EXPECT_EQ(o.GetZSolution(), 2 * o.GetTSolution());
  QorVector t, y, z;
  o.GetSolutions(&t, &y, &z);
  ASSERT_EQ(t.Size(), 2);
  EXPECT_EQ(t[1], -1.0);
  // The start, given with its value, has no side value of its own.
  EXPECT_EQ(z[1], 1e30);
  EXPECT_EQ(z[2], 2 * t[2]);
  QorVector t2, y2;
  o.GetSolutions(&t2, &y2);
  EXPECT_TRUE(t2 == t && y2 == y);
  // The evaluating set-up reads the start's side value; the best stays unknown until improved.
  o(&object, -1.0, 4.0);
  EXPECT_EQ(o.GetZSolution(), 1e30);
  o.GetSolutions(&t, &y, &z);
  EXPECT_EQ(o.GetZSolution(), 2 * o.GetTSolution());
  for (int i = 1; i <= t.Size(); i++) EXPECT_EQ(z[i], 2 * t[i]);
}

TEST_F(MonoVeryRobustObjectTest, ReportEndsWithTheProblemObject) {
  HoleObject object;
  QorMinimizationMonoVeryRobustObject o(&object, -1.0, 4.0);
  while (o() < 0) {
  }
  QorVector t, y;
  o.GetSolutions(&t, &y);
  TakeOutput();
  o.QorPrint();
  std::string report = TakeOutput();
  char line[128];
  std::snprintf(line, sizeof line, "\n\nNo. 2 tS: %.14e yS: %.14e", t[2], y[2]);
  EXPECT_NE(report.find(line), std::string::npos);
  std::snprintf(line, sizeof line, "\n\nThe best solution is:\ntS: %.14e yS: %.14e",
                o.GetTSolution(), o.GetSolutionValue());
  EXPECT_NE(report.find(line), std::string::npos);
  const std::string end =
      "\n\nFounded solutions with the required precision\n\n\nObject printout: HoleObject";
  ASSERT_GE(report.size(), end.size());
  EXPECT_EQ(report.substr(report.size() - end.size()), end);
}

class Nowhere : public QorMyMinimizationMonoVeryRobustObject {
 public:
  double operator()(double) override {
    qorUnfeasible = 1;
    return 0;
  }
};

TEST_F(MonoVeryRobustObjectTest, NoFeasiblePointHoldsUntilCleared) {
  Nowhere nowhere;
  HoleObject object;
  QorMinimizationMonoVeryRobustObject o(&nowhere, 0.0, 1.0);
  EXPECT_EQ(o.GetNoFeasiblePoint(), 1);
  EXPECT_EQ(o.GetIterations(), 10002);
  EXPECT_EQ(o(), 1);
  o(&object, 1.0, 4.0);
  EXPECT_EQ(o.GetIterations(), 10002);
  o.ClearNoFeasiblePoint();
  o(&object, 1.0, 4.0);
  EXPECT_EQ(o.GetNoFeasiblePoint(), 0);
  EXPECT_LT(o.GetIterations(), 10);
}

TEST_F(MonoVeryRobustObjectTest, ErrorsNameTheObjectClass) {
  HoleObject object;
  QorMinimizationMonoVeryRobustObject o(5.0, 1.0, &object, 0.0, 1.0);
  EXPECT_EQ(TakeOutput(), FatalText("QorMinimizationMonoVeryRobustObject class\n t0 "
                                    "5.000000e+00 out of range Min 0.000000e+00 Max "
                                    "1.000000e+00"));
  QorMinimizationMonoVeryRobustObject copy(o);
  EXPECT_EQ(TakeOutput(), FatalText("QorMinimizationMonoVeryRobustObject class\nCopy-initializer "
                                    "\nFunction not implemented\n"));
}

}  // namespace
