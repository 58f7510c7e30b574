// QorNonLinearSystem: a square nonlinear system f(x) = 0 given as a function, solved by the
// engine of nonlinear_system_engine.h. A system of one equation is handed to the root finders
// of one equation: a bracketed search over [tMin, tMax] (x0 -/+ (2|x0| + 1) without bounds)
// and, when that fails, the robust search that tolerates undefined regions.
#ifndef ORVANUM_NONLINEAR_NONLINEAR_SYSTEM_H
#define ORVANUM_NONLINEAR_NONLINEAR_SYSTEM_H

#include "minimization/problem_functions.h"
#include "nonlinear/nonlinear_system_engine.h"

class QorNonLinearSystem : public QorNonLinearSystemEngine {
 public:
  // The start point is copied; f(x0) is evaluated by the first run. N must be at least 1.
  QorNonLinearSystem(QorVector &x0, QorSystemFunction system);

  // N >= 2: the engine's run. N = 1: the root finders, from x0 at every call; 5 a root, -1
  // none found (a best residual above 0.001 included).
  signed char operator()(int maxCalls);

  // A given Jacobian replaces the numerical one; null goes back to the numerical Jacobian.
  void SetJacobian(QorSystemJacobianFunction jacobian);

  void QorPrint() override;

 protected:
  void EvaluateSystem(QorVector &point, QorVector &values) override;
  void EvaluateJacobian(QorVector &point, QorMatrix &J) override;

 private:
  signed char SolveOneEquation();
  static double OneDimensionalValue(double t);
  void PrintOneEquation();

  QorSystemFunction system;
  QorSystemJacobianFunction jacobianFunction = nullptr;
};

#endif
