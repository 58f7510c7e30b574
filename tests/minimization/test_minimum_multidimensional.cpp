/*
 * Tests the quasi-Newton and simplex minimizers: the minima they reach, how many evaluations they
 * count, their exit causes, printed reports and traces, which set-ups they refuse, and how they
 * react to a thrown exception or a stop request. Most objectives pass each point to Note, which
 * appends it to the shared `evaluated` list and can raise qorStopAll or throw at a chosen call
 * number. The fixture clears this state before each test and clears qorStopAll after it. Tests
 * then compare `evaluated` with the object's own counters and read the reports through Output and
 * TakeOutput. Wood, Beale, HelicalValley, PowellSingular and Quartic skip Note, so their
 * evaluations are not recorded.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/qor_test.h"
#include "support/standard_functions.h"

namespace {

// Prefix expected in the fatal and warning messages of these tests.
const std::string classText = "QorMinimumMultidimensional class\n";

// Every point evaluated, a call at which to throw and one at which to request a stop.
std::vector<std::vector<double>> evaluated;
// A call number of 0 never fires, because Note's count is at least 1 after its push.
int throwAtCall = 0;
int stopAtCall = 0;

// The count is the list size after the push, so the first evaluation is call 1. The stop flag is
// set before the throw, so both can fire on the same call.
void Note(const QorVector &x) {
  evaluated.push_back(Values(x));
  int calls = static_cast<int>(evaluated.size());
  if (calls == stopAtCall) qorStopAll = 1;
  if (calls == throwAtCall) throw QorExceptionHandling();
}

// Minimum 0 at (1, 1); the start (-1.2, 1) used below lies on the far side of the curved valley.
double Rosenbrock(QorVector &x) {
  Note(x);
  return 100 * (x[2] - x[1] * x[1]) * (x[2] - x[1] * x[1]) + (1 - x[1]) * (1 - x[1]);
}
void RosenbrockGradient(QorVector &x, QorVector &g) {
  g[1] = -400 * x[1] * (x[2] - x[1] * x[1]) - 2 * (1 - x[1]);
  g[2] = 200 * (x[2] - x[1] * x[1]);
}
// Only entries with row >= column are set; the tests rely on QorMatrixSymmetric to supply the
// other half.
void RosenbrockHessian(QorVector &x, QorMatrixSymmetric &H) {
  H(1, 1) = 800 * x[1] * x[1] - 400 * (x[2] - x[1] * x[1]) + 2;
  H(2, 1) = -400 * x[1];
  H(2, 2) = 200;
}

// A convex quadratic 0.5 x'Ax - b'x with A = [[4, 1, 0], [1, 3, -1], [0, -1, 2]] and
// b = (1, 2, 3); its minimizer solves A x = b: (-1/18, 11/9, 19/9)... computed in the tests.
const double quadraticA[3][3] = {{4, 1, 0}, {1, 3, -1}, {0, -1, 2}};
const double quadraticB[3] = {1, 2, 3};
// QorVector is indexed from 1, hence x[i + 1] against the 0-based tables.
double Quadratic(QorVector &x) {
  Note(x);
  double value = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) value += 0.5 * x[i + 1] * quadraticA[i][j] * x[j + 1];
    value -= quadraticB[i] * x[i + 1];
  }
  return value;
}
// Gradient A x - b, which is exact because A is symmetric.
void QuadraticGradient(QorVector &x, QorVector &g) {
  for (int i = 0; i < 3; ++i) {
    g[i + 1] = -quadraticB[i];
    for (int j = 0; j < 3; ++j) g[i + 1] += quadraticA[i][j] * x[j + 1];
  }
}
// Fills only the lower triangle, j <= i, as RosenbrockHessian does; the Hessian is the constant A,
// so x is unused.
void QuadraticHessian(QorVector &, QorMatrixSymmetric &H) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) H(i + 1, j + 1) = quadraticA[i][j];
}

// Separable: sum of i (x_i - i)^2 over the vector.
double Separable(QorVector &x) {
  // Minimum 0 at x_i = i for any size, e.g. (1, 2) for two variables.
  Note(x);
  double sum = 0;
  for (int i = 1; i <= x.Size(); ++i) sum += i * (x[i] - i) * (x[i] - i);
  return sum;
}

double Constant(QorVector &x) {
  Note(x);
  return 3.0;
}

// Increasing in both variables, not a number where x1 + x2 < 0.
double NotANumberBelow(QorVector &x) {
  // From the start (0.5, 0.5) of the simplex test, reflected vertices can land where x1 + x2 < 0
  // and get NaN.
  Note(x);
  return x[1] + x[2] < 0 ? std::numeric_limits<double>::quiet_NaN() : x[1] + 2 * x[2];
}

// The minimizer of the quadratic, solved by Cramer's rule in long double.
std::vector<double> QuadraticMinimizer() {
  // Long double keeps the determinants exact enough for the 1e-7 comparisons. det(A) = 4*(3*2 - 1)
  // - 1*(1*2 - 0) = 18, so each x_k is det(A with column k replaced by b) / 18.
  typedef long double L;
  auto det = [](L m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  L a[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = quadraticA[i][j];
  L d = det(a);
  std::vector<double> x(3);
  for (int k = 0; k < 3; ++k) {
    L m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = j == k ? quadraticB[i] : a[i][j];
    x[k] = static_cast<double>(det(m) / d);
  }
  return x;
}

bool Contains(const std::string &text, const std::string &fragment) {
  return text.find(fragment) != std::string::npos;
}

class MultiMinTest : public QorTest {
 protected:
  void SetUp() override {
    QorTest::SetUp();
    evaluated.clear();
    throwAtCall = stopAtCall = 0;
    qorStopAll = 0;
  }
  void TearDown() override {
    qorStopAll = 0;
    QorTest::TearDown();
  }
};

// The fragments appear in the text in this order.
void ExpectInOrder(const std::string &text, const std::vector<std::string> &fragments) {
  // Each search starts just past the previous match. A missing fragment leaves `at` unchanged, so
  // the fragments after it are still checked.
  size_t at = 0;
  for (const std::string &fragment : fragments) {
    size_t found = text.find(fragment, at);
    EXPECT_NE(found, std::string::npos) << "missing or out of order: " << fragment;
    if (found != std::string::npos) at = found + fragment.size();
  }
}

// f at a copy of the point, outside the counts.
double ValueAt(double (*f)(QorVector &), std::vector<double> x) {
  // The objectives take a non-const reference, so the values are first put into a QorVector.
  // Objectives that call Note still record this point.
  QorVector v(static_cast<int>(x.size()), x.data());
  return f(v);
}

// A small sum with the minimum far from the start: 1e-4 sum (x_i - 1e5)^2.
double FarMinimum(QorVector &x) {
  // Minimum 0 at (1e5, 1e5). At the start (0, 0) the gradient is 2e-4 * -1e5 = -20 per component,
  // so -g = (20, 20).
  Note(x);
  return 1e-4 * ((x[1] - 1e5) * (x[1] - 1e5) + (x[2] - 1e5) * (x[2] - 1e5));
}
void FarMinimumGradient(QorVector &x, QorVector &g) {
  g[1] = 2e-4 * (x[1] - 1e5);
  g[2] = 2e-4 * (x[2] - 1e5);
}
void SeparableGradient(QorVector &x, QorVector &g) {
  for (int i = 1; i <= x.Size(); ++i) g[i] = 2 * i * (x[i] - i);
}

// The same start is solved three ways: differences only, a given gradient, and a given gradient
// and Hessian.
TEST_F(MultiMinTest, QuasiNewtonFindsTheRosenbrockMinimumWithEachKindOfDerivatives) {
  QorVector x0(2, -1.2, 1.0);
  QorMinimizationQuasiNewton byDifferences(x0, Rosenbrock);
  QorMinimizationQuasiNewton byGradient(x0, Rosenbrock, RosenbrockGradient);
  QorMinimizationQuasiNewton byHessian(x0, Rosenbrock, RosenbrockGradient, RosenbrockHessian);
  const char *what[] = {"differences", "gradient", "gradient and Hessian"};
  int k = 0;
  for (QorMinimizationQuasiNewton *q : {&byDifferences, &byGradient, &byHessian}) {
    // The constructors evaluated their starts before this clear, so the object's total is one more
    // than the list.
    evaluated.clear();
    EXPECT_EQ((*q)(0), 2) << what[k];
    // Every evaluation is counted, the coordinate refinement's too; the set-up evaluated one.
    EXPECT_EQ(q->GetTotalIterations(), static_cast<int>(evaluated.size()) + 1) << what[k];
    const QorVector &x = q->GetQorMinimumX();
    EXPECT_NEAR(x[1], 1, 1e-7) << what[k];
    EXPECT_NEAR(x[2], 1, 1e-7) << what[k];
    EXPECT_LT(q->GetQorMinimumF(), 1e-10) << what[k];
    // Exact equality: the reported minimum is the value of f at the reported point, not an
    // estimate.
    EXPECT_EQ(q->GetQorMinimumF(), ValueAt(Rosenbrock, Values(x))) << what[k];
    ++k;
  }
  // Given derivatives save evaluations of f.
  EXPECT_LT(byGradient.GetTotalIterations(), byDifferences.GetTotalIterations());
}

// The quasi-Newton runs must match the Cramer solution to 1e-7. The simplex only needs its
// relative vertex spread, so the check on it is looser.
TEST_F(MultiMinTest, BothMethodsFindTheMinimumOfAConvexQuadratic) {
  const std::vector<double> exact = QuadraticMinimizer();
  QorVector x0(3, 0.5, -1.0, 2.0);
  QorMinimizationQuasiNewton byDifferences(x0, Quadratic);
  QorMinimizationQuasiNewton byGradient(x0, Quadratic, QuadraticGradient);
  QorMinimizationQuasiNewton byHessian(x0, Quadratic, QuadraticGradient, QuadraticHessian);
  for (QorMinimizationQuasiNewton *q : {&byDifferences, &byGradient, &byHessian}) {
    EXPECT_EQ((*q)(0), 2);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(q->GetQorMinimumX()[i + 1], exact[i], 1e-7);
  }
  // The user's gradient and the difference Hessian of it agree with the exact Hessian here.
  EXPECT_EQ(Values(byGradient.GetQorMinimumX()), Values(byHessian.GetQorMinimumX()));

  // The simplex stops on equal values at its vertices: |fBest - fWorst| <= 1.192e-7 |fBest|.
  QorMinimizationSimplex simplex(x0, Quadratic);
  EXPECT_EQ(simplex(0), 4);
  const double fMin = ValueAt(Quadratic, exact);
  // Twice the stopping spread, since fMin may differ from the worst vertex as well as the best.
  EXPECT_LE(simplex.GetQorMinimumF() - fMin, 2 * 1.192e-7 * std::fabs(fMin));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(simplex.GetQorMinimumX()[i + 1], exact[i], 1e-3);
}

TEST_F(MultiMinTest, TheSimplexFindsTheMinimaOfRosenbrockAndASeparableFunction) {
  QorMinimizationSimplex rosenbrock(QorVector(2, -1.2, 1.0), Rosenbrock);
  EXPECT_EQ(rosenbrock(0), 2);
  EXPECT_NEAR(rosenbrock.GetQorMinimumX()[1], 1, 1e-4);
  EXPECT_NEAR(rosenbrock.GetQorMinimumX()[2], 1, 1e-4);
  EXPECT_LT(rosenbrock.GetQorMinimumF(), 1e-9);

  QorMinimizationSimplex separable(QorVector(4, 0.0, 0.0, 0.0, 0.0), Separable);
  signed char cause = separable(0);
  // Either convergence cause is accepted for the four-variable case.
  EXPECT_TRUE(cause == 2 || cause == 4) << int(cause);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(separable.GetQorMinimumX()[i], i, 1e-4);
  EXPECT_EQ(separable.GetQorMinimumF(), ValueAt(Separable, Values(separable.GetQorMinimumX())));
}

TEST_F(MultiMinTest, SetUpsEvaluateTheStartAndTheSimplex) {
  QorVector x0(3, 0.0, 2.5, -1.0);
  QorMinimizationQuasiNewton quasiNewton(x0, Separable);
  EXPECT_EQ(evaluated.size(), 1u);
  // A set-up runs no iterations beyond evaluating the start, and the exit cause -1 marks that
  // nothing has run yet.
  EXPECT_EQ(quasiNewton.GetTotalIterations(), 1);
  EXPECT_EQ(quasiNewton.GetQorMinimumF(), ValueAt(Separable, {0.0, 2.5, -1.0}));
  EXPECT_EQ(quasiNewton.GetExitCause(), -1);

  evaluated.clear();
  // For 3 variables the simplex set-up evaluates 4 vertices. The steps are 0.1*0 + 0.01 = 0.01,
  // 0.1*2.5 + 0.01 = 0.26 and 0.1*1 + 0.01 = 0.11.
  QorMinimizationSimplex simplex(x0, Separable);
  // The vertices x0 + (0.1 |x0_k| + 0.01) e_k.
  std::vector<std::vector<double>> vertices = {{0.0, 2.5, -1.0},
                                               {0.01, 2.5, -1.0},
                                               {0.0, 2.5 + 0.25 + 0.01, -1.0},
                                               {0.0, 2.5, -1.0 + 0.1 + 0.01}};
  ASSERT_EQ(evaluated.size(), 4u);
  double best = 1e300;
  for (int k = 0; k < 4; ++k) {
    // DOUBLE_EQ allows for rounding in sums such as 2.5 + 0.25 + 0.01.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(evaluated[k][i], vertices[k][i]);
    best = std::fmin(best, ValueAt(Separable, evaluated[k]));
  }
  EXPECT_EQ(simplex.GetTotalIterations(), 4);
  EXPECT_EQ(simplex.GetIterationsInCall(), 4);
  EXPECT_EQ(simplex.GetQorMinimumF(), best);
  // A simplex that is only set up reports cause 1, unlike the quasi-Newton's -1.
  EXPECT_EQ(simplex.GetExitCause(), 1);
}

TEST_F(MultiMinTest, AConstantFunctionEndsTheSimplexAfterOneLargerRebuild) {
  QorMinimizationSimplex simplex(QorVector(2, 2.0, -3.0), Constant);
  EXPECT_EQ(simplex(0), 4);
  // The set-up's three vertices, then the rebuild with steps 10 |x_k| + 1.
  ASSERT_EQ(evaluated.size(), 5u);
  // Rebuild steps 10*|x_k| + 1: 10*2 + 1 = 21 gives 23, and 10*3 + 1 = 31 gives -3 + 31 = 28. With
  // equal values again, the run stops.
  EXPECT_EQ(evaluated[3], (std::vector<double>{23.0, -3.0}));
  EXPECT_EQ(evaluated[4], (std::vector<double>{2.0, 28.0}));
  simplex.QorPrint();
  // The report lists 2 iterations in the call (the rebuild) out of 5 in total (3 at set-up).
  ExpectInOrder(Output(),
                {"\n============================================", "\nStarting point",
                 "\n==============", "\nxStart\n", "\n\nFunction Value 3.000000e+00",
                 "\n============================================", "\nSolution point",
                 "\n==============", "\nxMin\n", "\n\nFunction QorMinimum Value 3.000000e+00",
                 "\n============================================",
                 "\nNumber of iterations in the last call 2", "\nTotal number of iterations 5",
                 "\n\nCause of exit:\nThe function is constant in all vertices of simplex"
                 "\nThe Simplex method has been used"});
  EXPECT_FALSE(Contains(Output(), "gradient evaluations"));
}

TEST_F(MultiMinTest, AReflectedValueThatIsNotANumberEndsTheSimplex) {
  QorMinimizationSimplex simplex(QorVector(2, 0.5, 0.5), NotANumberBelow);
  // Cause 57 is the NaN exit. Fewer than 200 evaluations shows that it stops early, and the best
  // value kept is still a number.
  EXPECT_EQ(simplex(0), 57);
  EXPECT_LT(evaluated.size(), 200u);
  EXPECT_FALSE(std::isnan(simplex.GetQorMinimumF()));
  simplex.QorPrint();
  EXPECT_TRUE(Contains(Output(), "\n\nCause of exit:\nThe Simplex method has been used"));
}

TEST_F(MultiMinTest, ARunInPiecesEndsWhereOneRunEnds) {
  QorVector x0(2, -1.2, 1.0);
  QorMinimizationSimplex whole(x0, Rosenbrock), pieces(x0, Rosenbrock);
  signed char cause = whole(0);
  signed char last = 1;
  int calls = 0;
  // Each limited call returns 1 while the search goes on. The 1000-call cap keeps the loop finite
  // if it never ends.
  while (last == 1 && calls < 1000) {
    last = pieces(7);
    ++calls;
    if (last == 1) {
      // A call may exceed its limit of 7 by at most 2 evaluations, as one simplex step can take
      // more than one.
      EXPECT_LE(pieces.GetIterationsInCall(), 7 + 2);
    }
  }
  EXPECT_EQ(last, cause);
  EXPECT_GT(calls, 10);
  // Splitting the run must not change the path: same point, same total.
  EXPECT_EQ(Values(pieces.GetQorMinimumX()), Values(whole.GetQorMinimumX()));
  EXPECT_EQ(pieces.GetTotalIterations(), whole.GetTotalIterations());
  // A limit of 0 is the default.
  QorMinimizationQuasiNewton byDefault(x0, Rosenbrock), byLimit(x0, Rosenbrock);
  EXPECT_EQ(byDefault(0), byLimit(100000));
  EXPECT_EQ(byDefault.GetTotalIterations(), byLimit.GetTotalIterations());
}

TEST_F(MultiMinTest, TheGradientTestMetAtTheStart) {
  // At the minimum (1, 2): by differences the gradient is computed twice, 2n + 1 evaluations.
  QorMinimizationQuasiNewton byDifferences(QorVector(2, 1.0, 2.0), Separable);
  EXPECT_EQ(byDifferences(0), 2);
  EXPECT_EQ(byDifferences.GetTotalIterations(), 5);
  byDifferences.QorPrint();
  EXPECT_TRUE(Contains(TakeOutput(),
                       "\n\nCause of exit:\nGradient < GRAD_TOL\n"
                       "\nThe Quasi Newton method has been used"));
  QorMinimizationQuasiNewton byGradient(QorVector(2, 1.0, 2.0), Separable, SeparableGradient);
  // With a given gradient only the start is evaluated. The test passes at once, giving the
  // "uncertain" cause 6 and 2 gradient evaluations.
  EXPECT_EQ(byGradient(0), 6);
  EXPECT_EQ(byGradient.GetTotalIterations(), 1);
  byGradient.QorPrint();
  EXPECT_TRUE(Contains(TakeOutput(),
                       "\nNumber of gradient evaluations 2\nNumber of Hessian evaluations 0"
                       "\nNumber of factorizations 0\n\nCause of exit:"
                       "\nUncertain Solution with Gradient < GRAD_TOL\n\nFound problems\n"));
}

TEST_F(MultiMinTest, TheFirstStepIsTheSteepestDescentDoubledAtMostTenTimes) {
  // From x0 = 0 the scale is 1 and d = -g = (20, 20); the trials go to (2^k - 1) d.
  QorMinimizationQuasiNewton q(QorVector(2, 0.0, 0.0), FarMinimum, FarMinimumGradient);
  q(0);
  ASSERT_GT(evaluated.size(), 12u);
  // Trial k goes to (2^k - 1) * 20: 20, 60, 140, ..., 1023 * 20 = 20460 at k = 10. evaluated[0] is
  // the start from the set-up.
  for (int k = 1; k <= 10; ++k) {
    const double expected = (std::ldexp(1.0, k) - 1) * 20;
    EXPECT_EQ(evaluated[k], (std::vector<double>{expected, expected})) << k;
  }
  // An eleventh doubling would reach 2047 * 20 = 40940; the step does not double past ten times.
  EXPECT_NE(evaluated[11][0], 2047 * 20.0);
  EXPECT_NEAR(q.GetQorMinimumX()[1], 1e5, 1e-3);
}

TEST_F(MultiMinTest, AQuasiNewtonRunThatSwitchedPrintsTheSimplexTexts) {
  QorMinimizationQuasiNewton q(QorVector(2, -1.2, 1.0), Rosenbrock);
  EXPECT_EQ(q(0), 2);
  q.QorPrint();
  // With no given derivatives the gradient count stays 0. This run switched to the simplex, so the
  // report names both methods.
  ExpectInOrder(Output(), {"\nNumber of gradient evaluations 0", "\nNumber of Hessian evaluations",
                           "\nNumber of factorizations",
                           "\n\nCause of exit:\nnormDx <= xTolAbs + xTolRel*normXopt\n"
                           "\nThe Quasi Newton and Simplex methods have been used"});
  // A new set-up starts the quasi-Newton method again and ends where the first run ended.
  const std::vector<double> first = Values(q.GetQorMinimumX());
  q(QorVector(2, -1.2, 1.0), Rosenbrock);
  EXPECT_EQ(q(0), 2);
  EXPECT_EQ(Values(q.GetQorMinimumX()), first);
}

TEST_F(MultiMinTest, EmptyObjectsAndOneVariableAreRefused) {
  QorMinimizationQuasiNewton emptyQuasiNewton;
  QorMinimizationSimplex emptySimplex;
  EXPECT_EQ(emptyQuasiNewton(0), -1);
  // Default-built objects have no problem, so any run is refused with -1.
  EXPECT_EQ(TakeOutput(), FatalText(classText + "Wrong reinitailization"));
  EXPECT_EQ(emptySimplex(0), -1);
  EXPECT_EQ(TakeOutput(), FatalText(classText + "Wrong reinitailization"));

  QorMinimizationQuasiNewton oneQuasiNewton(QorVector(1, 3.0), Separable);
  // The quasi-Newton set-up evaluates the start once before refusing one variable.
  EXPECT_EQ(evaluated.size(), 1u);
  EXPECT_EQ(TakeOutput(), FatalText(classText + " N must be >= 2"));
  QorMinimizationSimplex oneSimplex(QorVector(1, 3.0), Separable);
  // The simplex set-up evaluates one more point (list size 2) before its dimension check fails.
  EXPECT_EQ(evaluated.size(), 2u);
  EXPECT_EQ(TakeOutput(),
            FatalText(classText + "\nDimension check failure\n\nFunction: numVariables <= 1"));
  EXPECT_EQ(oneQuasiNewton(0), -1);
  EXPECT_EQ(oneSimplex(0), -1);
  // Refused objects evaluate nothing on later runs.
  EXPECT_EQ(evaluated.size(), 2u);
  // A new set-up makes them usable.
  oneSimplex(QorVector(2, 0.0, 0.0), Separable);
  // Two variables give 3 vertices, so the set-up counts 3.
  EXPECT_EQ(oneSimplex.GetTotalIterations(), 3);
}

TEST_F(MultiMinTest, AnExceptionStopsTheObjectUntilANewSetUp) {
  QorVector x0(2, -1.2, 1.0);
  QorMinimizationQuasiNewton q(x0, Rosenbrock, RosenbrockGradient);
  QorMinimizationSimplex s(x0, Rosenbrock);
  for (QorMinimumMultidimensional *m : std::vector<QorMinimumMultidimensional *>{&q, &s}) {
    TakeOutput();
    // The threshold is taken relative to the current count, so the sixth evaluation of this run
    // throws, whatever the set-ups already evaluated.
    throwAtCall = static_cast<int>(evaluated.size()) + 6;
    EXPECT_THROW((*m)(0), QorExceptionHandling);
    EXPECT_EQ(TakeOutput(), "\nWarning!!\nQorExceptionHandling");
    // The exception reaches the caller, and the object keeps exit cause -2 as a mark of the
    // interrupted search.
    EXPECT_EQ(m->GetExitCause(), -2);
    size_t before = evaluated.size();
    // Later runs return -1 with a warning, without evaluating, until a new set-up.
    EXPECT_EQ((*m)(0), -1);
    EXPECT_EQ(evaluated.size(), before);
    EXPECT_EQ(m->GetExitCause(), -2);
    const char *name = m == &q ? "QorMinimizationQuasiNewton" : "QorMinimizationSimplex";
    EXPECT_EQ(TakeOutput(),
              "\nWarning!!\n" + classText + "\nObject " + name + " used with qorStop == 1");
    m->QorPrint();
    std::string text = TakeOutput();
    if (m == &q) {
      EXPECT_TRUE(Contains(text,
                           "\n\nCause of exit:\nSearch failed before reaching the solution\n"
                           "\nWarning!!\n\nThe search has been stopped"));
    } else {
      EXPECT_TRUE(Contains(text,
                           "\n\nCause of exit:\nSearch failed before reaching the solution\n"
                           "\nThe Simplex method has been used"));
    }
  }
  throwAtCall = 0;
  // New set-ups with the same start make both objects usable, and they reach convergence cause 2.
  q(x0, Rosenbrock, RosenbrockGradient);
  EXPECT_EQ(q(0), 2);
  s(x0, Rosenbrock);
  EXPECT_EQ(s(0), 2);
}

TEST_F(MultiMinTest, TheStopRequestEndsARunAndStopsTheObject) {
  QorVector x0(2, -1.2, 1.0);
  QorMinimizationQuasiNewton q(x0, Rosenbrock);
  // The quasi-Newton set-up already made call 1, so the stop comes at the 7th evaluation of the
  // run.
  stopAtCall = 8;
  EXPECT_EQ(q(0), 51);
  EXPECT_LT(evaluated.size(), 20u);
  // Clearing the global flag does not revive the object; it still refuses with -1.
  qorStopAll = 0;
  EXPECT_EQ(q(0), -1);
  q.QorPrint();
  EXPECT_TRUE(Contains(Output(),
                       "\n\nCause of exit:\nSearch failed before reaching the solution\n"
                       "\nWarning!!\n\nThe search has been stopped"));

  evaluated.clear();
  QorMinimizationSimplex s(x0, Rosenbrock);
  // The list was cleared before this set-up, whose 3 vertices are calls 1 to 3, so the stop comes
  // at the 5th evaluation of the run. The simplex returns -1 here, not 51.
  stopAtCall = 8;
  EXPECT_EQ(s(0), -1);
  EXPECT_LT(evaluated.size(), 12u);
  qorStopAll = 0;
  EXPECT_EQ(s(0), -1);
  EXPECT_EQ(s.GetExitCause(), -2);
}

TEST_F(MultiMinTest, AStartValueThatIsNotANumberEndsTheRunAsAFailure) {
  QorVector x0(2, -1.0, -1.0);
  QorMinimizationQuasiNewton q(x0, NotANumberBelow);
  EXPECT_EQ(q(0), 0);
  QorMinimizationSimplex s(QorVector(2, -1.0, -1.0), NotANumberBelow);
  EXPECT_EQ(s(0), 0);
  // x1 + x2 = -2 < 0 gives NaN at the start. The 4 evaluations are the quasi-Newton start plus the
  // 3 simplex vertices, (-1, -1), (-0.89, -1) and (-1, -0.89), so neither run evaluated more.
  EXPECT_EQ(evaluated.size(), 4u);
}

TEST_F(MultiMinTest, TracesNameEachOperationAndSubTask) {
  QorMinimizationSimplex s(QorVector(2, 2.0, -3.0), Constant);
  s.SetTrace(1);
  s.SetSubTaskTrace(1);
  s(0);
  // SetTrace names the task operations and SetSubTaskTrace adds the indented sub-task lines,
  // including the simplex rebuild.
  ExpectInOrder(Output(), {"\n*** MinMulTask: operator()", "\n*** MinMulTask: MinimumSolve",
                           "\n*** MinMulTask: SimplexMethod", "\n*** MinMulTask: ControlQorSimplex",
                           "\n    *** MinMulSubTask: REINITIALIZATION",
                           "\n*** MinMulTask: InitializeSimplex"});
  TakeOutput();
  QorMinimizationQuasiNewton q(QorVector(2, -1.2, 1.0), Rosenbrock);
  q.SetSubTaskTrace(1);
  q(0);
  ExpectInOrder(TakeOutput(), {"\n    *** MinMulSubTask: QUASI_NEWTON_INITIALIZE",
                               "\n    *** MinMulSubTask: QUASI_NEWTON",
                               "\n    *** MinMulSubTask: QUASI_NEWTON_UPDATE"});
  // A set-up turns the traces off.
  q(QorVector(2, -1.2, 1.0), Rosenbrock);
  q(0);
  EXPECT_EQ(Output(), "");
}

// Standard test functions with known minima.
double Wood(QorVector &x) {
  // Minimum 0 at (1, 1, 1, 1): every square vanishes and the cross term has a factor (x2 - 1).
  const double a = x[2] - x[1] * x[1], b = x[4] - x[3] * x[3];
  return 100 * a * a + (1 - x[1]) * (1 - x[1]) + 90 * b * b + (1 - x[3]) * (1 - x[3]) +
         10.1 * ((x[2] - 1) * (x[2] - 1) + (x[4] - 1) * (x[4] - 1)) +
         19.8 * (x[2] - 1) * (x[4] - 1);
}
// Minimum 0 at (3, 0.5), where 1.5 - 3*0.5, 2.25 - 3*0.75 and 2.625 - 3*0.875 are all 0.
double Beale(QorVector &x) {
  const double a = 1.5 - x[1] * (1 - x[2]), b = 2.25 - x[1] * (1 - x[2] * x[2]),
               c = 2.625 - x[1] * (1 - x[2] * x[2] * x[2]);
  return a * a + b * b + c * c;
}
double HelicalValley(QorVector &x) {
  // The angle as a fraction of a full turn. At (1, 0, 0), theta = 0 and r = 1, so all three terms
  // are 0.
  const double theta = std::atan2(x[2], x[1]) / (2 * M_PI);
  const double r = std::sqrt(x[1] * x[1] + x[2] * x[2]);
  const double a = 10 * (x[3] - 10 * theta), b = 10 * (r - 1);
  return a * a + b * b + x[3] * x[3];
}
double PowellSingular(QorVector &x) {
  const double a = x[1] + 10 * x[2], b = x[3] - x[4], c = x[2] - 2 * x[3], d = x[1] - x[4];
  // Minimum 0 at the origin, where the quartic terms leave f very flat; the case below allows x to
  // err by 3e-2.
  return a * a + 5 * b * b + c * c * c * c + 10 * d * d * d * d;
}
// x1^4 - 3 x1 x2 + (x2 + 2)^2: the Hessian at the start (0, 0) is indefinite.
double Quartic(QorVector &x) {
  // At (0, 0) the gradient is (0, 4) and the Hessian [[0, -3], [-3, 2]] has determinant -9.
  return x[1] * x[1] * x[1] * x[1] - 3 * x[1] * x[2] + (x[2] + 2) * (x[2] + 2);
}
void QuarticGradient(QorVector &x, QorVector &g) {
  g[1] = 4 * x[1] * x[1] * x[1] - 3 * x[2];
  g[2] = -3 * x[1] + 2 * (x[2] + 2);
}
void QuarticHessian(QorVector &x, QorMatrixSymmetric &H) {
  H(1, 1) = 12 * x[1] * x[1];
  H(2, 1) = -3;
  H(2, 2) = 2;
}

TEST_F(MultiMinTest, KnownMinimaOfStandardTestFunctions) {
  // The quartic's minimum: x2 = 1.5 x1 - 2 and 4 x1^3 - 4.5 x1 + 6 = 0, by bisection.
  double lo = -2, hi = -1;
  // The cubic is -17 at -2 and 6.5 at -1. Each halving keeps a negative value at lo and a positive
  // one at hi; 200 halvings go far past double precision.
  for (int k = 0; k < 200; ++k) {
    double m = 0.5 * (lo + hi);
    (4 * m * m * m - 4.5 * m + 6 < 0 ? lo : hi) = m;
  }
  const double q1 = 0.5 * (lo + hi), q2 = 1.5 * q1 - 2;
  std::vector<double> ones10(10, 1.0), start10;
  // Five copies of (-1.2, 1), the Rosenbrock start, for the ten-variable case.
  for (int i = 0; i < 5; ++i) start10.insert(start10.end(), {-1.2, 1.0});
  struct {
    const char *what;
    QorMultiFunction f;
    std::vector<double> start, minimum;
    double fMin, xTolerance;
  } cases[] = {
      {"Wood", Wood, {-3, -1, -3, -1}, {1, 1, 1, 1}, 0, 1e-5},
      {"Beale", Beale, {1, 1}, {3, 0.5}, 0, 1e-6},
      {"extended Rosenbrock", ExtendedRosenbrock, start10, ones10, 0, 1e-5},
      {"Powell singular", PowellSingular, {3, -1, 0, 1}, {0, 0, 0, 0}, 0, 3e-2},
      {"quartic",
       Quartic,
       {0, 0},
       {q1, q2},
       q1 * q1 * q1 * q1 - 3 * q1 * q2 + (q2 + 2) * (q2 + 2),
       1e-6},
  };
  for (const auto &c : cases) {
    QorVector x0(static_cast<int>(c.start.size()), c.start.data());
    QorMinimizationQuasiNewton q(x0, c.f);
    signed char cause = q(0);
    // Either convergence cause is accepted, as in the simplex tests.
    EXPECT_TRUE(cause == 2 || cause == 4) << c.what << ": " << int(cause);
    for (size_t i = 0; i < c.minimum.size(); ++i)
      EXPECT_NEAR(q.GetQorMinimumX()[i + 1], c.minimum[i], c.xTolerance) << c.what << " " << i;
    EXPECT_NEAR(q.GetQorMinimumF(), c.fMin, 1e-9) << c.what;
  }
  // The indefinite Hessian at the start, from the user's functions.
  QorMinimizationQuasiNewton withHessian(QorVector(2, 0.0, 0.0), Quartic, QuarticGradient,
                                         QuarticHessian);
  EXPECT_EQ(withHessian(0), 2);
  EXPECT_NEAR(withHessian.GetQorMinimumX()[1], q1, 1e-7);
  EXPECT_NEAR(withHessian.GetQorMinimumX()[2], q2, 1e-7);
}

// The gradient of x1^2 + x2^2 with the wrong sign: every step along -g goes uphill.
double Bowl(QorVector &x) {
  Note(x);
  return x[1] * x[1] + x[2] * x[2];
}
void UphillGradient(QorVector &x, QorVector &g) {
  // The negated true gradient, so each descent direction the method builds points uphill.
  g[1] = -2 * x[1];
  g[2] = -2 * x[2];
}

// sqrt|x1 - 1| + sqrt|x2 + 2|: 0 at (1, -2), with no finite gradient there nor on the two
// lines through it.
double TwoCusps(QorVector &x) {
  Note(x);
  return std::sqrt(std::fabs(x[1] - 1)) + std::sqrt(std::fabs(x[2] + 2));
}

// The gradient test of the quasi-Newton method with forward differences at x: the largest
// |g_i| max(|x_i|, 1) / max(|f|, 1).
double ScaledForwardGradient(QorMultiFunction f, const QorVector &point) {
  QorVector x = point;
  // The step is sqrt(epsilon), about 1.49e-8, scaled by max(|x_i|, 1). It is taken toward -x_i's
  // side for negative x_i and toward + otherwise.
  const double f0 = f(x), step = std::sqrt(std::numeric_limits<double>::epsilon());
  double largest = 0;
  for (int i = 1; i <= x.Size(); ++i) {
    const double size = std::max(std::fabs(point[i]), 1.0);
    const double h = std::copysign(step * size, point[i] < 0 ? -1.0 : 1.0);
    x[i] = point[i] + h;
    const double g = (f(x) - f0) / h;
    x[i] = point[i];
    // Dividing by max(|f0|, 1) keeps the test relative for large f and absolute for small f.
    largest = std::max(largest, std::fabs(g * size / std::max(std::fabs(f0), 1.0)));
  }
  return largest;
}

TEST_F(MultiMinTest, SearchesThatFailBeforeAnyUpdateEndOnAProblem) {
  // Five restarts without an update: the gradient test has just failed, so the run ends with
  // cause 0 at the point reached, with no switch to the simplex; the finished object then
  // refuses to go on.
  QorMinimizationQuasiNewton uphill(QorVector(2, 1.0, 1.0), Bowl, UphillGradient);
  QorMinimizationQuasiNewton cusps(QorVector(2, 0.3, 0.7), TwoCusps);
  QorMinimizationQuasiNewton helical(QorVector(3, -1.0, 0.0, 0.0), HelicalValley);
  const struct {
    const char *what;
    QorMinimizationQuasiNewton *q;
    QorMultiFunction f;
  } cases[] = {{"wrong gradient", &uphill, Bowl},
               {"cusps", &cusps, TwoCusps},
               {"helical valley", &helical, HelicalValley}};
  for (const auto &c : cases) {
    TakeOutput();
    EXPECT_EQ((*c.q)(0), 0) << c.what;
    QorVector x = c.q->GetQorMinimumX();
    // Exact equality: the kept value belongs to the kept point.
    EXPECT_EQ(c.f(x), c.q->GetQorMinimumF()) << c.what;
    c.q->QorPrint();
    EXPECT_TRUE(Contains(TakeOutput(),
                         "\n\nCause of exit:\nFound problems\n"
                         "\nThe Quasi Newton method has been used"))
        << c.what;
    const size_t calls = evaluated.size();
    // A run that ended on a problem returns the same cause again, evaluates nothing and keeps its
    // point.
    EXPECT_EQ((*c.q)(0), 0) << c.what;
    EXPECT_EQ(evaluated.size(), calls) << c.what;
    EXPECT_EQ(Values(c.q->GetQorMinimumX()), Values(x)) << c.what;
  }
  // The wrong gradient keeps the start, where the true gradient is (2, 2).
  EXPECT_EQ(Values(uphill.GetQorMinimumX()), (std::vector<double>{1.0, 1.0}));
  // The cusps stop well above their least value, where the differences are far from the test.
  EXPECT_GT(cusps.GetQorMinimumF(), 1.0);
  EXPECT_GT(ScaledForwardGradient(TwoCusps, cusps.GetQorMinimumX()), 1.0);
  // The helical valley stops at its minimum (1, 0, 0), which the forward differences cannot
  // resolve to the test.
  EXPECT_NEAR(helical.GetQorMinimumX()[1], 1, 1e-7);
  EXPECT_LT(helical.GetQorMinimumF(), 1e-12);
  // 1.192e-6 is the threshold these tests attach to the gradient test. The forward-difference
  // value stays above it even at the exact minimum.
  EXPECT_GT(ScaledForwardGradient(HelicalValley, helical.GetQorMinimumX()), 1.192e-6);
}

}  // namespace
