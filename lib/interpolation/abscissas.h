// The check that every interpolant of this floor makes of its abscissas.
#ifndef ORVANUM_INTERPOLATION_ABSCISSAS_H
#define ORVANUM_INTERPOLATION_ABSCISSAS_H

#include "foundation/vector.h"

// Whether x is strictly increasing. Every position i out of order (a NaN counts as one) is
// reported, after the class text, as "Abscissas Data must be sorted i".
inline bool AbscissasSorted(const QorVector &x, const char *classText) {
  bool sorted = true;
  for (int i = 2; i <= x.Size(); i++) {
    if (x[i - 1] < x[i]) continue;
    QorFatalError("%sAbscissas Data must be sorted %d", classText, i);
    sorted = false;
  }
  return sorted;
}

#endif
