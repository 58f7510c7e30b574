// Resampling of the vectors through the local cubic: the bodies live beside the interpolants,
// the members are declared with their classes.
#include <algorithm>

#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "foundation/vector_storage.h"
#include "interpolation/cubic.h"

using qor_vector_storage::QorBlock;
using qor_vector_storage::TruncateToInt;

namespace {

constexpr const char *classText = "QorVector class\n";
constexpr QorVectorStorage<QorVector> storage(classText);
constexpr QorVectorStorage<QorVectorInt> storageInt("class QorVectorInt\n");

bool StrictlyIncreasing(const QorVector &x) {
  for (int i = 2; i <= x.Size(); i++)
    if (!(x[i - 1] < x[i])) return false;
  return true;
}

}  // namespace

// QorVector

// The abscissas 1..n get a cubic with the blend factor 0.5; h and the abscissas are
// accumulated as the resampling defines them.
void QorVector::Stretch(int m) {
  int n = dimensions;
  if (m == n) return;
  if (n < 2 || m < 2) {
    storage.ReportDimension(qorKindFunction, "Stretch");
    return;
  }
  QorBlock<double> block;
  QorVector abscissas('*', n);
  if (abscissas.Size() != n || !NewContents(m, &block)) return;
  for (int i = 1; i <= n; i++) abscissas[i] = i;
  QorCubicLocal cubic(abscissas, *this);
  double h = static_cast<double>(n - 1) / (m - 1);
  double t = 1.0 + h;
  for (int j = 2; j < m; j++, t += h) block[j] = cubic(t);
  block[1] = elements[1];
  block[m] = elements[n];
  TakeContents(&block, m);
}

// The cubic needs two points (through two it is the straight line for any factor). Data it
// refuses (abscissas out of order) or cannot evaluate (an inner xNew outside xOld's range)
// are reported by it, and this vector is left as it was.
void QorVector::ResampleAt(const QorVector &xOld, const QorVector &yOld, const QorVector &xNew,
                           double blend) {
  int n = xOld.dimensions, m = xNew.dimensions;
  if (n < 2 || m < 2) {
    storage.ReportDimension(qorKindFunction, "Stretch");
    return;
  }
  if (xNew[1] != xOld[1] || xNew[m] != xOld[n]) {
    QorFatalError("%s xOld and xNew exteme values must be equal\n %sStretch", classText,
                  qorKindFunction);
    return;
  }
  QorBlock<double> block;
  if (!NewContents(m, &block)) return;
  QorCubicLocal cubic(xOld, yOld, blend);
  if (!StrictlyIncreasing(xOld)) return;
  for (int j = 2; j < m; j++) {
    double t = xNew[j];
    if (!(t >= xOld[1] && t <= xOld[n])) {
      cubic(t);
      return;
    }
    block[j] = cubic(t);
  }
  block[1] = yOld[1];
  block[m] = yOld[n];
  TakeContents(&block, m);
}

void QorVector::Stretch(const QorVector &xOld, const QorVector &xNew, double blend) {
  if (xOld.dimensions != dimensions) {
    storage.ReportDimension(qorKindFunction, "Stretch");
    return;
  }
  ResampleAt(xOld, *this, xNew, blend);
}

void Stretch(const QorVector &xOld, const QorVector &yOld, const QorVector &xNew, QorVector *yNew,
             double blend) {
  if (xOld.Size() != yOld.Size()) {
    storage.ReportDimension(qorKindFunction, "Stretch");
    return;
  }
  yNew->ResampleAt(xOld, yOld, xNew, blend);
}

// QorVectorInt

// Resampling needs two points to interpolate between and two to produce. The float abscissa
// may run past n through rounding; it is evaluated at n then.
void QorVectorInt::Stretch(int m) {
  int n = dimensions;
  if (m == n) return;
  if (n < 2 || m < 2) {
    storageInt.ReportDimension(qorKindFunction, "Stretch");
    return;
  }
  QorBlock<int> block;
  if (!NewContents(m, &block)) return;
  QorVector x('*', n), y('*', n);
  for (int i = 1; i <= n; i++) {
    x[i] = i;
    y[i] = elements[i];
  }
  QorCubicLocal cubic(x, y, 0.0);
  block[1] = elements[1];
  float step = static_cast<float>(n - 1) / static_cast<float>(m - 1);
  float t = 1.0f;
  for (int j = 2; j <= m - 1; j++) {
    t = t + step;
    block[j] = TruncateToInt(cubic(std::min(static_cast<double>(t), static_cast<double>(n))));
  }
  block[m] = elements[n];
  TakeContents(&block, m);
}
