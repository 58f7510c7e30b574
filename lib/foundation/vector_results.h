// How the operations that produce a vector treat their result: aliasing recognised by object
// numbers, the result re-sized before it is filled, a result that is also an input computed
// aside, and values returned as marked temporaries. Internal to the library.
#ifndef ORVANUM_FOUNDATION_VECTOR_RESULTS_H
#define ORVANUM_FOUNDATION_VECTOR_RESULTS_H

#include "foundation/messages.h"
#include "foundation/vector.h"

namespace qor_vector_results {

// Reports the operation's dimension failure, under the vector's class text, when the two sizes
// differ.
inline bool DimensionsDiffer(int a, int b, const char *kind, const char *operation) {
  if (a == b) return false;
  QorReportError("QorVector class\n", QOR_DIMENSION_CHECK_FAILURE, kind, operation);
  return true;
}

// One object, whatever the class: the numbers are equal.
template <class A, class B>
bool SameObject(const A &a, const B &b) {
  return a.GetObjectNumber() == b.GetObjectNumber();
}

// v given n elements (cleared unless noZero); false when v cannot take them (a view, no room).
inline bool ResizedTo(int n, QorVector *v, char noZero = 1) {
  ChangeDimensions(n, v, noZero);
  return v->Size() == n;
}

// compute(y) when y is no input; otherwise compute into a local vector whose storage is then
// exchanged into y, so that the inputs are read whole before y changes.
template <class Compute>
void IntoResult(bool isInput, QorVector *y, Compute compute) {
  if (!isInput) {
    compute(y);
    return;
  }
  QorVector result('*', 0);
  compute(&result);
  ExchangeStorage(&result, y);
}

// What every operation returning a vector does: marker constructor, fill, mark.
template <class Fill>
QorVector Temporary(Fill fill) {
  QorVector result('*', 0);
  fill(&result);
  result.MarkTemporary();
  return result;
}

}  // namespace qor_vector_results

#endif
