#include <cmath>
#include <vector>

#include "support/qor_test.h"

namespace {

// Every point at which the function was evaluated.
std::vector<std::vector<double>> evaluated;

// Separable: sum of c_i (x_i - a_i)^2 with a = (1, -2, 3), c = (1, 3, 0.5).
double Separable(QorVector &x) {
  evaluated.push_back(Values(x));
  const double a[] = {0, 1, -2, 3}, c[] = {0, 1, 3, 0.5};
  double sum = 0;
  for (int i = 1; i <= x.Size(); ++i) sum += c[i] * (x[i] - a[i]) * (x[i] - a[i]);
  return sum;
}

class OptnovTest : public QorTest {
 protected:
  void SetUp() override {
    QorTest::SetUp();
    evaluated.clear();
  }
};

TEST_F(OptnovTest, EachCoordinateReachesItsMinimumSmallestChangeFirst) {
  // Changes 2, 0.5 and 6: coordinate 2 first, then 1, then 3; every minimum lies inside its
  // bracket of 0.3 times the change around the new value.
  QorVector xOld(3, -0.8, -1.6, -2.5), xNew(3, 1.2, -2.1, 3.5), xOut;
  double fOut = 0;
  QorOptnov optnov;
  EXPECT_EQ(optnov(xNew, 0, xOld, 0, Separable, &xOut, &fOut), 0);
  EXPECT_NEAR(xOut[1], 1, 1e-7);
  EXPECT_NEAR(xOut[2], -2, 1e-7);
  EXPECT_NEAR(xOut[3], 3, 1e-7);
  QorVector copy(xOut);
  size_t evaluations = evaluated.size();
  EXPECT_DOUBLE_EQ(fOut, Separable(copy));
  EXPECT_EQ(optnov.GetEvaluations(), static_cast<int>(evaluations));
  // Each search starts at the left end of its bracket: coordinate 2 first, then 1, then 3.
  std::vector<size_t> start(4, evaluations);
  for (int i = 1; i <= 3; ++i) {
    const double left = xNew[i] - 0.3 * std::fabs(xNew[i] - xOld[i]);
    for (size_t k = 0; k < evaluations && start[i] == evaluations; ++k)
      if (evaluated[k][i - 1] == left) start[i] = k;
  }
  EXPECT_EQ(start[2], 0u);
  EXPECT_LT(start[2], start[1]);
  EXPECT_LT(start[1], start[3]);
  EXPECT_LT(start[3], evaluations);
  // The first search evaluates the ends of coordinate 2's bracket.
  const double halfWidth = 0.3 * std::fabs(xNew[2] - xOld[2]);
  EXPECT_EQ(evaluated[0], (std::vector<double>{1.2, xNew[2] - halfWidth, 3.5}));
  EXPECT_EQ(evaluated[1], (std::vector<double>{1.2, xNew[2] + halfWidth, 3.5}));
}

TEST_F(OptnovTest, AnUnchangedCoordinateKeepsItsValueAndOneVariableWorks) {
  QorVector xOld(2, 0.5, 0.0), xNew(2, 0.5, -2.5), xOut;
  double fOut = 0;
  QorOptnov optnov;
  optnov(xNew, 0, xOld, 0, Separable, &xOut, &fOut);
  EXPECT_EQ(xOut[1], 0.5);
  EXPECT_NEAR(xOut[2], -2, 1e-7);
  EXPECT_NEAR(fOut, 0.25, 1e-12);

  QorVector one(1, 0.0), oneNew(1, 1.2);
  fOut = -1;
  optnov(oneNew, 0, one, 0, Separable, &xOut, &fOut);
  EXPECT_EQ(xOut.Size(), 1);
  EXPECT_NEAR(xOut[1], 1, 1e-7);
  EXPECT_NEAR(fOut, 0, 1e-12);
}

TEST_F(OptnovTest, PointsOfDifferentSizesAreRefused) {
  QorVector xOld(2, 0.0, 0.0), xNew(3, 1.0, 1.0, 1.0), xOut(1, 7.0);
  double fOut = 5;
  QorOptnov optnov;
  optnov(xNew, 0, xOld, 0, Separable, &xOut, &fOut);
  EXPECT_EQ(Output(),
            FatalText("QorOptnov class\n\nDimension check failure\n\nOperator: operator()"));
  EXPECT_EQ(Values(xOut), std::vector<double>{7.0});
  EXPECT_EQ(fOut, 5);
  EXPECT_TRUE(evaluated.empty());
}

}  // namespace
