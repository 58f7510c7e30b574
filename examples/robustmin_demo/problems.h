// The test problems of robustmin_demo: functions of one, two, three, four and ten variables,
// some undefined in places (they set `qorUnfeasible` there), and two small problem objects.
// Only WeightedValley is minimized by main; the others are kept for trying the minimizers.
#ifndef ROBUSTMIN_DEMO_PROBLEMS_H
#define ROBUSTMIN_DEMO_PROBLEMS_H

#include "orvanum.h"

// 4 atan(1), set by main.
extern double pi;

// One variable.
double PoleAtZero(double x);
double InverseMinusSqrtSine(double x);
double QuarticRootParabola(double x);
double AbsPlusSqrtPolynomial(double x);
double SincDistance(double x);
double AbsOverCubic(double x);

// Any number of variables (the demo's sets use them with 2, 4 and 10).
double ShiftedRastrigin(QorVector &x);
double Rastrigin(QorVector &x);
double Michalewicz(QorVector &x);
double Griewank(QorVector &x);
double AbsCosineSqrt(QorVector &x);

// Two variables.
double SineProducts(QorVector &x);
double CrossedSines(QorVector &x);
double SchafferSine(QorVector &x);
double SchafferSquaredSine(QorVector &x);
double SchafferRipple(QorVector &x);
double ExpTrigonometric(QorVector &x);
double Eggholder(QorVector &x);
double CubicValley(QorVector &x);
double SteepRosenbrock(QorVector &x);
double CubicRosenbrock(QorVector &x);
double LogisticValley(QorVector &x);
double QuinticValley(QorVector &x);
double SineValley(QorVector &x);
double ExpBarrier(QorVector &x);
double AbsSqrtSine(QorVector &x);
double AbsSqrtPolynomial(QorVector &x);
double LogEquation(QorVector &x);

// Three variables.
double SqrtCosines(QorVector &x);
double ThreeRosenbrock(QorVector &x);
double SteepThreeRosenbrock(QorVector &x);

// Four variables.
double SqrtSineProduct(QorVector &x);
double Wood(QorVector &x);

// Ten variables.
double RosenbrockChain(QorVector &x);
// The objective of main: 0 at x = (1, ..., 1).
double WeightedValley(QorVector &x);

// A one-variable view of ShiftedRastrigin in two variables: t moves coordinate k of the point.
class MyMinimizationMonoRobustObject final : public QorMyMinimizationMonoVeryRobustObject {
 public:
  MyMinimizationMonoRobustObject(int k, const QorVector &x) : k(k), x(x) {}
  void QorPrint() override;
  double operator()(double t) override;
  // Sets coordinate k to t and copies the point into *point.
  void GetPoint(double t, QorVector *point);

 private:
  int k;
  QorVector x;
};

// t + c / t^2, undefined at t = 0.
class MyMinimizationPoleObject final : public QorMyMinimizationMonoVeryRobustObject {
 public:
  explicit MyMinimizationPoleObject(double c) : c(c) {}
  void QorPrint() override {}
  double operator()(double t) override;

 private:
  double c;
};

#endif
