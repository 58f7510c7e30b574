// QorMinimizationMultiVeryRobust: the minimum of f(x) in n variables inside a box of bounds,
// where f may be undefined at some points (it sets `qorUnfeasible` there). Four search threads
// start on the diagonal of the box; each runs a short robust simplex search, a sweep of very
// robust one-dimensional searches over every variable and a longer robust search. The best
// points are ranked, and new starting points are placed along the line through the best and
// the second (or third) best point until the three best agree.
//
// The threads are not threads of execution: they run one after another. During the first
// pass the run writes progress lines to standard output, each followed by a key wait.
#ifndef ORVANUM_MINIMIZATION_MINIMIZATION_MULTI_VERY_ROBUST_H
#define ORVANUM_MINIMIZATION_MINIMIZATION_MULTI_VERY_ROBUST_H

#include <memory>

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"
#include "minimization/minimization_mono_very_robust.h"
#include "minimization/minimization_robust.h"
#include "minimization/problem_functions.h"

class QorMinimizationMultiVeryRobust : public QorBaseClass {
 public:
  QorMinimizationMultiVeryRobust();
  QorMinimizationMultiVeryRobust(const QorMinimizationMultiVeryRobust &) = delete;
  QorMinimizationMultiVeryRobust &operator=(const QorMinimizationMultiVeryRobust &) = delete;
  ~QorMinimizationMultiVeryRobust() = default;

  // Set-up: the start point, the function and the bounds, all copied. The start must lie in
  // the bounds and be feasible. A set-up that reports an error leaves the object without a
  // function, so that a run refuses until the next set-up.
  void operator()(const QorVector &start, QorMultiFunction f, const QorVector &lower,
                  const QorVector &upper);
  // Runs the search and returns 1; 0 when the object is not set up, -2 when an earlier run was
  // stopped by a QorExceptionHandling from the function (which passes on to the caller).
  char operator()();

  // The best point found (the start before a run) and its value.
  double GetSolution(QorVector *x) const;

  void QorPrint() override;

 private:
  enum class ProbeForm { skipping, stopping };

  bool SetUpRefused(const QorVector &start, QorMultiFunction f, const QorVector &lower,
                    const QorVector &upper) const;
  char Run();
  bool CreateThreads();
  bool PrepareRun();
  void PlaceStartingPoints();
  void TakeBetterStartingPoints();
  void FirstPass();
  void SearchThread(int j, bool firstPass);
  void RobustSearch(int j, int iterationsPerVariable);
  void CoordinateSweep(int j, bool firstPass);
  void FirstRanking();
  void KeepThreadsFirst();
  void SortRanking();
  bool Extrapolate();
  void PlaceExtrapolatedPoints();
  void PlaceBetween(int other);
  void PlaceBeyond(int j);
  void Rerank();
  bool BestPointsApart(double valueGap, double pointGap);
  bool RowsDiffer(int k, int l, double gap) const;
  void Finish();

  bool Evaluate(int j);
  bool Repair(int j, ProbeForm form);
  bool ProbeCoordinates(int j, ProbeForm form);
  bool Walk(int j);
  bool InsideBox(int i, double value) const;
  void KeepOnSegmentInside(QorVector *p, const QorVector &a, const QorVector &b) const;

  // The members in the order of the object's description.
  int numVariables = 0;
  int maxIterations = 100;  // limit of the extrapolation loop
  int numThreads = 0;
  double f0 = 0.0;
  double fSolution = 0.0;
  QorVector x0;
  QorVector xSolution;
  QorVector xMin, xMax;
  QorVector xRange;  // the box widths, then the extrapolation direction and a row buffer
  std::unique_ptr<QorMinimizationMonoVeryRobust[]> monoSearch;
  std::unique_ptr<QorMinimizationRobust[]> robustSearch;
  std::unique_ptr<QorVector[]> xThread;  // the current point of each thread
  QorVector y0;                          // y0[j + 1]: the value at the point of thread j
  QorMultiFunction function = nullptr;   // null: not set up
  char qorStop = 0;                      // 1 after a QorExceptionHandling passed through a run

  // Work storage of the run: the point being repaired, the ranked values with their origins
  // (1..T the ranked points, T+1..2T the threads), the ranked points and their copy.
  QorVector xxjj;
  QorVector ys;
  QorVectorInt iSort;
  QorMatrix Xs, Xss;
  double stepFactor = 0.0;
  double fraction = 0.0;
  char valuesApart = 0;  // flag A of the agreement test: the two best differ
  char thirdApart = 0;   // flag B: the second and third best differ
};

#endif
