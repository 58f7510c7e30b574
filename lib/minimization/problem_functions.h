// The plain functions through which a user states a problem to the solvers.
#ifndef ORVANUM_MINIMIZATION_PROBLEM_FUNCTIONS_H
#define ORVANUM_MINIMIZATION_PROBLEM_FUNCTIONS_H

class QorVector;

// A function of one variable: one-dimensional minimizers, root finders, quadrature.
using QorMonoFunction = double (*)(double t);
// The objective of the multidimensional minimizers.
using QorMultiFunction = double (*)(QorVector &x);

#endif
