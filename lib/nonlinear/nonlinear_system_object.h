// QorNonLinearSystemObject: the nonlinear-system engine with the system given as an object
// derived from QorMyNonLinearSystemObject, which the caller owns.
#ifndef ORVANUM_NONLINEAR_NONLINEAR_SYSTEM_OBJECT_H
#define ORVANUM_NONLINEAR_NONLINEAR_SYSTEM_OBJECT_H

#include "nonlinear/nonlinear_system_engine.h"

// The numerical Jacobian calls System from several threads at once: it must not keep
// per-call results in shared members.
class QorMyNonLinearSystemObject : public QorBaseClass {
 public:
  // J(i, j) = df_i/dx_j at x; used only when the solver is told the Jacobian is given.
  virtual void Jacobian(QorVector &x, QorMatrix &J) = 0;
  // The N residuals at x into f.
  virtual void System(QorVector &x, QorVector &f) = 0;
};

class QorNonLinearSystemObject : public QorNonLinearSystemEngine {
 public:
  // The start point is copied; N must be at least 2.
  QorNonLinearSystemObject(QorVector &x0, QorMyNonLinearSystemObject *problem);

  using QorNonLinearSystemEngine::operator();

  // 1: the problem's Jacobian replaces the numerical one; 0: the numerical Jacobian.
  void UseAnalyticalJacobian(int on) { SetJacobianKind(on ? 1 : 0); }

  // x and f of the solution; phiW and phiNew when the pointers are given.
  void GetSolution(QorVector *xSolution, QorVector *fSolution, double *phiWSolution = nullptr,
                   double *phiNewSolution = nullptr);

  void QorPrint() override;

 protected:
  void EvaluateSystem(QorVector &point, QorVector &values) override;
  void EvaluateJacobian(QorVector &point, QorMatrix &J) override;

 private:
  QorMyNonLinearSystemObject *problem;
};

#endif
