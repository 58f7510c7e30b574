// The engine of the nonlinear-system solvers: f(x) = 0 with N variables and N equations.
//
// Each iteration takes one step of the current method: a Newton step with a Jacobian by
// forward differences (or a given one), quasi-Newton (Broyden) steps that update it, a
// backtracking search along the Newton correction (first by ratios, then by a cubic model) and
// a walk down the gradient of the weighted residuals followed by coordinate probes. A singular
// or ill-conditioned Jacobian switches the solve to the minimum-norm LQ solution. The call
// operator restarts from the solution while the residuals keep falling tenfold.
//
// The system is evaluated through one virtual operation, which the numerical Jacobian calls
// from several threads at once: the function form and the problem-object form derive from
// this one engine.
#ifndef ORVANUM_NONLINEAR_NONLINEAR_SYSTEM_ENGINE_H
#define ORVANUM_NONLINEAR_NONLINEAR_SYSTEM_ENGINE_H

#include <memory>

#include "factorization/factorized_gauss.h"
#include "factorization/factorized_qr.h"
#include "foundation/base_class.h"
#include "foundation/threads.h"
#include "foundation/vector.h"
#include "matrix/matrix.h"

class QorNonLinearSystemEngine;

// The work record of one thread of the numerical Jacobian.
struct JacobianWorker {
  double hMin = 1e-8;
  double sqrtEps = 0;
  double h = 0;
  double absX = 0, absDx = 0;
  double invH = 0;
  QorVector xh, fh;
  QorNonLinearSystemEngine *system = nullptr;

  // Columns jFirst..jLast of J by forward differences from (x, f).
  void NumericalJacobianColumns(int jFirst, int jLast, const QorVector &x,
                                const QorVector &dxTypical, const QorVector &f, QorMatrix *J);
};

class QorNonLinearSystemEngine : public QorBaseClass {
 public:
  enum Method {
    NEWTON = 0,
    QUASI_NEWTON = 1,
    MONODIMENSIONAL_FIRST = 2,
    MONODIMENSIONAL_SECOND = 3,
    GRADIENT = 4
  };

  QorNonLinearSystemEngine(const QorNonLinearSystemEngine &) = delete;
  QorNonLinearSystemEngine &operator=(const QorNonLinearSystemEngine &) = delete;

  // Runs at most maxCalls system evaluations, then restarts from the solution while the
  // residuals keep falling tenfold; returns the calculation state: 1 the evaluation limit (a
  // further call continues), 2 to 8 a solution (see StateText), negative a failure.
  signed char operator()(int maxCalls);

  // The text the print-out gives a state; null outside -5..8.
  static const char *StateText(int state);

  int GetState() const { return nlsCalculationState; }
  int GetMethod() const { return nlsMethod; }
  int GetCallsThisCall() const { return callsThisCall; }
  int GetCallsTotal() const { return callsTotal; }
  int GetNewtonCount() const { return newtonCount; }
  int GetQuasiNewtonCount() const { return quasiNewtonCount; }
  int GetGradientCount() const { return gradientCount; }
  int GetNumericalJacobianCount() const { return numericalJacobianCount; }
  int GetAnalyticalJacobianCount() const { return analyticalJacobianCount; }
  int GetGaussCount() const { return gaussCount; }
  int GetLQCount() const { return lqCount; }
  int GetReinitializeCount() const { return reinitializeCount; }
  int GetNumThreads() const { return numThreads; }
  bool UsesLQ() const { return useLQ == 1; }
  const QorVector &GetX() const { return x; }
  const QorVector &GetF() const { return f; }
  const QorVector &GetWeights() const { return weights; }
  const QorMatrix &GetJacobian() const { return jacobian; }

  // Settings kept until the next set-up. Bounds: kind 1 lower, 2 upper, 3 both, 0 none.
  void SetBounds(int kind, const QorVector &lower, const QorVector &upper);
  // 0: scalars; 1: absolute per variable; 2: relative per variable; 3: both per variable.
  void SetTolerances(int kind, double absolute, double relative, const QorVector &absoluteVector,
                     const QorVector &relativeVector);
  void SetTrace(int on, int level = 0) {
    traceSwitch = on;
    traceLevel = level;
  }
  void SetWeightsFixed(int on) { weightsFixed = on; }
  void SetExcludedMethod(char method) { excludedMethod = method; }
  void SetRestartRequest(char on) { restartRequest = on; }
  void SetRestartImpossible(char on) { restartImpossible = on; }
  // Nonzero: the next Newton step solves with the Jacobian already held (the last one
  // evaluated or updated) instead of evaluating a new one; the flag is then cleared, and a
  // restart or re-initialization clears it too.
  void SetJacobianSupplied(char on) { jacobianSupplied = on; }
  void SetMaxNewtonCalls(int limit) { maxNewtonCalls = limit; }

  // The forward-difference Jacobian at (x, f) into `jacobian`.
  void NumericalJacobian();
  // The cost of one evaluation of the system, which decides whether a numerical Jacobian is
  // shared among threads; pinned for runs that must not depend on the machine's load.
  QorEvaluationCost &EvaluationCost() { return jacobianCost; }

 protected:
  QorNonLinearSystemEngine(const QorVector &start, const char *classText);
  virtual ~QorNonLinearSystemEngine();
  friend struct JacobianWorker;

  // f = the system at x; called from several threads at once by the numerical Jacobian.
  virtual void EvaluateSystem(QorVector &x, QorVector &f) = 0;
  // The given Jacobian at x into `jacobian` (used while jacobianKind is 1).
  virtual void EvaluateJacobian(QorVector &x, QorMatrix &J) = 0;

  // Sizes, counters and the thread workers for N variables; false after a report.
  bool Initialize(int minimumN);
  // The statistics lines of the print-out, and the solution with the state and its text.
  void PrintStatistics();
  void PrintSolutionAndState();
  void PrintErrorState();
  void Trace(const char *task) const;
  // The largest |f_i|; not a number when any residual is not a number.
  double LargestResidual() const;
  // The system at a point, counted.
  void CountedEvaluation(QorVector &point, QorVector &values);
  void SetJacobianKind(int kind) { jacobianKind = kind; }

  const char *classText;
  int nlsCalculationState = 0;
  int jacobianKind = 0;
  int useLQ = 0;
  int toleranceKind = 0;
  int boundsKind = 0;
  int nlsMethod = NEWTON;
  int weightsFixed = 0;
  char excludedMethod = 0;
  int numVariables = 0;
  int maxCallsThisCall = 10000;
  int callsThisCall = 0, callsTotal = 0;
  int quasiNewtonCount = 0, newtonCount = 0, gradientCount = 0, gradientSinceReinit = 0;
  int callsGradientSearch = 0, callsMonoSearch = 0;
  int analyticalJacobianCount = 0, numericalJacobianCount = 0;
  int gaussCount = 0, lqCount = 0, solutionCount = 0;
  int reinitializeCount = 0;
  int traceSwitch = 0;
  int traceLevel = 0;
  int maxNewtonCalls = 100000;
  int numThreads = 1;
  std::unique_ptr<JacobianWorker[]> workers;
  // The measured cost of one evaluation of the system: a Jacobian's columns are shared among
  // the workers only where it pays for a region.
  QorEvaluationCost jacobianCost;
  char singular = 0;
  char restartRequest = 0;
  char stopped = 0;
  char restartImpossible = 0;
  char jacobianSupplied = 0;
  // Set when the call operator ends a restart sequence with residuals above 0.001 as 7 rather
  // than as a solution: the print-out still owes the line that gives their size, as it would
  // for any other state, and clears this once it has written it.
  char largeResidualsUnreported = 0;
  double phiW = 0, phiNew = 0, phiLQ = 0;
  double phiWxi1 = 0, phiNewxi1 = 0, phiLQxi1 = 0;
  double tolPhiNewAbs = 0, tolPhiNewRel = 0;
  double tolPhiW = 0;
  double tolStart = 0;
  double tolAbs = 1e-20, tolRel = 1.192092895507813e-5;
  double normX = 0;
  double normStep = 0, normGradient = 0;
  double invSqrtN = 0;
  double lambda1 = 0, lambdaNew = 0, lambda2 = 0, phiLambda2 = 0, phiLambda1 = 0;
  QorVector xStart, x0, fStart, f0;
  QorVector x, f;
  QorVector xi1, fi1;
  QorVector xMin, xMax;
  QorVector dxTypical;
  QorVector dx, dxi1;
  QorVector xOld, fOld;
  QorVector g;
  QorVector diagonalL;
  QorVector weights;
  QorVector errorWeights;
  QorVector tolAbsVector, tolRelVector;
  QorVector work, work2;
  QorFactorizedGauss gauss;
  QorFactorizedLQ lq;
  QorMatrix jacobian;

 private:
  // Tolerances, method and flags as after set-up (shared by Initialize and Restart).
  void ResetIteration();
  // dxTypical from x: |x_i| 1.192092895507813e-5, or 1 where x_i is 0.
  void ScaleTypical();
  signed char SolveGuarded(int maxCalls);
  signed char NonLinearSolve(int maxCalls);
  void Restart(const QorVector &point);
  int ResidualState() const;

  // The methods; each returns true when the run ends (the state is then set).
  bool Newton();
  bool QuasiNewton();
  bool MonodimensionalFirst();
  bool MonodimensionalSecond();
  bool Gradient();
  // The walk along g and the coordinate probes of a gradient search; true when the run ends.
  bool GradientWalk(double lambda, int *passes);
  bool CoordinateProbes(int *passes);

  bool ControlPrevision(double factor);
  double ControlNewton();
  // True when the state left 1.
  bool ControlObjectiveFunctions();
  // Accepts xi1 by ControlPrevision and, when accepted, tests convergence: 1 accepted and
  // going on, 0 rejected, -1 the run ends.
  int AcceptTrial(double factor);
  void NewtonPrevision();
  void QuasiNewtonPrevision();
  // dx = -f solved with the factorization in use, then limited to ||x|| + 1.
  void SolveCorrection(bool factorAgain);
  void PhiNewInxi1();
  void PhiWInxi1();
  double WeightedHalfSquare(const QorVector &values, bool independentOnly) const;
  bool ErrorWeightQorVector();
  void Weights();
  void Controlxi();
  void Controlxi1();
  bool Controlxi1Newton();
  void ReInitialize();
  void GetJacobianOfSystem();
  void EvaluateTrial();
  // xi1 = x + lambda direction reflected into the bounds, evaluated and counted in *counter.
  void StepAlong(const QorVector &direction, double lambda, int *counter);
  // x = xi1 when its phiW is lower (a converged correction's last step).
  void TakeTrialIfLower();
  // True, with state -5, when the method is excluded.
  bool Excluded(char method);
  void SwitchToLQ();
};

#endif
