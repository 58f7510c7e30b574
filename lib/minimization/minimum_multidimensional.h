// Minimization of a function of n >= 2 unbounded variables by two methods on one engine:
//   - the quasi-Newton method: BFGS updates of a Gill-Murray factorization of an approximate
//     Hessian, Newton steps with the true or a difference Hessian, one-dimensional searches
//     along the direction, and a switch to the simplex method when it cannot go on;
//   - the simplex method: reflection, expansion and contraction of a simplex of n+1 vertices,
//     rebuilt around its best vertex when it has converged, as long as a rebuild still pays.
// QorMinimizationQuasiNewton starts with the quasi-Newton method and may switch once to the
// simplex method; QorMinimizationSimplex builds its simplex at set-up and runs only the
// simplex method. Evaluations of f are the iterations: each adds 1 to the counts of the run
// call and of the problem; calls of a user's gradient or Hessian do not.
#ifndef ORVANUM_MINIMIZATION_MINIMUM_MULTIDIMENSIONAL_H
#define ORVANUM_MINIMIZATION_MINIMUM_MULTIDIMENSIONAL_H

#include <vector>

#include "factorization/factorized_gill_murray.h"
#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "matrix/matrix_symmetric.h"
#include "minimization/optnov.h"
#include "minimization/problem_functions.h"

using QorGradientFunction = void (*)(QorVector &x, QorVector &g);
using QorHessianFunction = void (*)(QorVector &x, QorMatrixSymmetric &H);

// What the two classes share: the run call, the simplex method and the print-out.
class QorMinimumMultidimensional : public QorBaseClass {
 public:
  static constexpr const char *classText = "QorMinimumMultidimensional class\n";

  // Runs at most maxIterations evaluations (< 1: the method's default) and returns the exit
  // cause; a further call continues. Causes: -2 stopped (an exception passed, or a call on a
  // stopped object, which returns -1), -1 the stop request of the simplex method, 0 problems
  // (among them quasi-Newton searches that failed five times before any update), 1 the limit,
  // 2 the gradient test (quasi-Newton) or the simplex size test, 3 the value at or below
  // fToll, 4 a small Newton correction or equal values at the vertices, 5 no step, 6 the
  // gradient test met at the start, 51 the stop request of the quasi-Newton method, 54 a
  // negligible Newton step, 57 a reflected value that is not a number, -4 the Newton limit.
  signed char operator()(int maxIterations);

  // The best value found.
  double GetQorMinimumF();
  // The best point found.
  const QorVector &GetQorMinimumX() const { return quasiNewtonMode == 1 ? xMin : xBest; }
  int GetIterationsInCall() const { return iterInCall; }
  int GetTotalIterations() const { return iterTotal; }
  signed char GetExitCause() const { return exitCause; }

  // Trace switches, off after every set-up: 1 writes each operation, >= 1 each sub-task.
  void SetTrace(int on) { traceOn = on; }
  void SetSubTaskTrace(int on) { subTaskTraceOn = on; }

  void QorPrint() override;

 protected:
  enum SimplexTask {
    REFLECTION,
    EXPANSION,
    CONTRACTION,
    REVERSE_CONTRACTION,
    SIMPLEX_CONTRACTION,
    REINITIALIZATION
  };

  explicit QorMinimumMultidimensional(const char *className) : className(className) {}
  QorMinimumMultidimensional(const QorMinimumMultidimensional &) = delete;
  QorMinimumMultidimensional &operator=(const QorMinimumMultidimensional &) = delete;
  ~QorMinimumMultidimensional();

  // The method of the current mode.
  virtual signed char MinimumSolve(int maxIter);
  // Whether the print-out shows the derivative counts.
  virtual bool PrintsDerivativeCounts() const = 0;

  void Trace(const char *operation) const;
  void SubTaskTrace(const char *subTask) const;
  // f(x), counted.
  double Evaluate(QorVector &x);
  void ClearCounters();

  // The simplex method.
  signed char SimplexMethod(int maxIter);
  void InitializeSimplex();
  // The n-1 vertex positions of a simplex around xBase, before InitializeSimplex.
  void AllocateSimplex();
  signed char ControlQorSimplex();
  void FindSL();
  void Baricenter();
  void Insert(const QorVector &x, double fx);
  void SimplexContraction();

  const char *className;
  QorMultiFunction f = nullptr;
  int quasiNewtonMode = 1;
  int methodsUsed = 1;
  int numVariables = 0;
  int maxIterations = 0;
  int iterInCall = 0;
  int iterTotal = 0;
  int gradientEvaluations = 0;
  int hessianEvaluations = 0;
  int factorizations = 0;
  int traceOn = 0;
  int subTaskTraceOn = 0;
  signed char exitCause = -1;
  char qorStop = 0;
  QorVector xMin, xStart;
  double fSolution = 0, fStart = 0;
  double fToll = -1.7976931348623153e308;

  int simplexTask = REFLECTION;
  int reinitCount = 0, vertexIndex = 0, storedVertices = 0;
  int contractionIndex = 0, contractedVertices = 0;
  QorVector xBest, xWorst, xSecondWorst;
  std::vector<QorVector> vertex;  // positions 0 to n-2
  std::vector<double> fVertex;
  QorVector xBaricenter, xReflection, xExpansion, xContraction, xBase, xShift;
  double fBest = 0, fWorst = 0, fSecondWorst = 0;
  double fReflection = 0, fExpansion = 0, fContraction = 0, fLastReinit = 0, fBase = 0;
  double xTolAbs = 0, xTolRel = 0;
  double stepRel = 0.1, stepAbs = 0.01;

 private:
  signed char Run(int maxIter);
  // One sub-task of the simplex method; true when the run ends (exitCause set).
  bool SimplexSubTask();
  bool Reflection();
  void Expansion();
  void Contraction(const QorVector &p);
  bool Reinitialization();
  // v joins a simplex being built: the first decides best or worst, the others take position
  // *stored unless they displace the best or the worst there.
  void Classify(bool first, const QorVector &v, double fv, int *stored);
  void PrintExitCause() const;
};

class QorMinimizationSimplex : public QorMinimumMultidimensional {
 public:
  // Without a function: a run is refused until a set-up.
  QorMinimizationSimplex();
  QorMinimizationSimplex(QorVector x0, QorMultiFunction f);
  ~QorMinimizationSimplex() = default;

  // Set-up: evaluates x0 and the n further vertices of the start simplex.
  void operator()(QorVector x0, QorMultiFunction f);
  using QorMinimumMultidimensional::operator();

 protected:
  bool PrintsDerivativeCounts() const override { return false; }
};

class QorMinimizationQuasiNewton : public QorMinimumMultidimensional {
 public:
  // Without a function: a run is refused until a set-up.
  QorMinimizationQuasiNewton();
  QorMinimizationQuasiNewton(QorVector x0, QorMultiFunction f);
  QorMinimizationQuasiNewton(QorVector x0, QorMultiFunction f, QorGradientFunction gradient);
  QorMinimizationQuasiNewton(QorVector x0, QorMultiFunction f, QorGradientFunction gradient,
                             QorHessianFunction hessian);
  ~QorMinimizationQuasiNewton() = default;

  // Set-ups: evaluate x0. Without a gradient function, the gradient and the Hessian come from
  // differences of f; with one, the Hessian from differences of the gradient.
  void operator()(QorVector x0, QorMultiFunction f);
  void operator()(QorVector x0, QorMultiFunction f, QorGradientFunction gradient);
  void operator()(QorVector x0, QorMultiFunction f, QorGradientFunction gradient,
                  QorHessianFunction hessian);
  using QorMinimumMultidimensional::operator();

 protected:
  signed char MinimumSolve(int maxIter) override;
  bool PrintsDerivativeCounts() const override { return true; }

 private:
  enum QuasiNewtonTask {
    QUASI_NEWTON_INITIALIZE,
    QUASI_NEWTON_UPDATE,
    QUASI_NEWTON,
    NEWTON,
    MONODIMENSIONAL_FIRST,
    MONODIMENSIONAL_SECOND
  };

  void SetUp(QorVector &x0, QorMultiFunction f, QorGradientFunction gradient,
             QorHessianFunction hessian);
  bool InitializeQuasiNewton();

  signed char QuasiNewtonMethod(int maxIter);
  // One sub-task; true when the run ends (exitCause set).
  bool QuasiNewtonSubTask();
  bool QuasiNewtonInitialize();
  bool QuasiNewtonUpdate();
  // NEWTON comes next; the run goes on.
  bool NextIsNewton();
  bool QuasiNewtonStep();
  bool Newton();
  void MonodimensionalFirst();
  bool MonodimensionalSecond();
  // The cubic backtracking; true when it found a better point.
  bool CubicBacktracking();
  // After a successful one-dimensional search at lambda.
  void AcceptLineSearch();
  // The direction for the next step from the factorization, scaled by FindAlfa; the next
  // sub-task follows from the scale.
  void NextDirection();
  bool SwitchToSimplex();

  signed char ControlQorMinimum();
  signed char ControlGradient();
  signed char ControlQuasiNewton();
  double FindAlfa();

  void GetGradient();
  void GetHessian();
  void GradientForward();
  void Hessian();
  void GradientAndHessianFirst();
  void GradientAndHessianSecond();
  void StepH(double eta);

  QorOptnov optnov;
  int derivativeKind = 0;
  int gradientRequest = 0;
  int quasiNewtonTask = QUASI_NEWTON_INITIALIZE;
  int updateCount = 0, trialCount = 0, restartCount = 0;
  int maxNewtonCalls = 100000;
  QorVector gradient, direction, xTrial, xTypical;
  QorVector hStep, xWork, fPlus, deltaG, deltaX, xPrevious, gradientPrevious;
  double fTrial = 0, fTypical = 0, slope = 0;
  double GRAD_TOL = 1.192e-6;
  double NEW_TOL = 0;
  double lambda = 0, lambdaNew = 0, lambdaPrevious = 0, fLambdaPrevious = 0, fLambda = 0;
  double alfa = 0, gs = 0, ys = 0;
  QorFactorizedGillMurray factorization;
  QorMatrixSymmetric hessian;
  QorGradientFunction gradientFunction = nullptr;
  QorHessianFunction hessianFunction = nullptr;
};

#endif
