// The robust simplex search on an objective given as an object: the user derives a class from
// QorMyMinimizationRobustObject, and QorMinimizationRobustObject calls its value operation.
#ifndef ORVANUM_MINIMIZATION_MINIMIZATION_ROBUST_OBJECT_H
#define ORVANUM_MINIMIZATION_MINIMIZATION_ROBUST_OBJECT_H

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "minimization/minimization_robust_engine.h"

// A problem: its value at x, where it may set `qorUnfeasible` to 1 to mark x infeasible.
class QorMyMinimizationRobustObject : public QorBaseClass {
 public:
  virtual double operator()(QorVector &x) = 0;

 protected:
  ~QorMyMinimizationRobustObject() = default;
};

// The search without bounds (every variable in [-1e30, 1e30]), its collapsed polytope handled
// by the collapse procedure. Reaching the iteration limit finishes the search: a later run
// returns 1 at once, and a new search needs a new set-up.
class QorMinimizationRobustObject : public QorMinimizationRobustEngine {
 public:
  // Empty: it must be set up before it runs.
  QorMinimizationRobustObject();
  QorMinimizationRobustObject(const QorMinimizationRobustObject &) = delete;
  QorMinimizationRobustObject &operator=(const QorMinimizationRobustObject &) = delete;

  // The set-up: the value of obj at x0 (which must be feasible) starts the search. The object
  // is used, neither copied nor destroyed.
  void operator()(const QorVector &x0, QorMyMinimizationRobustObject *obj);
  using QorMinimizationRobustEngine::operator();

  // The report, closed by the print-out of the user's object.
  void QorPrint() override;
};

#endif
