// The stiff ODE solver: a variable-order (1 to 5), variable-step multi-value method of the
// backward-differentiation family in Nordsieck form, with a simplified Newton corrector on a
// numerical (or the user's analytical) Jacobian, step and order control, optional bounds on the
// components, statistics, traces and step prints. QorOdeMultiValue is the engine,
// QorOdeStiffBase the Jacobian bookkeeping, QorOdeStiff the dense solver.
#ifndef ORVANUM_ODE_ODE_STIFF_H
#define ORVANUM_ODE_ODE_STIFF_H

#include <cstdio>
#include <vector>

#include "factorization/factorized_gauss.h"
#include "factorization/factorized_sparse_jacobian.h"
#include "foundation/base_class.h"
#include "foundation/threads.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/block_matrices.h"
#include "matrix/matrix.h"
#include "matrix/matrix_band.h"
#include "matrix/matrix_sparse.h"

// f(y, t) into f (already dimensioned n); called from several threads at once by the parallel
// numerical Jacobian, so it must not write shared data.
typedef void (*QorOdeSystemFunction)(QorVector &y, double t, QorVector &f);
// The analytical Jacobian df/dy at (y, t) into J.
typedef void (*QorOdeJacobianFunction)(QorVector &y, double t, QorMatrix &J);
// Called after each accepted step with the solution at the new mesh point.
typedef void (*QorOdeStepPrintFunction)(QorVector &y, double t);

// The work of one thread of the numerical Jacobian: its own copy of the point and of f.
struct QorOdeJacobianWork {
  QorOdeJacobianWork(int n, QorOdeSystemFunction system) : f1(n), yWork(n), system(system) {}

  double tiny = 1e-15;
  double relativeIncrement = 1.5e-8;
  QorVector f1;
  QorVector yWork;
  QorOdeSystemFunction system;
};

class QorOdeMultiValue : public QorBaseClass {
 public:
  QorOdeMultiValue();
  QorOdeMultiValue(const QorOdeMultiValue &) = delete;
  QorOdeMultiValue &operator=(const QorOdeMultiValue &) = delete;
  ~QorOdeMultiValue();

  // Integrates to tOut, continuing from the last call, and returns y(tOut); after a failure
  // (negative state) the result is n zeros.
  QorVector operator()(double tOut);

  // The solution and its derivative at the last mesh point, and that point.
  QorVector GetYInMeshPoint();
  QorVector GetY1InMeshPoint();
  double GetTInMeshPoint() const { return t; }
  int GetCalculationState() const { return calculationState; }

  // Lower (upper) bounds: the storage of the argument is exchanged with the bounds held, and
  // the constraint kind gains them; call after the set-up. A size other than n is refused.
  void SetMinimumConstraints(QorVector *yMin);
  void SetMaximumConstraints(QorVector *yMax);

  // Tolerances: scalar or per-component absolute and relative ones (kinds 0 to 3). Negative or
  // non-finite values and vectors of a size other than n are refused, the old ones kept.
  void SetTolerances(double tollAbs, double tollRel);
  void SetTolerances(const QorVector &tollAbs, double tollRel);
  void SetTolerances(double tollAbs, const QorVector &tollRel);
  void SetTolerances(const QorVector &tollAbs, const QorVector &tollRel);
  // The first step (0: chosen by the solver), the step limits and the steps allowed per call.
  void SetInitialStep(double h0) { this->h0 = h0; }
  void SetStepLimits(double hMin, double hMax);
  void SetMaxSteps(unsigned maxSteps) { this->maxSteps = maxSteps; }
  // Stop (state 10) instead of computing a Jacobian once maxJacobians were computed (0: never).
  void SetMaxJacobians(int maxJacobians) { this->maxJacobians = maxJacobians; }
  // Stop (state 11) when the sum of |y'| falls below the threshold.
  void SetStopOnSumY1(double threshold);
  // Task trace (0 or 1) and sub-task trace level.
  void SetTrace(int taskTrace, int subTaskTrace);
  // The first step print: mode 1 writes t and the listed components, mode 2 t and every
  // component, to a new file; SetStepPrintFunction calls the function instead (mode 3).
  void SetStepPrint(char mode, const char *fileName, const QorVectorInt &components);
  void SetStepPrintFunction(QorOdeStepPrintFunction function);
  // The second step print: modes 1 to 3 write step statistics between printStart and
  // printEnd (always when they are equal), modes 4 and above dump the Jacobian once.
  void SetStepStatisticsPrint(char mode, const char *fileName, double printStart, double printEnd);
  // The measured seconds of one evaluation of f and of the first linear solution, which bias the
  // step control, the first also deciding whether the Jacobian is shared among threads; pinned
  // for runs that must not depend on the machine.
  QorEvaluationCost &EvaluationCost() { return jacobianCost; }
  QorMeasured &SolveCost() { return solveCost; }

  // Frees the per-run storage and leaves the object out of use (state -11).
  void Deinitialize();

  // The statistics print-out.
  void QorPrint() override;
  void ShowCalculationState();
  int GetComponentWithLargestError();
  QorVector GetEstimatedErrors();

 protected:
  // Set-up of a new problem, as the derived set-up operators call it.
  void Setup(QorVector &y0, double t0, QorOdeSystemFunction f);

  virtual void FindCorrection() = 0;
  virtual void WhatToDoInCaseOfConvergenceFailure() = 0;
  virtual void ConvergenceRate() = 0;

  // Set-up, tolerances, loop and interpolation (ode_multi_value.cpp).
  bool InUse() const { return system != nullptr && numVariables > 0; }
  void Initialize(QorVector &y0, double t0, QorOdeSystemFunction f);
  void InitializeCoefficients();
  void ReleaseRunStorage();
  bool ErrorWeightQorVector(const QorVector &v);
  double ErrorControl(const QorVector &v);
  void RescaleTollerance();
  bool RefuseTolerances(bool valid);
  void SetDirection();
  void ControlDirection();
  void QorOdeSolve();
  bool StartOrContinue();
  void Interpolation();
  void ClipIntoBounds(QorVector *v);
  void Fail(int state);
  void Task(const char *name);
  void CallSystem(QorVector &y, double t, QorVector &result);

  // One step (ode_step.cpp).
  // False when the tolerances give no error weights.
  bool InitialStepSize();
  void DriverStep();
  void RescaleNordsieck();
  void AcceptStep();
  bool AfterErrorTestFailure(double errorNorm);
  void MultiValueStep();
  void Predict();
  void BoundPrediction();
  void Update();
  void NewOrderNewH();
  double SlowSolutionThreshold();
  void ApplyStepChoice(double scl);
  void RefreshDerivative();

  // Step prints (ode_print.cpp).
  void StepPrints();
  void StepStatisticsLine();
  void JacobianDump();
  void CloseStepPrints();

  QorMatrix J;
  QorMatrix G;
  QorMatrixSparse JS;
  QorFactorizedSparseUnspecified sparseFactorization;
  QorMatrixBand JB;
  QorMatricesExistence existence;
  QorMatrixBlocks blocks;
  QorMatrixTridiagonalBlocks Tm;
  QorMatrixDiagonalBlocks A11, A12, A21, A22;
  QorMatrixTridiagonalBlocks T22;
  QorMatrixBand B22;
  QorMatrixTridiagonalBlocks T11;
  QorMatrixBand B11;
  QorMatrixSparse S12, S21;
  QorMatrix D22;

  int factorizationType = 0;
  // 0 before any set-up: a call then returns an empty vector.
  int calculationState = 0;
  int odeTollerance = 0;
  int direction = 0;
  int hChange = 1;
  int orderChange = 1;
  int jacobianState = 0;
  int factorizationCurrent = 0;
  int converged = 1;
  int errorTestPassed = 1;
  int constraintKind = 0;
  FILE *printFile1 = nullptr;
  FILE *printFile2 = nullptr;

  double h0 = 0, h = 0, hMax = 0, hMin = 0, hLast = 0, hInNextStep = 0, hArray = 0;
  double hMaxUsed = 0, hMinUsed = 0, hScale = 0, hGrowthMax = 0;
  double ratioDown = 0, ratioSame = 0, ratioUp = 0, hBeta = 0;
  double t0 = 0, t = 0, tPrevious = 0, tOut = 0, tDerivative = 0;
  double tollAbs = 1e-10, tollRel = 1e-6;
  double accuracyCheck = 0, invSqrtN = 0;
  double safetyDown = 0.05, safetyUp = 0.25;
  double errorFactor[6] = {1, 1, 2, 6, 24, 120};
  double safety[6] = {};
  double timeSystem = 0, timeSolve = 0;
  double printStart = 0, printEnd = 0;
  double sumY1Threshold = 0;

  int numVariables = 0;
  int maxOrder = 5, minOrder = 1, maxOrderUsed = 1, maxIterations = 4;
  int constantSteps = 0, order = 1, orderInNextStep = 1, largestErrorComponent = 0;
  int iteration = 0, convergenceFailuresInStep = 0, errorFailuresInStep = 0;
  int taskTrace = 0, subTaskTrace = 0, maxJacobians = 0, stopOnSumY1 = 0;
  int numThreads = 0;
  std::vector<QorOdeJacobianWork> jacobianWork;
  // The cost of one evaluation of f, from timeSystem and each Jacobian: the columns are shared
  // among the threads only where it pays for a region.
  QorEvaluationCost jacobianCost;
  QorMeasured solveCost;
  // timeSystem and timeSolve, or what is pinned in their stead.
  double SystemSeconds() const { return jacobianCost.ValueOr(timeSystem); }
  double SolveSeconds() const { return solveCost.ValueOr(timeSolve); }

  unsigned numSteps = 0, numSystem = 0, numSystemForJacobian = 0;
  unsigned numNumericalJacobians = 0, numAnalyticalJacobians = 0;
  unsigned numFactorizations = 0, numSolutions = 0, numHIncrements = 0, numHDecrements = 0;
  unsigned numConvergenceFailures = 0, failureCount = 0, numConvergenceSuccesses = 0;
  unsigned numErrorFailures = 0, numErrorSuccesses = 0, numHAndOrderConstant = 0;
  unsigned keepCount = 0, slowCount = 0, forcedCount = 0, maxSteps = 500000;
  char forcedOrderMode = 0;
  char printMode1 = 0, printMode2 = 0;
  char solveTimed = 0;
  QorVectorInt printComponents;

  QorVector y0, y, yMin, yMax, f;
  QorVector tollAbsVector, tollRelVector;
  QorVector errorWeightQorVector;
  // The Nordsieck array z[j] = hArray^j y^(j) / j!, the array of the step in progress, and the
  // method coefficients l[j][q] (rows 0..5, orders 1..5).
  QorVector z[15];
  QorVector zPredicted[15];
  QorVector l[15];
  QorVector e, r, w, vb;
  // The weighted vector whose norm ErrorControl takes.
  QorVector weighted;
  QorOdeSystemFunction system = nullptr;
  QorOdeStepPrintFunction stepPrintFunction = nullptr;
};

class QorOdeStiffBase : public QorOdeMultiValue {
 public:
  QorVector operator()(double tOut) { return QorOdeMultiValue::operator()(tOut); }

 protected:
  QorOdeStiffBase() = default;

  int jacobianKind = 2;
  int lastFactorizationStep = 0;
  int lastJacobianStep = 0;
  int maxStepsBetweenJacobians = 0;
  int rateCount = 0;
};

class QorOdeStiff : public QorOdeStiffBase {
 public:
  QorOdeStiff() = default;

  // Set-up of a new problem: y' = f(y, t), y(t0) = y0; a set-up on an object in use starts
  // afresh.
  void operator()(QorVector &y0, double t0, QorOdeSystemFunction f);
  QorVector operator()(double tOut) { return QorOdeMultiValue::operator()(tOut); }
  // The analytical Jacobian replaces the numerical one; call after the set-up.
  void SetAnalyticalJacobian(QorOdeJacobianFunction jacobian);

 protected:
  void FindCorrection() override;
  void WhatToDoInCaseOfConvergenceFailure() override;
  void ConvergenceRate() override;
  virtual void Jacobian();
  virtual void AnalyticalJacobian();
  virtual void BuildQorMatrixG();
  virtual void SolveLinearSystem();

 private:
  bool RenewJacobian();
  void CorrectorIncrement(QorVector &point);
  void JacobianColumns(QorOdeJacobianWork &work, int first, int last, double hf);

  QorFactorizedGauss gauss;
  QorOdeJacobianFunction jacobianFunction = nullptr;
};

#endif
