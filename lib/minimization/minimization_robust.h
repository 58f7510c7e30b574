// QorMinimizationRobust: the robust simplex search for a minimum of a function f(x) of n
// variables in a box, with infeasible points. It can also act as a two-variable search over
// two coordinates of a base point or over the plane of two directions through it.
#ifndef ORVANUM_MINIMIZATION_MINIMIZATION_ROBUST_H
#define ORVANUM_MINIMIZATION_MINIMIZATION_ROBUST_H

#include "foundation/vector.h"
#include "minimization/minimization_robust_engine.h"
#include "minimization/problem_functions.h"

class QorMinimizationRobust : public QorMinimizationRobustEngine {
 public:
  // Empty: it must be set up by a set-up call operator before it runs.
  QorMinimizationRobust();
  // Refused: reports the error and builds an empty object.
  QorMinimizationRobust(const QorMinimizationRobust &source);
  QorMinimizationRobust &operator=(const QorMinimizationRobust &) = delete;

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
  using QorMinimizationRobustEngine::operator();

  void QorPrint() override;
  // Writes the start and then every improvement of the best value to fileName.
  void Save(const char *fileName);

  int GetFeasibleIterations() const { return iterFeasible; }
  int GetIterations() const { return iterTotal; }
  void SetTollAbsF(double tollAbsF);

  // 'A' ends at a collapsed polytope and waits for a key when a run meets a finished search;
  // 'B' and 'C' run the collapse procedure, 'B' with its trace; '6' is the older library's
  // form. Built from the program profile; other letters leave the form as it was.
  void SetForm(char letter);
  char GetForm() const { return form->letter; }

 private:
  bool BoundsAccept(QorVector *lower, QorVector *upper, const QorVector &x);
  bool TakeBounds(QorVector *lower, QorVector *upper, int size);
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
};

#endif
