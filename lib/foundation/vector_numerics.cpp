/*
 * Numerical helpers over 1-based QorVectors are provided: Aitken extrapolation of iterate
 * sequences, a mixed absolute and relative error estimate, projection onto the hyperplane d·y = c,
 * a bounded step that keeps fractions in [0, 1] summing to 1, and means and variances with
 * outliers peeled off. Aliasing is detected by comparing object numbers; when the output is also
 * an input, the result is computed into a local vector and the storages are exchanged. The outlier
 * functions feed a file reader or a vector source to QorOutlierPeeling, which runs its given
 * number of passes.
 */
#include "foundation/vector_numerics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/file_input.h"
#include "foundation/messages.h"
#include "foundation/outlier_peeling.h"

namespace {

const char *const vectorClassText = "QorVector class\n";

void ReportDimensionFailure(const char *operation) {
  QorReportError(vectorClassText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
}

bool SameObject(const QorVector &a, const QorVector *b) {
  // Two vectors are the same object when their object numbers match.
  return a.GetObjectNumber() == b->GetObjectNumber();
}

double AitkenComponent(double x0, double x1, double x2) {
  const double d = x2 - x1;
  // A change below 1e-13 of |x2| counts as converged, and x2 is returned as is.
  if (std::fabs(x2) * 1e-13 >= std::fabs(d)) return x2;
  const double den = d - (x1 - x0);
  if (std::fabs(den) < 1e-20) {
    QorShowWarning("Denominator == 0 in AitkenAccelerator function");
    return x2;
  }
  // x2 - d²/den. For x0 = 1, x1 = 0.5, x2 = 0.25: d = -0.25, den = 0.25, result 0, the geometric
  // sequence's limit.
  return x2 - d * d / den;
}

}  // namespace

void AitkenAccelerator(const QorVector &x0, const QorVector &x1, const QorVector &x2,
                       QorVector *xa) {
  const int n = x0.Size();
  if (x1.Size() != n || x2.Size() != n) {
    ReportDimensionFailure("AitkenAccelerator");
    return;
  }
  // Clearing xa first must not wipe an iterate it also is.
  if (SameObject(x0, xa) || SameObject(x1, xa) || SameObject(x2, xa)) {
    QorVector accelerated;
    AitkenAccelerator(x0, x1, x2, &accelerated);
    ExchangeStorage(xa, &accelerated);
    return;
  }
  ChangeDimensions(n, xa);
  if (xa->Size() != n) return;
  for (int i = 1; i <= n; i++) (*xa)[i] = AitkenComponent(x0[i], x1[i], x2[i]);
}

// The leading int is ignored. Three overlapping triples are accelerated, and their results are
// accelerated once more.
void AitkenAccelerator(int, const QorVector &x0, const QorVector &x1, const QorVector &x2,
                       const QorVector &x3, const QorVector &x4, QorVector *xa) {
  QorVector a0, a1, a2;
  AitkenAccelerator(x0, x1, x2, &a0);
  AitkenAccelerator(x1, x2, x3, &a1);
  AitkenAccelerator(x2, x3, x4, &a2);
  AitkenAccelerator(a0, a1, a2, xa);
}

void AitkenAccelerator(int k, const QorVector &x0, const QorVector &x1, const QorVector &x2,
                       const QorVector &x3, const QorVector &x4, const QorVector &x5,
                       const QorVector &x6, QorVector *xa) {
  QorVector a0, a1, a2, a3, a4;
  AitkenAccelerator(x0, x1, x2, &a0);
  AitkenAccelerator(x1, x2, x3, &a1);
  AitkenAccelerator(x2, x3, x4, &a2);
  AitkenAccelerator(x3, x4, x5, &a3);
  AitkenAccelerator(x4, x5, x6, &a4);
  // Five overlapping triples feed the five-iterate form, which ignores k.
  AitkenAccelerator(k, a0, a1, a2, a3, a4, xa);
}

double MixedErrorEstimation(const QorVector &x, const QorVector &y, QorVector *e, double absTol,
                            double relTol) {
  const int n = x.Size();
  if (n == 0) return 0;
  if (y.Size() != n) {
    QorFatalError("%s%sMixedErrorEstimation", errorMessages[QOR_DIMENSION_CHECK_FAILURE],
                  qorKindFunction);
    return 0;
  }
  // The 1e-20 floor keeps the denominator positive when absTol is 0 and x[i] is 0.
  const double a = std::max(absTol, 1e-20);
  // Not cleared: each e[i] is formed from x[i] and y[i] alone, so e may be x or y.
  ChangeDimensions(n, e, 1);
  if (e->Size() != n) return 0;
  for (int i = 1; i <= n; i++) {
    const double difference = std::fabs(x[i] - y[i]);
    // With relTol = 1 and absTol = 0.5, x = 2 and y = 2.5 give 0.5 / 2.5 = 0.2; relTol 0 gives the
    // plain absolute difference.
    if (relTol == 1)
      (*e)[i] = difference / (a + std::fabs(x[i]));
    else if (relTol == 0)
      (*e)[i] = difference;
    else
      (*e)[i] = difference / (a + relTol * std::fabs(x[i]));
  }
  // The estimate returned is the mean of the componentwise errors.
  return e->SumElements() / n;
}

void ProjectOntoHyperplane(const QorVector &x, const QorVector &d, double c, QorVector *y) {
  const int n = x.Size();
  if (n == 0 || d.Size() != n) return;
  const double dd = Dot(d, d);
  if (dd == 0) return;
  // t solves d·(x + t·d) = c. For d = (1, 0), x = (3, 4) and c = 1, t = -2 and y = (1, 4). When d
  // is all zeros, y is not touched.
  const double t = (c - Dot(d, x)) / dd;
  // Element by element from x[i] and d[i], so y may be either.
  ChangeDimensions(n, y, 1);
  if (y->Size() != n) return;
  for (int i = 1; i <= n; i++) (*y)[i] = x[i] + t * d[i];
}

namespace {

// Every component into [0, 1].
void ClampToUnitInterval(QorVector *v) {
  for (int i = 1; i <= v->Size(); i++) (*v)[i] = std::min(std::max((*v)[i], 0.0), 1.0);
}

// Rescales to sum 1 when the sum has drifted; a zero sum (every component clamped to 0) has no
// direction to rescale and is left as it is.
void RescaleToUnitSum(QorVector *v) {
  const double s = v->SumElements();
  // A sum within the tolerance band is left unscaled.
  if ((s < 0.99999999 || s > 1.000000001) && s > 0) Product(1 / s, v);
}

}  // namespace

double FractionsStep(const QorVector &x, QorVector *dx, QorVector *z, double dxTolerance,
                     double epsilon) {
  const int n = x.Size();
  if (dx->Size() != n) {
    ReportDimensionFailure("FractionsStep");
    return 0;
  }
  // e is a margin per component, so components already within e of a bound do not limit t.
  const double e = n > 0 ? epsilon / n : 0;
  double t = 1;
  for (int i = 1; i <= n; i++) {
    const double step = (*dx)[i];
    if (step < -dxTolerance) {
      if (x[i] > e)
        t = std::min(t, -x[i] / step);
      else if (x[i] == 0)
        return 0;
    } else if (step > dxTolerance && x[i] < 1 - e) {
      t = std::min(t, (1 - x[i]) / step);
    }
  }
  // dx is scaled in place, so the caller's direction becomes the step actually taken.
  Product(t, dx);
  Sum(x, *dx, z);
  ClampToUnitInterval(z);
  RescaleToUnitSum(z);
  return t;
}

double SumAsFractionsWithControl(QorVector *x0, QorVector *delta, QorVector *x) {
  const int n = x0->Size();
  if (delta->Size() != n) {
    ReportDimensionFailure("SumAsFractionsWithControl");
    return 0;
  }
  // x0 itself is clamped and then rescaled, so the caller sees the normalized start.
  ClampToUnitInterval(x0);
  if (x0->SumElements() == 0) {
    QorFatalError("x0 = 0. in SumAsFractionsWithControl function");
    return 0;
  }
  RescaleToUnitSum(x0);
  // x is cleared before the step: when it is also x0 or delta, the step goes to a local first.
  if (SameObject(*x0, x) || SameObject(*delta, x)) {
    QorVector result;
    const double t = SumAsFractionsWithControl(x0, delta, &result);
    ExchangeStorage(x, &result);
    return t;
  }
  ChangeDimensions(n, x);
  const double m = delta->MaxAbs();
  if (m == 0) {
    *x = *x0;
    return 1;
  }
  double f = 1 / m;
  // A largest magnitude above 1 rescales delta to magnitude at most 1 and sets f = 1; otherwise f
  // = 1/m.
  if (m > 1) {
    Product(1 / m, delta);
    f = 1;
  }
  const double e = f * delta->SumElements();
  // f times delta's sum is taken off every component, changing delta in place before the step.
  for (int i = 1; i <= n; i++) (*delta)[i] -= e;
  // Zero tolerances mean every nonzero step component can limit t.
  return FractionsStep(*x0, delta, x, 0, 0);
}

namespace {

// The data of the outlier peeling read from a vector text file, once per pass.
class FileData {
 public:
  explicit FileData(const char *fileName)
      : reader_(fileName, vectorClassText, qorKindConstructor, "FILE") {}
  bool IsGood() const { return reader_.IsGood(); }
  int Count() const { return reader_.Count(); }
  template <class Visit>
  bool Sweep(Visit visit) {
    // Each pass restarts the reader, and a failed restart or read ends the sweep with false.
    if (!reader_.Restart()) return false;
    for (int i = 1, n = reader_.Count(); i <= n; i++) {
      double value;
      if (!reader_.Next(&value)) return false;
      // Each value is handed over with its 1-based position in the file.
      visit(value, i);
    }
    return true;
  }

 private:
  QorValueFileReader reader_;
};

// Pass counts handed to the peeling run, one for file data and one for vector data.
constexpr int filePasses = 3;
constexpr int vectorPasses = 5;

}  // namespace

void MeanVarianceWithoutOutliers(const char *fileName, double *mean, double *variance,
                                 QorVectorInt *outlierPositions, QorVector *outlierValues) {
  FileData data(fileName);
  if (!data.IsGood()) return;
  QorOutlierPeeling peeling(outlierPositions, outlierValues, nullptr, nullptr);
  // When the file cannot be read or the run fails, mean and variance are not written.
  if (peeling.Run(data, filePasses) == QorOutlierPeeling::Outcome::failed) return;
  if (data.Count() == 0) {
    ReportDimensionFailure("MeanVarianceWithoutOutliers");
    return;
  }
  *mean = peeling.Mean();
  *variance = peeling.Variance();
}

void MeanVarianceWithoutOutliers(const QorVector &data, QorVector *means, QorVector *variances,
                                 QorVectorInt *outlierPositions, QorVector *outlierValues) {
  QorVectorData source(data);
  QorOutlierPeeling peeling(outlierPositions, outlierValues, means, variances);
  // The exhausted outcome is raised as a fatal error.
  if (peeling.Run(source, vectorPasses) == QorOutlierPeeling::Outcome::exhausted)
    QorFatalError("TODO iter == maxIter");
}

void MeanVarianceWithoutOutliers(const char *fileName, QorVector *means, QorVector *variances,
                                 QorVectorInt *outlierPositions, QorVector *outlierValues) {
  FileData data(fileName);
  if (!data.IsGood()) return;
  QorOutlierPeeling peeling(outlierPositions, outlierValues, means, variances);
  // The run's outcome is not checked here; means and variances are whatever the peeling left.
  peeling.Run(data, filePasses);
}
