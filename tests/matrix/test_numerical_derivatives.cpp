/*
 * Checks the QorVector numerical derivative methods: the forward-difference gradient, and the
 * central-difference gradient with a full, pattern-restricted or diagonally raised Hessian. Each
 * test function increments the shared evaluations counter, which tests reset before a call to
 * count the function values a method takes. That count includes the f(x) passed in, because it is
 * evaluated as an argument. Results are checked against analytic derivatives of a cubic and
 * against the difference formulas rebuilt exactly. The point x must come back bit for bit
 * unchanged.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "support/qor_test.h"

namespace {

class NumericalDerivativesTest : public QorTest {};

// A plain global, so the free callback functions, which receive only the point, can count their
// calls.
int evaluations = 0;

// f = 1/2 x^T A x + b^T x + x_1^3 / 3 with A = (4 1 0; 1 3 -2; 0 -2 5), b = (1, -1, 2):
// gradient A x + b + (x_1^2, 0, 0), Hessian A + diag(2 x_1, 0, 0).
const double A[3][3] = {{4, 1, 0}, {1, 3, -2}, {0, -2, 5}};
const double b[3] = {1, -1, 2};

// Callback for the derivative methods, which take the point by non-const reference. QorVector
// indices run from 1 and the arrays from 0, hence the shifts.
double Cubic(QorVector &x) {
  ++evaluations;
  double f = x[1] * x[1] * x[1] / 3;
  for (int i = 0; i < 3; ++i) {
    f += b[i] * x[i + 1];
    for (int j = 0; j < 3; ++j) f += 0.5 * x[i + 1] * A[i][j] * x[j + 1];
  }
  return f;
}

// Analytic gradient component i, counted from 1. At point, i = 1 gives 1 + 0.49 + 4(0.7) - 1.3 =
// 2.99.
double Gradient(const QorVector &x, int i) {
  double g = b[i - 1] + (i == 1 ? x[1] * x[1] : 0.0);
  for (int j = 1; j <= 3; ++j) g += A[i - 1][j - 1] * x[j];
  return g;
}

// Analytic Hessian element (i, j); only (1, 1) depends on x, through the cubic term.
double Hessian(const QorVector &x, int i, int j) {
  return A[i - 1][j - 1] + (i == 1 && j == 1 ? 2 * x[1] : 0.0);
}

// Its Hessian is -2 on the diagonal and zero off it, at any point.
double NegativeSquares(QorVector &x) {
  ++evaluations;
  return -x[1] * x[1] - x[2] * x[2];
}

// Its single Hessian element is 0.002.
double Flat(QorVector &x) {
  ++evaluations;
  return 0.001 * x[1] * x[1];
}

// Its Hessian is (0 5; 5 2) at any point.
double Coupled(QorVector &x) {
  ++evaluations;
  return 5 * x[1] * x[2] + x[2] * x[2];
}

// Compares raw bytes, so -0.0 and 0.0 differ; this proves a method restored x exactly.
bool SameBits(const QorVector &a, const QorVector &b) {
  return a.Size() == b.Size() && std::memcmp(a.FirstElementAddress(), b.FirstElementAddress(),
                                             a.Size() * sizeof(double)) == 0;
}

// The first argument is the size; the three values follow.
const QorVector point(3, 0.7, -1.3, 2.1);

// Forward differences err by about h f''/2 with h about 1e-4; central ones by h^2 f'''/6 and
// the rounding of f over h^2 (about 1e-16 / 1e-8).
TEST_F(NumericalDerivativesTest, ForwardGradientWithinItsStepError) {
  QorVector x(point), g;
  evaluations = 0;
  g.NumericalGradient(x, Cubic(x), Cubic);
  // One value for the f(x) argument plus one forward step per component.
  EXPECT_EQ(evaluations, 1 + 3);
  EXPECT_TRUE(SameBits(x, point));
  ASSERT_EQ(g.Size(), 3);
  for (int i = 1; i <= 3; ++i) {
    // The forward step for component i, e.g. 1e-7 (0.7) + 1e-4 = 1.0007e-4 for x_1. The tolerance
    // scales that step by H_ii + 1.
    double h = 1e-7 * std::fabs(point[i]) + 1e-4;
    EXPECT_NEAR(g[i], Gradient(point, i), h * (Hessian(point, i, i) + 1)) << i;
  }
}

double Quartic(QorVector &x) {
  ++evaluations;
  return x[1] * x[1] * x[1] * x[1] + x[1] * x[1] * x[2] * x[2] * x[2];
}

// The formulas written out with each form's step a |x_i| + 1e-4 are an exact oracle: a quartic
// makes the differences depend on the step.
TEST_F(NumericalDerivativesTest, EachFormTakesItsOwnStepAndFormulas) {
  const QorVector x0(2, 1.3, -0.7);
  auto at = [&](double d1, double d2) {
    QorVector y(2, x0[1] + d1, x0[2] + d2);
    return Quartic(y);
  };
  QorVector x(x0), g;
  const double f0 = Quartic(x);
  // The forward step at x_1 = 1.3 is 1.3e-7 + 1e-4 = 1.0013e-4, so the forward form must match its
  // formula exactly.
  const double h1 = 1e-7 * 1.3 + 0.0001;
  g.NumericalGradient(x, f0, Quartic);
  EXPECT_EQ(g[1], (at(h1, 0) - f0) / h1);

  // A pattern holding the single pair (2, 1).
  QorVectorInt rows(1, 2), columns(1, 1);
  for (int form = 0; form < 4; ++form) {
    SCOPED_TRACE(form);
    QorMatrixSymmetric H;
    if (form == 0) g.NumericalGradientAndHessian(x, f0, Quartic, &H);
    if (form == 1) g.NumericalGradientAndHessian(rows, columns, x, f0, Quartic, &H);
    if (form == 2) g.NumericalGradientAndDominantHessian(x, f0, Quartic, &H);
    if (form == 3) g.NumericalGradientAndDominantHessian(rows, columns, x, f0, Quartic, &H);
    // Each form's step coefficient. Form 0 gives h_1 = 7e-6 (1.3) + 1e-4 = 1.091e-4.
    const double a = form == 0 ? 7e-6 : 6.82849938146951e-6;
    const double h[3] = {0, a * 1.3 + 0.0001, a * 0.7 + 0.0001};
    const double fp1 = at(h[1], 0), fm1 = at(-h[1], 0), fp2 = at(0, h[2]);
    // The central difference for the gradient, the second difference for H_11 and the four-point
    // mixed difference for H_21 are each compared without tolerance.
    EXPECT_EQ(g[1], (fp1 - fm1) / (2 * h[1]));
    EXPECT_EQ(H[1][1], (fp1 + fm1 - 2 * f0) / (h[1] * h[1]));
    EXPECT_EQ(H[2][1], (f0 + at(h[1], h[2]) - fp1 - fp2) / (h[1] * h[2]));
    EXPECT_TRUE(SameBits(x, x0));
  }
}

TEST_F(NumericalDerivativesTest, FullFormsGiveGradientAndHessian) {
  QorVector x(point), g;
  QorMatrixSymmetric H(1, 1);
  int number = H.GetObjectNumber();
  evaluations = 0;
  g.NumericalGradientAndHessian(x, Cubic(x), Cubic, &H);
  // f(x), two central steps for each of the 3 components, and one more value for each of the 3
  // pairs below the diagonal.
  EXPECT_EQ(evaluations, 1 + 2 * 3 + 3);
  EXPECT_TRUE(SameBits(x, point));
  ASSERT_EQ(H.Rows(), 3);
  // H starts 1 x 1 and is resized to 3 x 3 in place, keeping its object number.
  EXPECT_EQ(H.GetObjectNumber(), number);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(g[i], Gradient(point, i), 1e-7) << i;
    for (int j = 1; j <= i; ++j) EXPECT_NEAR(H[i][j], Hessian(point, i, j), 2e-4) << i << j;
  }
  // The point itself receives the gradient.
  x.NumericalGradientAndHessian(x, Cubic(x), Cubic, &H);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(x[i], Gradient(point, i), 1e-7) << i;
}

TEST_F(NumericalDerivativesTest, PatternFormsEvaluateOnlyTheirPairs) {
  QorVector x(point), g;
  QorMatrixSymmetric H;
  // (2, 1) in the lower triangle, (2, 3) given upper, (2, 2) the diagonal itself.
  QorVectorInt rows(3, 2, 2, 2), columns(3, 1, 3, 2);
  evaluations = 0;
  g.NumericalGradientAndHessian(rows, columns, x, Cubic(x), Cubic, &H);
  // f(x), the 6 central steps, and one value each for (2, 1) and (2, 3). The diagonal pair costs
  // nothing beyond the central steps.
  EXPECT_EQ(evaluations, 1 + 2 * 3 + 2);
  EXPECT_TRUE(SameBits(x, point));
  ASSERT_EQ(H.Rows(), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(g[i], Gradient(point, i), 1e-7) << i;
    EXPECT_NEAR(H[i][i], Hessian(point, i, i), 2e-4) << i;
  }
  // (2, 3) is stored as (3, 2) in the symmetric H; (3, 1), outside the pattern, stays 0.
  EXPECT_NEAR(H[2][1], 1, 2e-4);
  EXPECT_NEAR(H[3][2], -2, 2e-4);
  EXPECT_EQ(H[3][1], 0.0);

  QorVectorInt none;
  evaluations = 0;
  // An empty pattern takes no pair values, and the earlier H[2][1] is not kept.
  g.NumericalGradientAndHessian(none, none, x, Cubic(x), Cubic, &H);
  EXPECT_EQ(evaluations, 1 + 2 * 3);
  EXPECT_EQ(H[2][1], 0.0);
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(NumericalDerivativesTest, PatternsOutsideTheVariablesAreRefused) {
  QorVector x(point), g(2, 5.0, 6.0);
  QorMatrixSymmetric H(2, 2, 1.0, 2.0, 3.0);
  // Row 4 exceeds the 3 variables and column 0 is below 1; rows and columns of different lengths
  // are a dimension failure.
  struct Case {
    QorVectorInt rows, columns;
    const char *message;
  } cases[] = {
      {QorVectorInt(1, 4), QorVectorInt(1, 1), "\nIndex out of range\n"},
      {QorVectorInt(1, 2), QorVectorInt(1, 0), "\nIndex out of range\n"},
      {QorVectorInt(2, 2, 3), QorVectorInt(1, 1), "\nDimension check failure\n"},
  };
  for (const Case &c : cases) {
    evaluations = 0;
    g.NumericalGradientAndHessian(c.rows, c.columns, x, 0.0, Cubic, &H);
    EXPECT_EQ(TakeOutput(), FatalText(std::string("QorVector class\n") + c.message +
                                      "\nFunction: NumericalGradientAndHessian"));
    g.NumericalGradientAndDominantHessian(c.rows, c.columns, x, 0.0, Cubic, &H);
    EXPECT_EQ(TakeOutput(), FatalText(std::string("QorVector class\n") + c.message +
                                      "\nFunction: NumericalGradientAndDominantHessian"));
    // Refused calls evaluate nothing, leave g at (5, 6) and leave H at its 2 x 2 values.
    EXPECT_EQ(evaluations, 0);
    EXPECT_EQ(Values(g), (std::vector<double>{5, 6}));
    EXPECT_EQ(H.Rows(), 2);
    EXPECT_EQ(H[2][1], 2.0);
  }
}

TEST_F(NumericalDerivativesTest, DominantFormsRaiseTheDiagonal) {
  // At the origin; NegativeSquares has the same Hessian at every point.
  QorVector x(2, 0.0, 0.0), g;
  QorMatrixSymmetric H;
  // Diagonal about -2 with nothing off it: s_i = 0 >= H_ii gives 1.5 s_i + 1 = 1 in each form.
  g.NumericalGradientAndDominantHessian(x, NegativeSquares(x), NegativeSquares, &H);
  EXPECT_EQ(H[1][1], 1.0);
  EXPECT_EQ(H[2][2], 1.0);
  QorVectorInt rows(1, 2), columns(1, 1);
  g.NumericalGradientAndDominantHessian(rows, columns, x, NegativeSquares(x), NegativeSquares, &H);
  EXPECT_EQ(H[1][1], 1.0);
  EXPECT_EQ(H[2][2], 1.0);

  // A small positive diagonal alone is raised to 1 by the full form only (|H_ii| <= 0.01);
  // the pattern form raises only an exact 0.
  QorVector y(1, 0.5);
  g.NumericalGradientAndDominantHessian(y, Flat(y), Flat, &H);
  EXPECT_EQ(H[1][1], 1.0);
  QorVectorInt noPairs;
  g.NumericalGradientAndDominantHessian(noPairs, noPairs, y, Flat(y), Flat, &H);
  // With no pairs, the pattern form keeps the computed 0.002, up to the difference error.
  EXPECT_NEAR(H[1][1], 0.002, 1e-6);

  // Off-diagonal mass s_i >= H_ii: H = (0 5; 5 2) has both diagonal elements raised to
  // 1.5 |H_21| + 1, about 8.5.
  QorVector z(2, 0.3, -0.2), z0(z);
  for (bool pattern : {false, true}) {
    if (pattern)
      g.NumericalGradientAndDominantHessian(rows, columns, z, Coupled(z), Coupled, &H);
    else
      g.NumericalGradientAndDominantHessian(z, Coupled(z), Coupled, &H);
    EXPECT_NEAR(H[2][1], 5.0, 1e-4) << pattern;
    // Compared exactly with the formula applied to the computed H_21, since that value is only
    // near 5.
    EXPECT_EQ(H[1][1], 1.5 * std::fabs(H[2][1]) + 1) << pattern;
    EXPECT_EQ(H[2][2], 1.5 * std::fabs(H[2][1]) + 1) << pattern;
    EXPECT_TRUE(SameBits(z, z0));
  }
}

}  // namespace
