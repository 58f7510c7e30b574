// QorMinimizationRobust: a simplex (polytope) search for a minimum of f(x) in n variables that
// needs no derivatives, keeps to a box of bounds by penalizing points outside it, and gives
// points where f marks itself undefined (`qorUnfeasible` = 1) the value 1e30. It can also act
// as a two-variable search over two coordinates of a base point or over the plane of two
// directions through it.
#ifndef ORVANUM_MINIMIZATION_MINIMIZATION_ROBUST_H
#define ORVANUM_MINIMIZATION_MINIMIZATION_ROBUST_H

#include <cstdio>
#include <memory>

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "minimization/problem_functions.h"

class QorMinimizationRobust : public QorBaseClass {
 public:
  // Empty: it must be set up by a set-up call operator before it runs.
  QorMinimizationRobust();
  // Refused: reports the error and builds an empty object.
  QorMinimizationRobust(const QorMinimizationRobust &source);
  QorMinimizationRobust &operator=(const QorMinimizationRobust &) = delete;
  ~QorMinimizationRobust();

  // Set-ups. f0, when given, is the value at x0 (f is then not called there). Bounds passed by
  // reference are copied; the copying form without f0 exchanges reversed bound pairs in the
  // caller's vectors. Bounds passed by address are taken over by exchanging storage: the
  // caller's vectors receive what the object held before.
  QorMinimizationRobust(const QorVector &x0, QorMultiFunction f);
  QorMinimizationRobust(const QorVector &x0, double f0, QorMultiFunction f);
  QorMinimizationRobust(const QorVector &x0, QorMultiFunction f, QorVector &xL, QorVector &xU);
  QorMinimizationRobust(const QorVector &x0, QorMultiFunction f, QorVector *xL, QorVector *xU);
  QorMinimizationRobust(const QorVector &x0, double f0, QorMultiFunction f, const QorVector &xL,
                        const QorVector &xU);
  QorMinimizationRobust(const QorVector &x0, double f0, QorMultiFunction f, QorVector *xL,
                        QorVector *xU);
  // Two variables: coordinates i1 and i2 of x, the others fixed.
  QorMinimizationRobust(const QorVector &x, double f0, QorMultiFunction f, int i1, double xL1,
                        double xU1, int i2, double xL2, double xU2);
  // Two variables t1, t2: the point x + t1 dir1 + t2 dir2, with bounds on that point.
  QorMinimizationRobust(const QorVector &x, double f0, QorMultiFunction f, const QorVector &dir1,
                        const QorVector &dir2, QorVector *xL, QorVector *xU);

  void operator()(const QorVector &x0, QorMultiFunction f);
  void operator()(const QorVector &x0, double f0, QorMultiFunction f);
  void operator()(const QorVector &x0, QorMultiFunction f, QorVector &xL, QorVector &xU);
  void operator()(const QorVector &x0, QorMultiFunction f, QorVector *xL, QorVector *xU);
  void operator()(const QorVector &x0, double f0, QorMultiFunction f, const QorVector &xL,
                  const QorVector &xU);
  void operator()(const QorVector &x0, double f0, QorMultiFunction f, QorVector *xL, QorVector *xU);
  void operator()(const QorVector &x, double f0, QorMultiFunction f, int i1, double xL1, double xU1,
                  int i2, double xL2, double xU2);
  void operator()(const QorVector &x, double f0, QorMultiFunction f, const QorVector &dir1,
                  const QorVector &dir2, QorVector *xL, QorVector *xU);

  // A new start point for a set-up object; function, mode, bounds and polytope storage kept.
  void Restart(const QorVector &x0);
  void Restart(const QorVector &x0, double f0);

  // Runs at most maxIterations feasible evaluations (<= 0: 100000000) and returns the exit
  // cause. A run that stopped at the limit continues on the next call.
  signed char operator()(int maxIterations);

  void QorPrint() override;
  // Writes the start and then every improvement of the best value to fileName.
  void Save(const char *fileName);

  double GetSolution(QorVector *x);
  int GetFeasibleIterations() const { return iterFeasible; }
  int GetIterations() const { return iterTotal; }
  void SetTollAbsF(double tollAbsF);

  // 'A' ends at a collapsed polytope and waits for a key when a run meets a finished search;
  // 'B' and 'C' run the collapse procedure, 'B' with its trace. Built from the program
  // profile; other values leave the form as it was.
  void SetForm(char form);
  char GetForm() const { return robustForm; }
  // 1 writes a trace line for each operation; every set-up switches it off.
  void SetTrace(int on) { traceOn = on; }

 private:
  void Trace(const char *operation);
  void ResetForSetUp();
  void ReleasePolytope();
  void Abandon();
  bool StartAccepted(const QorVector &x, QorMultiFunction f);
  bool BoundsAccept(QorVector *lower, QorVector *upper, const QorVector &x);
  bool TakeBounds(QorVector *lower, QorVector *upper, int size);
  bool EvaluateStart();
  void SetUnboundedBox(int n);
  void Initialize(const QorVector &x);
  void AllocatePolytope(int n);
  bool StorageReady() const;
  void FinishSetUp();

  bool BeginWithGivenValue(const QorVector &x, double fStartGiven, QorMultiFunction f);
  void SetUpWithoutBounds(const QorVector &x, QorMultiFunction f);
  void SetUpWithoutBounds(const QorVector &x, double fStartGiven, QorMultiFunction f);
  void SetUpEvaluatingBounds(const QorVector &x, QorMultiFunction f, QorVector *lower,
                             QorVector *upper, bool copy, const char *dimensionText);
  void SetUpWithBounds(const QorVector &x, double fStartGiven, QorMultiFunction f,
                       const QorVector *lowerCopy, const QorVector *upperCopy,
                       QorVector *lowerTaken, QorVector *upperTaken, const char *dimensionText);
  void SetBasePoint(const QorVector &x, double fStartGiven, QorMultiFunction f);
  void SetUpCoordinates(const QorVector &x, double fStartGiven, QorMultiFunction f, int first,
                        double xL1, double xU1, int second, double xL2, double xU2);
  void SetUpDirections(const QorVector &x, double fStartGiven, QorMultiFunction f,
                       const QorVector &direction1, const QorVector &direction2, QorVector *lower,
                       QorVector *upper);
  bool RestartAccepted(const QorVector &x);
  void CommitRestart(const QorVector &x, double value);

  double BoundedValue(QorVector &x);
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
  void WriteProgress();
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
  QorMultiFunction fun = nullptr;  // null: not set up
  char robustForm;
};

#endif
