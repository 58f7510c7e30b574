// The engine of the robust simplex searches: a polytope of n+1 vertices that needs no
// derivatives, keeps to a box of bounds by penalizing points outside it, and gives points
// where the objective marks itself undefined (`qorUnfeasible` = 1) the value 1e30. The
// objective is a plain function (QorMinimizationRobust) or a problem object
// (QorMinimizationRobustObject); the few ways in which the programs' forms of the search
// differ are the settings of a QorMinimizationRobustForm.
#ifndef ORVANUM_MINIMIZATION_MINIMIZATION_ROBUST_ENGINE_H
#define ORVANUM_MINIMIZATION_MINIMIZATION_ROBUST_ENGINE_H

#include <cstdio>
#include <memory>

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "minimization/problem_functions.h"

class QorMyMinimizationRobustObject;

// What distinguishes one form of the search from another.
struct QorMinimizationRobustForm {
  char letter;
  const char *className;  // in the texts of warnings and errors
  const char *classText;  // the class name and " class\n"
  // A collapsed polytope starts the collapse procedure (else it ends the search), which writes
  // the trace "Collapsed" when collapseTrace is set.
  bool collapseProcedure;
  bool collapseTrace;
  // A run that meets a finished search writes a line and waits for a key.
  bool waitWhenFinished;
  // A point outside the box is worth fSolution plus penaltyFactor times the relative violation
  // of its bounds: summed over all of them, or of the last one violated only.
  double penaltyFactor;
  bool penaltySums;
  // A first start step beyond the upper bound is cut to the bound (shortening the step), or
  // else taken one step back from the start.
  bool startCutsAtBound;
  // Positive vertex values all below vertexTest end the search, with the warning
  // "Robust %d %d %e" when vertexTestWarns is set.
  double vertexTest;
  bool vertexTestWarns;
  // The step traces itself as "SimplexAction" and the value test and halving as "Optnov".
  bool optnovTraces;
  // Reaching the iteration limit finishes the search instead of pausing it.
  bool limitEndsSearch;
  // The report of the function form closes with the line naming the class.
  bool reportClosingLine;
};

class QorMinimizationRobustEngine : public QorBaseClass {
 public:
  QorMinimizationRobustEngine &operator=(const QorMinimizationRobustEngine &) = delete;

  // Runs at most maxIterations feasible evaluations (<= 0: 100000000) and returns the exit
  // cause.
  signed char operator()(int maxIterations);

  double GetSolution(QorVector *x);
  // 1 writes a trace line for each operation; every set-up switches it off.
  void SetTrace(int on) { traceOn = on; }

 protected:
  explicit QorMinimizationRobustEngine(const QorMinimizationRobustForm &robustForm);
  QorMinimizationRobustEngine(const QorMinimizationRobustEngine &) = delete;
  ~QorMinimizationRobustEngine();

  void Trace(const char *operation);
  // False, with the error report, when there is no objective.
  bool ObjectiveGiven(bool given);
  void ReportDimension(const char *operation);
  void ResetForSetUp();
  void ReleasePolytope();
  void Abandon();
  bool StartAccepted(const QorVector &x, bool objectGiven);
  bool EvaluateStart();
  void SetUnboundedBox(int n);
  void Initialize(const QorVector &x);
  void FinishSetUp();
  // The set-up without bounds that evaluates the start: box, mode and n first, then the value
  // at x, then the polytope.
  void SetUpUnbounded(const QorVector &x);

  double BoundedValue(QorVector &x);

  // Items 1 to 8 of the report: the start, the counts, the best point and the exit cause.
  void PrintReport();
  void WriteProgress();

  const QorMinimizationRobustForm *form;

  // The members in the order of the object's description.
  int minimumState = 1;    // 1: build the polytope, 2: polytope steps, 0: finished
  int evaluationMode = 2;  // 0: two coordinates, 1: two directions, 2: the point itself
  FILE *progressFile = nullptr;
  char progressOn = 0;
  int numVariables = 0;
  int numVertices = 0;
  int iterInCall = 0;    // feasible evaluations of the current run
  int iterTotal = 0;     // all evaluations
  int iterFeasible = 0;  // feasible evaluations
  int maxIterations = 0;
  int collapsePhase = 0;
  int traceOn = 0;
  signed char exitCause = -1;
  signed char collapseCount = 0;
  char qorStop = 0;
  QorVector x0;
  QorVector xi;
  QorVector xTrial;
  QorVector xMin;
  QorVector xCollapse;
  QorVector h;
  std::unique_ptr<QorVector[]> vertex;  // vertices 1..n+1; 0 holds the start point
  QorVector fVertex;
  QorVector xCentroid;
  QorVector xReflection;
  QorVector xExpansion;
  QorVector xOpposite;
  QorVector xWorst;
  QorVector dx;
  QorVector xStep;
  QorVector fSorted;
  QorVector xL;
  QorVector xU;
  QorVector xBase;
  QorVector xWork;
  QorVector dir1;
  QorVector dir2;
  int i1 = 0;
  int i2 = 0;
  double f0 = 0.0;
  double fStart = 0.0;
  double fSolution = 1e30;
  double fCollapse = 0.0;
  double fSpread = 0.0;
  double dxNorm = 0.0;
  double centroidNorm = 0.0;
  double tollRelX = 1e-13;
  double tollAbsX = 1e-25;
  double tollRelF = 1e-13;
  double tollAbsF = 1e-25;
  double fPrintBest = 1e30;
  double fReflection = 0.0;
  double fExpansion = 0.0;
  double fSecondWorst = 0.0;
  double fWorst = 0.0;
  double fOpposite = 0.0;
  double fToll = -1e30;
  QorVectorInt iSorted;  // vertex numbers by ascending value: 1 best, n second worst, n+1 worst
  // The objective: one of the two is set; neither means that the object is not set up.
  QorMultiFunction fun = nullptr;
  QorMyMinimizationRobustObject *object = nullptr;  // the user's, not owned

 private:
  void AllocatePolytope(int n);
  bool StorageReady() const;
  double Objective(QorVector &x);
  double BoundedValueInBox(QorVector &x);
  double ValueOfWork(const QorVector &point, int count);
  double Evaluate(QorVector &x);

  signed char MinimumSolve();
  signed char FinishedSearch();
  void Start();
  bool StartStepsAccepted();
  double StartVertexValue(int i);
  void Rank();
  void SortVertexValues();
  void StopBelowTolerance();
  void Action();
  bool StopsOnTests();
  double LargestVertexValue() const;
  void Baricenter();
  void Reflect();
  void Expand();
  void Contract();
  void Collapse(double tol);
  bool BestMovedAndImproved(double tol);
  void Halve();
  void Perturb();
  void RestartPolytope();
  bool HasBoxOnVariables() const;
  bool InsideInCoordinate(const QorVector &v, int i) const;
  void ClampToBox(QorVector *p, int i);
  void KeepSegmentPointInside(QorVector *p, const QorVector &a, const QorVector &b);
  void KeepCentroidInside();
};

#endif
