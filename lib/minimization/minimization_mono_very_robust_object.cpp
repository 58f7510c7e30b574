// The very robust one-dimensional search on a problem object: the engine of the function form,
// set up on the object's value, with the object form's texts.
#include "foundation/messages.h"
#include "minimization/minimization_mono_very_robust.h"

// The object form

QorMinimizationMonoVeryRobustObject::QorMinimizationMonoVeryRobustObject() {
  // Every other constructor delegates here first, so the engine has the object form's texts before
  // any set-up can report an error.
  engine.UseTexts(&QorMinimizationMonoVeryRobust::objectTexts);
}

QorMinimizationMonoVeryRobustObject::QorMinimizationMonoVeryRobustObject(
    const QorMinimizationMonoVeryRobustObject &)
    : QorMinimizationMonoVeryRobustObject() {
  // Copying is refused with a fatal error, after the delegated default constructor has already
  // built an object that has texts but no problem.
  QorFatalError("%sCopy-initializer %s", engine.texts->classText,
                errorMessages[QOR_FUNCTION_NOT_IMPLEMENTED]);
}

QorMinimizationMonoVeryRobustObject::QorMinimizationMonoVeryRobustObject(
    double t0, double y0, QorMyMinimizationMonoVeryRobustObject *object, double tMin, double tMax)
    : QorMinimizationMonoVeryRobustObject() {
  (*this)(t0, y0, object, tMin, tMax);
}

QorMinimizationMonoVeryRobustObject::QorMinimizationMonoVeryRobustObject(
    double t0, QorMyMinimizationMonoVeryRobustObject *object, double tMin, double tMax)
    : QorMinimizationMonoVeryRobustObject() {
  (*this)(t0, object, tMin, tMax);
}

QorMinimizationMonoVeryRobustObject::QorMinimizationMonoVeryRobustObject(
    QorMyMinimizationMonoVeryRobustObject *object, double tMin, double tMax)
    : QorMinimizationMonoVeryRobustObject() {
  (*this)(object, tMin, tMax);
}

void QorMinimizationMonoVeryRobustObject::operator()(double t0, double y0,
                                                     QorMyMinimizationMonoVeryRobustObject *object,
                                                     double tMin, double tMax) {
  // The caller's value at t0 is passed by address; the overload below passes null in its place.
  engine.SetUpObject(t0, &y0, object, tMin, tMax);
}

void QorMinimizationMonoVeryRobustObject::operator()(double t0,
                                                     QorMyMinimizationMonoVeryRobustObject *object,
                                                     double tMin, double tMax) {
  engine.SetUpObject(t0, nullptr, object, tMin, tMax);
}

// The start defaults to the middle of the interval: tMin = 0 and tMax = 4 give t0 = 2.
void QorMinimizationMonoVeryRobustObject::operator()(QorMyMinimizationMonoVeryRobustObject *object,
                                                     double tMin, double tMax) {
  (*this)((tMin + tMax) / 2, object, tMin, tMax);
}

char QorMinimizationMonoVeryRobustObject::operator()() {
  // A set-up that found no feasible point makes a run return 1 at once, without calling the
  // engine.
  if (engine.noFeasiblePoint == 1) return 1;
  engine.Trace("operator()(int ni)");
  // The run gets engine.maxFeasibleIterations as its count.
  return engine(engine.maxFeasibleIterations);
}

void QorMinimizationMonoVeryRobustObject::QorPlot(const char *title, const char *xLabel,
                                                  const char *yLabel) {
  engine.QorPlot(title, xLabel, yLabel);
}

void QorMinimizationMonoVeryRobustObject::QorPrint() { engine.QorPrint(); }
