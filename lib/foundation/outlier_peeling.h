// The outlier peeling behind the outlier-rejecting means and variances: one sweep over the data
// keeps the k largest and the k smallest values with their positions and sums the values and
// their squares; then the value farthest from the mean is removed while it lies more than 2.5
// standard deviations of the others from their mean. A pass that uses up k values at one end
// starts again from all the data with five times as many tracked.
#ifndef ORVANUM_FOUNDATION_OUTLIER_PEELING_H
#define ORVANUM_FOUNDATION_OUTLIER_PEELING_H

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/vector.h"
#include "foundation/vector_int.h"

// The variance of the N - 1 values left when h leaves N values of sum S and sum of squares Q,
// l being their mean; cancellation can push it below 0 for near-equal values, and it is then 0.
inline double QorVarianceWithout(double S, double Q, double N, double h, double l) {
  return std::max(0.0, (N * (l * l) + Q - 2 * l * S - (h - l) * (h - l)) / (N - 2));
}

// Whether h lies more than threshold standard deviations from the mean l of the others. The
// mean of equal values lands some ulps from them by cancellation (about N of the accumulated
// sum); that distance alone never makes an outlier of constant data.
inline bool QorIsOutlier(double h, double l, double variance, double N, double threshold) {
  const double roundingSlack = 2 * N * DBL_EPSILON * std::max(std::fabs(h), std::fabs(l));
  return std::fabs(l - h) > threshold * std::sqrt(variance) + roundingSlack;
}

// The sample variance of N values of sum S and sum of squares Q about their mean; 0 for a
// single value, and never below 0 by cancellation.
inline double QorVarianceAboutMean(double S, double Q, double N, double mean) {
  return N > 1 ? std::max(0.0, (N * (mean * mean) + Q - 2 * mean * S) / (N - 1)) : 0;
}

// The data of a peeling held in a vector.
class QorVectorData {
 public:
  explicit QorVectorData(const QorVector &x) : x_(x) {}
  int Count() const { return x_.Size(); }
  template <class Visit>
  bool Sweep(Visit visit) const {
    for (int i = 1; i <= x_.Size(); i++) visit(x_[i], i);
    return true;
  }

 private:
  const QorVector &x_;
};

class QorOutlierPeeling {
 public:
  enum class Outcome { settled, exhausted, failed };

  // The removed positions and values are appended to positions and values and, where given,
  // the mean and variance left after each removal to means and variances; all four are
  // emptied at the start of each pass.
  QorOutlierPeeling(QorVectorInt *positions, QorVector *values, QorVector *means,
                    QorVector *variances)
      : positions_(positions), values_(values), means_(means), variances_(variances) {}

  // Data: Count() and Sweep(visit), which calls visit(value, position) for every value in
  // order and is false after a failed read. Settled: Mean() and Variance() are of the values
  // left (of all of them for fewer than 3). Exhausted: of those left by the last removal.
  template <class Data>
  Outcome Run(Data &data, int maxPasses) {
    const int n = data.Count();
    int tracked = 4;
    for (int pass = 1; pass <= maxPasses; pass++, tracked *= 5) {
      StartPass(std::min(tracked, n / 3));
      if (!data.Sweep([this](double x, int position) { Add(x, position); })) return Outcome::failed;
      if (Peel(n)) return Outcome::settled;
    }
    return Outcome::exhausted;
  }

  double Mean() const { return mean_; }
  double Variance() const { return variance_; }

 private:
  static constexpr double largestValue = 1.7976931348623153e308;
  static constexpr double threshold = 2.5;

  void StartPass(int k) {
    k_ = k;
    sum_ = sumOfSquares_ = 0;
    ChangeDimensions(0, positions_);
    ChangeDimensions(0, values_);
    if (means_) ChangeDimensions(0, means_);
    if (variances_) ChangeDimensions(0, variances_);
    ChangeDimensions(k, &largest_);
    ChangeDimensions(k, &smallest_);
    ChangeDimensions(k, &largestPositions_);
    ChangeDimensions(k, &smallestPositions_);
    if (largest_.Size() != k || smallest_.Size() != k || largestPositions_.Size() != k ||
        smallestPositions_.Size() != k)
      k_ = 0;
    for (int j = 1; j <= k_; j++) {
      largest_[j] = -largestValue;
      smallest_[j] = largestValue;
    }
  }

  void Add(double x, int position) {
    sum_ += x;
    sumOfSquares_ += x * x;
    Track(x, position, &largest_, &largestPositions_, [](double a, double b) { return a >= b; });
    Track(x, position, &smallest_, &smallestPositions_, [](double a, double b) { return a <= b; });
  }

  // x goes before the first entry it does not lie inside of, so later equal values come first.
  template <class Enters>
  void Track(double x, int position, QorVector *list, QorVectorInt *listPositions, Enters enters) {
    if (k_ == 0 || !enters(x, (*list)[k_])) return;
    int j = 1;
    while (!enters(x, (*list)[j])) j++;
    for (int m = k_; m > j; m--) {
      (*list)[m] = (*list)[m - 1];
      (*listPositions)[m] = (*listPositions)[m - 1];
    }
    (*list)[j] = x;
    (*listPositions)[j] = position;
  }

  // The mean and variance of the N values whose sum and sum of squares are given.
  void Settle(double sum, double sumOfSquares, double N) {
    mean_ = N > 0 ? sum / N : 0;
    variance_ = QorVarianceAboutMean(sum, sumOfSquares, N, mean_);
  }

  // One pass of removals; true when a candidate stayed, false when k values were taken from
  // one end. Every candidate is tested with N >= 3 left, since at most 2k - 2 of the 3k or
  // more values have gone before it.
  bool Peel(int n) {
    double S = sum_, Q = sumOfSquares_, N = n;
    int i = 1, j = 1;
    while (i <= k_ && j <= k_) {
      const double m = S / N;
      // Ties go to the smallest value.
      const bool fromTop = std::fabs(largest_[j] - m) > std::fabs(smallest_[i] - m);
      const double h = fromTop ? largest_[j] : smallest_[i];
      const int position = fromTop ? largestPositions_[j] : smallestPositions_[i];
      const double l = (S - h) / (N - 1);
      const double s2 = QorVarianceWithout(S, Q, N, h, l);
      if (!QorIsOutlier(h, l, s2, N, threshold)) {
        Settle(S, Q, N);
        return true;
      }
      positions_->Append(position);
      values_->Append(h);
      if (means_) means_->Append(l);
      if (variances_) variances_->Append(s2);
      mean_ = l;
      variance_ = s2;
      S -= h;
      Q -= h * h;
      N -= 1;
      if (fromTop)
        j++;
      else
        i++;
    }
    if (n >= 3) return false;
    Settle(S, Q, N);
    return true;
  }

  QorVectorInt *positions_;
  QorVector *values_;
  QorVector *means_;
  QorVector *variances_;
  int k_ = 0;
  double sum_ = 0, sumOfSquares_ = 0;
  double mean_ = 0, variance_ = 0;
  QorVector largest_, smallest_;
  QorVectorInt largestPositions_, smallestPositions_;
};

#endif
