// One-dimensional minimization on a bracket [tLeft, tRight] by parabolic interpolation through
// the three best points, with golden-section steps when a parabola is not trustworthy.
//
// QorMinimizationMono minimizes a function y(t), or a function of a vector along one
// coordinate or along a line; QorMinimizationMonoObject minimizes the value of a problem
// object, gives points where the object is undefined (it sets `qorUnfeasible` to 1) a penalty
// value, and can end a run after a number of successful parabolic steps. Both run one search
// engine. Objects are used in two calls: a set-up (a constructor or the call operator with the
// same arguments) and runs with a limit of evaluations; a run continues from the bracket and
// the three best points of the last. Instead of a bracket, a search may start from one point
// and a step, and look downhill for a bracket first.
#ifndef ORVANUM_MINIMIZATION_MINIMIZATION_MONO_H
#define ORVANUM_MINIMIZATION_MINIMIZATION_MONO_H

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "minimization/problem_functions.h"

// The search both minimizers run; what differs is how a value is obtained.
class QorMinimizationMonoEngine : public QorBaseClass {
 public:
  // Runs at most maxIterations evaluations and returns the exit cause: -11 a value is asked for
  // at GetTAsk() (the bracketing start, below), -1 stopped at the first interior point, 0
  // stopped later or a value that is not a number, 1 the limit (a further run continues), 2
  // the bracket is small enough, 3 fSolution <= fToll, 4 the function is constant in the three
  // best points, 5 the limit of parabolic steps. A stopped object refuses with a warning and -1.
  signed char operator()(int maxIterations);

  // The bracketing start. Call it after a set-up, which chooses the function; its bracket is
  // dropped. The search starts from tStart, whose value fStart is given, and tNext: from the
  // better of the two it steps downhill, twice their distance first and doubling each time,
  // until a value rises; the run then goes on with the usual search in the bracket found. The
  // best point lies inside it, and the worse of tStart and tNext stays the second and third best
  // point, so the first step in the bracket is a golden-section one. Only when all three carry
  // one value (a tie between tStart and tNext, bracketed at the first step) do the bracket's
  // ends become the second and third best points: a function constant indeed then ends with 4
  // in the three points of the bracket, and any other search goes on from them. The
  // first run evaluates nothing and returns -11: the caller evaluates the function at
  // GetTAsk() (that is tNext), hands the value in with SetFGiven and runs again. The value handed
  // in counts as one evaluation and starts the search afresh, as a set-up does (a limit of
  // parabolic steps or a guess set before it is cleared); a value that is not a number ends that
  // run with 0 and the same point is asked for again.
  void SetBracketingStart(double tStart, double fStart, double tNext);
  double GetTAsk() const { return tAsk; }
  void SetFGiven(double f) { fGiven = f; }

  double GetTSolution() const { return t1; }
  double GetFSolution() const { return f1; }
  double GetTLeft() const { return tLeft; }
  double GetTRight() const { return tRight; }
  double GetFLeft() const { return fLeft; }
  double GetFRight() const { return fRight; }
  int GetIterationsInCall() const { return iterInCall; }
  int GetTotalIterations() const { return iterTotal; }

 protected:
  QorMinimizationMonoEngine(const char *classText, const char *className)
      : classText(classText), className(className) {}
  QorMinimizationMonoEngine(const QorMinimizationMonoEngine &) = default;
  QorMinimizationMonoEngine &operator=(const QorMinimizationMonoEngine &) = default;
  ~QorMinimizationMonoEngine() = default;

  // The value of the problem at t; the engine counts the evaluation.
  virtual double Value(double t) = 0;

  // The bracket and its values, then a fresh search without bracketing start; ready says
  // whether runs may follow.
  void SetUpSearch(double left, double right, double valueLeft, double valueRight, int evaluations);
  void StopIfRequested();
  void PrintCounts() const;
  void PrintExitCause() const;

  const char *classText;
  const char *className;
  bool ready = false;
  int bracketOn = 0;  // 1: the run starts by looking for a bracket
  signed char exitCause = -1;
  char parabolicAccepted = 0;
  int poorSteps = 0;  // steps in a row that did not shrink the bracket enough
  char qorStop = 0;
  char guessOn = 0;
  double curvature = 0, t21 = 0, f21 = 0, t31 = 0, f31 = 0, t32 = 0;
  double tGuess = 0;
  double tLeft = 0, fLeft = 0, tRight = 0, fRight = 0;
  double t1 = 0, f1 = 0;  // the best point: tSolution, fSolution
  double t2 = 0, f2 = 0, t3 = 0, f3 = 0;
  double tNew = 0, fNew = 0;
  double tAsk = 0, fGiven = 0;  // the point handed out and its value handed in
  double EPS = 1e-8;
  double tTolAbs = 1e-30;
  double fToll = -1.7976931348623153e308;
  double bracketStep = 0;
  double referenceLength = 0;
  int iterInCall = 0;
  int iterTotal = 0;
  int maxIterations = 0;
  // 1: a bracketing start waits for its value; 2: the first interior point, or the first step
  // towards a bracket, is next; 3: iterating
  int searchState = 2;
  int bracketPhase = 1;  // 1: the value at tRight is to be asked for; 2: it is to be handed in
  int maxParabolicSteps = 0;
  int parabolicSteps = 0;
  int golden = 0;
  int lastWasGolden = 0;

 private:
  void InitializeSearch(double left, double right, double valueLeft, double valueRight,
                        int evaluations);
  signed char RunSearch(int maxIter);
  signed char BracketSearch();
  void TakeEndsAsNextBest();
  signed char MinimumSearch();
  signed char StopTest();
  bool BestPointsLevel() const;  // the three best points carry one value, exactly
  bool Evaluate(double t);
  bool FirstInteriorPoint();
  void ChooseStep();
  bool CheckParabolicPoint();
  signed char TakeStep();
  void MoveBracketEnd(bool left, double t, double f);
};

class QorMinimizationMono : public QorMinimizationMonoEngine {
 public:
  // Without a function: a run is refused until a set-up.
  QorMinimizationMono();
  // y is evaluated at both ends (two evaluations counted).
  QorMinimizationMono(double tLeft, double tRight, QorMonoFunction y);
  // The values at the ends are given; nothing is evaluated.
  QorMinimizationMono(double tLeft, double tRight, QorMonoFunction y, double fLeft, double fRight);

  void operator()(double tLeft, double tRight, QorMonoFunction y);
  // f along coordinate `index` of x: the point is x with x[index] = t.
  void operator()(double tLeft, double tRight, int index, const QorVector &x, QorMultiFunction f);
  // f along a line: the point is x0 + t d.
  void operator()(double tLeft, double tRight, const QorVector &x0, const QorVector &d,
                  QorMultiFunction f);
  using QorMinimizationMonoEngine::operator();

  void QorPrint() override;

 protected:
  double Value(double t) override;

 private:
  void SetUpEvaluatingEnds(double left, double right);

  QorMonoFunction y = nullptr;
  QorMultiFunction vectorFunction = nullptr;
  int mode = 0;  // 0 y(t); 1 coordinate `index` of x is t; 2 x = x0 + t d
  int index = 0;
  QorVector x, x0, d;
};

// The problem of QorMinimizationMonoObject: the user derives from it.
class QorMyMinimizationMonoObject : public QorBaseClass {
 public:
  virtual double value(double t) = 0;

 protected:
  ~QorMyMinimizationMonoObject() = default;
};

class QorMinimizationMonoObject : public QorMinimizationMonoEngine {
 public:
  // Without a problem: a run is refused until a set-up.
  QorMinimizationMonoObject();

  // Evaluates both ends. An undefined left end is an error that leaves the object unusable;
  // an undefined right end takes fLeft + 1.5 |fLeft|. The object is borrowed: it must outlive
  // the runs.
  void operator()(double tLeft, double tRight, QorMyMinimizationMonoObject *object);
  using QorMinimizationMonoEngine::operator();

  // A run ends (cause 5) at the m-th successful parabolic step, 0: no limit. Call it after the
  // set-up, which clears it.
  void SetMaxParabolicSteps(int m) { maxParabolicSteps = m; }
  // The first interior point is tGuess when it lies strictly inside the bracket. Call it after
  // the set-up, which clears it.
  void SetGuess(double t) {
    guessOn = 1;
    tGuess = t;
  }

  void QorPrint() override;

 protected:
  // An undefined point gets f1 + 1.5 |f1|: worse than the best point unless that is 0.
  double Value(double t) override;

 private:
  QorMyMinimizationMonoObject *object = nullptr;
};

#endif
