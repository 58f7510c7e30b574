// The objectives of multimin_demo: a steep valley, the curved valley with its derivatives, a
// logarithmic function undefined in places, a batch reactor integrated as a stiff ODE, the cost
// of a reactor built from three quadratures, a Wood-type function and the comparison problems.
#ifndef MULTIMIN_DEMO_PROBLEMS_H
#define MULTIMIN_DEMO_PROBLEMS_H

#include "orvanum.h"

double SteepValley(QorVector &x);
double Rosenbrock(QorVector &x);
void RosenbrockGradient(QorVector &x, QorVector &g);
void RosenbrockHessian(QorVector &x, QorMatrixSymmetric &H);
double Logarithmic(QorVector &x);
// -y2 at the final time x1 of the reaction at the temperature x2.
double BatchReactor(QorVector &x);
// Six variables; 1e30 where an upper limit of a quadrature fails the rate test.
double ReactorCost(QorVector &x);
double WoodType(QorVector &x);

// The comparison problems, k = 1..12.
struct ComparisonProblem {
  QorVector start;
  QorMultiFunction f;
};
ComparisonProblem GetComparisonProblem(int k);

#endif
