/*
 * Tests a solver for nonlinear systems with fewer equations than variables. The solver is set up
 * with a start vector, a list of the 1-based variables to solve for, and the residual function;
 * each later call with x solves in place and returns a signed state. The checks cover four points:
 * only the listed variables move and the residuals reach 1e-10; the remaining indices come back
 * ascending as the independent list; invalid lists are refused with -3 and x left alone; and a
 * solve with no root still writes its best point. A last test checks the power-of-two tables and
 * the print of QorFactorizedGaussAttic.
 */
#include <cmath>
#include <string>

#include "support/qor_test.h"

namespace {

// Two equations in three variables: x1 x2 x3 = 1 and exp(-x1) + exp(-x2) = 1.001.
int evaluations = 0;
void TwoInThree(QorVector &x, QorVector &f) {
#pragma omp atomic
  // The atomic increment keeps the count exact if the solver calls the function from several
  // OpenMP threads at once.
  ++evaluations;
  f[1] = x[1] * x[2] * x[3] - 1;
  f[2] = std::exp(-x[1]) + std::exp(-x[2]) - 1.001;
}

// No root in the solved variables: x1^2 + x3 = 0 with x3 = 1 fixed.
void NoRootInTwo(QorVector &x, QorVector &f) {
  f[1] = x[1] * x[1] + x[3];
  f[2] = x[2] - 1;
}

class UnderdimensionedTest : public QorTest {
 protected:
  void SetUp() override {
    QorTest::SetUp();
    // The fixture saves qorParallel and restores it in TearDown, so a test that changes it does
    // not leak the setting into later tests.
    savedParallel = qorParallel;
  }
  void TearDown() override {
    qorParallel = savedParallel;
    QorTest::TearDown();
  }
  int savedParallel = 0;
};

TEST_F(UnderdimensionedTest, SolvesForTheListedVariablesOnly) {
  QorVector x0(3, 1., 1e-5, 1000.);
  // The first argument is the count and the rest are the indices, so variables 1 and 2 are solved
  // while x3 stays fixed.
  QorVectorInt variables(2, 1, 2);
  QorNonLinearUnderdimensionedSystem system;
  system(x0, variables, TwoInThree);
  // With x3 fixed, the first equation asks x1 x2 = 1 / x3, for example 0.01 when x3 = 100.
  for (double x3 : {100., 1000., 10000.}) {
    SCOPED_TRACE(x3);
    x0[3] = x3;
    QorVector start = x0;
    signed char state = system(x0);
    EXPECT_GE(state, 2);
    EXPECT_EQ(x0[3], x3);
    QorVector f(2);
    TwoInThree(x0, f);
    EXPECT_LE(std::fabs(f[1]), 1e-10);
    EXPECT_LE(std::fabs(f[2]), 1e-10);
    EXPECT_FALSE(x0 == start);
  }
  TakeOutput();
  system.PrintTitled("Results");
  std::string text = Output();
  EXPECT_EQ(text.find("\nResults\nQorNonLinearSystemObjectForUnderdimensioned\nObject Print for "
                      "Underdimensioned Problem"),
            0u);
  EXPECT_NE(text.find("\nResiduals\n"), std::string::npos);
  EXPECT_NE(text.find("\nx Solution\n"), std::string::npos);
}

TEST_F(UnderdimensionedTest, IndependentListIsAscendingAndIndicesAreChecked) {
  QorVector x0(5);
  // The indices are listed as 4, 2 out of order, yet the independent complement of 5 variables
  // still comes out as 1, 3, 5.
  QorVectorInt variables(2, 4, 2);
  QorNonLinearUnderdimensionedSystem system;
  system(x0, variables, TwoInThree);
  const QorVectorInt &independent = system.GetIndependentVariables();
  ASSERT_EQ(independent.Size(), 3);
  EXPECT_EQ(independent[1], 1);
  EXPECT_EQ(independent[2], 3);
  EXPECT_EQ(independent[3], 5);
  EXPECT_EQ(Output(), "");

  // These lists are refused: index 6 lies beyond the five variables, 2 appears twice, and 0 falls
  // below the 1-based range.
  for (QorVectorInt bad : {QorVectorInt(2, 1, 6), QorVectorInt(2, 2, 2), QorVectorInt(2, 0, 1)}) {
    QorNonLinearUnderdimensionedSystem refused;
    refused(x0, bad, TwoInThree);
    EXPECT_NE(TakeOutput().find("QorNonLinearUnderdimensionedSystem class\n"), std::string::npos);
    QorVector x = x0;
    EXPECT_EQ(refused(x), -3);
    EXPECT_TRUE(x == x0);
    TakeOutput();
  }
}

TEST_F(UnderdimensionedTest, FailedSolveStillWritesItsBestPoint) {
  qorParallel = 0;
  QorVector x0(3, 0.5, 3., 1.);
  QorVectorInt variables(2, 1, 2);
  QorNonLinearUnderdimensionedSystem system;
  system(x0, variables, NoRootInTwo);
  signed char state = system(x0);
  TakeOutput();
  // x1^2 + 1 = 0 has no real root, so either a negative state or 7 is accepted.
  EXPECT_TRUE(state < 0 || state == 7) << int(state);
  EXPECT_EQ(x0[3], 1.);
  EXPECT_NEAR(x0[2], 1., 1e-6);  // the solvable equation is met at the best point
}

}  // namespace

namespace {

TEST_F(UnderdimensionedTest, GaussAtticHoldsThePowerTablesAndPrints) {
  QorFactorizedGaussAttic attic;
  EXPECT_EQ(attic.PowerOfTwo(1), 2.);
  EXPECT_EQ(attic.InversePowerOfTwo(1), 0.5);
  EXPECT_EQ(attic.PowerOfTwo(1000), std::ldexp(1., 1000));
  EXPECT_EQ(attic.InversePowerOfTwo(1000), std::ldexp(1., -1000));
  attic.QorPrint();
  EXPECT_EQ(
      Output().find("\nQorFactorizedGaussAttic No. " + std::to_string(attic.GetObjectNumber()) +
                    "\nOriginal Rows No. 0\nRows No. 0\nColumns No. 0\nDense Matrix"),
      0u);
  EXPECT_NE(Output().find("\nRHV used for system balancing"), std::string::npos);
}

}  // namespace
