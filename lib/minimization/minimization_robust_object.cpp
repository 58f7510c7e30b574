#include "minimization/minimization_robust_object.h"

namespace {

// The search of the function form C with the differences of the object form: the penalty of
// the last violated bound only, a first start step beyond the upper bound taken back from the
// start, vertex values below 1e-20 to stop, traces of its own and a search that the iteration
// limit finishes.
const QorMinimizationRobustForm objectForm = {
    'O',   "QorMinimizationRobustObject", "QorMinimizationRobustObject class\n",
    true,   // collapse procedure
    false,  // without the trace "Collapsed"
    false,  // no wait for a key
    100.0,  // penalty factor
    false,  // of the last violated bound
    false,  // a first start step beyond the upper bound taken back from the start
    1e-20,  // vertex values that stop the search
    false,  // without a warning
    true,   // "SimplexAction" and "Optnov" traces
    true,   // the limit finishes the search
    false,  // the report closes with the user's object instead of a line
};

}  // namespace

QorMinimizationRobustObject::QorMinimizationRobustObject()
    : QorMinimizationRobustEngine(objectForm) {}

void QorMinimizationRobustObject::operator()(const QorVector &x0,
                                             QorMyMinimizationRobustObject *obj) {
  ResetForSetUp();
  if (!StartAccepted(x0, obj != nullptr)) return;
  object = obj;
  SetUpUnbounded(x0);
}

void QorMinimizationRobustObject::QorPrint() {
  PrintReport();
  if (object) object->PrintTitled("\n\nObject printout: ");
}
