// The plain functions through which a user states a problem to the solvers.
#ifndef ORVANUM_MINIMIZATION_PROBLEM_FUNCTIONS_H
#define ORVANUM_MINIMIZATION_PROBLEM_FUNCTIONS_H

class QorMatrix;
class QorVector;

// A function of one variable: one-dimensional minimizers, root finders, quadrature.
using QorMonoFunction = double (*)(double t);
// The objective of the multidimensional minimizers.
using QorMultiFunction = double (*)(QorVector &x);
// A nonlinear system: f(x) into f, and its Jacobian J(i, j) = df_i/dx_j.
using QorSystemFunction = void (*)(QorVector &x, QorVector &f);
using QorSystemJacobianFunction = void (*)(QorVector &x, QorMatrix &J);

#endif
