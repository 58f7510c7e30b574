/*
 * Finds the values that lie too far from the rest of a data set, and gives the mean and variance
 * of what is left. Data come from a vector, from a text file, or from the residuals of a fit.
 * PrepareBlocks sizes a buffer, and ReadBlocks fills it block by block, sorting after each block,
 * so that the maxClever smallest and largest values survive every refill. PeelBothEnds or
 * PeelLargestResiduals then removes extremes using the running sum and sumOfSquares, and KeepEnds
 * copies the buffer's ends. The two free functions compare sparse lists through scratch arrays
 * that must be zero on entry and are zeroed again before they return.
 */
#include "foundation/outliers_detection.h"

#include <algorithm>
#include <cmath>

#include "foundation/file_input.h"
#include "foundation/messages.h"
#include "foundation/outlier_peeling.h"

namespace {

const char *const detectionClassText = "QorOutliersDetection ";
// Used when a caller asks for no positive number of candidates, and also for the detection run
// over the ratios in CommonElementsRatioMean.
constexpr int defaultMaxClever = 500;
// Blocks of 10000 values, or of 20000 for 200000 values and more beyond the candidates.
constexpr int smallBlock = 10000, largeBlock = 20000;

}  // namespace

// Analyses nothing; the members keep their defaults until an operator() call.
QorOutliersDetection::QorOutliersDetection() : objectNumber(NewObjectNumber()) {}

// This constructor and the two below run the matching operator() at once, so the getters are ready
// after construction.
QorOutliersDetection::QorOutliersDetection(const QorVector &x, int maxCleverWanted)
    : objectNumber(NewObjectNumber()) {
  (*this)(x, maxCleverWanted);
}

QorOutliersDetection::QorOutliersDetection(const char *fileName, int maxCleverWanted)
    : objectNumber(NewObjectNumber()) {
  (*this)(fileName, maxCleverWanted);
}

QorOutliersDetection::QorOutliersDetection(int parameters, const QorVector &residuals)
    : objectNumber(NewObjectNumber()) {
  (*this)(parameters, residuals);
}

QorOutliersDetection::~QorOutliersDetection() { CountDestroyedObject(); }

void QorOutliersDetection::QorPrint() {
  QorPrintMessage("\nQorOutliersDetection No.%d", objectNumber);
}

// Block sizes with b = 2 maxClever: one block below b + 20000 values; beyond, blocks of 10000
// (20000 from b + 200000) spread the remainder, the first block also holding the b candidates.
bool QorOutliersDetection::PrepareBlocks() {
  // Example: maxClever 500 gives b = 1000. With n = 50000, n is past 21000 and below 201000, so
  // blocks of 10000 are used: q = 4 and r = 9000. That gives numIteration 4, numElementsBase 12250
  // and numElementsModified 13250. The reads add up to 13250 + 3 × 12250 = 50000 = n.
  const int n = numElements, b = 2 * maxClever;
  // Below b + 20000 values, the whole data set fits in one buffer and is sorted once.
  if (n < b + 2 * smallBlock) {
    numIteration = 1;
    numElementsBase = numElementsModified = n;
  } else {
    const int block = n < b + 20 * smallBlock ? smallBlock : largeBlock;
    const int q = (n - b) / block, r = (n - b) % block;
    numIteration = q;
    numElementsBase = block + r / q;
    numElementsModified = numElementsBase + r % q + b;
  }
  // The buffer and its two position lists share one size. The removal lists start empty because
  // PeelBothEnds and PeelLargestResiduals only append to them.
  ChangeDimensions(numElementsModified, &workValues);
  ChangeDimensions(numElementsModified, &sortPositions);
  ChangeDimensions(numElementsModified, &valuePositions);
  for (QorVector *v : {&largestValues, &smallestValues}) ChangeDimensions(maxClever, v);
  for (QorVectorInt *v : {&largestPositions, &smallestPositions}) ChangeDimensions(maxClever, v);
  for (QorVector *v : {&stepMeans, &stepVariances, &outlierValues, &stepMeanSquares})
    ChangeDimensions(0, v);
  ChangeDimensions(0, &outlierPositions);
  const bool allocated =
      workValues.Size() == numElementsModified && sortPositions.Size() == numElementsModified &&
      valuePositions.Size() == numElementsModified && largestValues.Size() == maxClever &&
      smallestValues.Size() == maxClever && largestPositions.Size() == maxClever &&
      smallestPositions.Size() == maxClever;
  // A failed resize leaves the empty results of ClearResults, not a half-sized buffer.
  if (!allocated) ClearResults();
  return allocated;
}

// The buffer ascending, its data positions following.
bool QorOutliersDetection::SortBuffer() {
  Sort(&workValues, &sortPositions);
  // The same permutation is applied to the positions, so that slot i still names where
  // workValues[i] came from.
  Reorder(&valuePositions, sortPositions);
  return sortPositions.Size() == numElementsModified;
}

// The first block fills the buffer; each later one replaces its middle, between the maxClever
// smallest and largest values found so far. next(&value) gives the data in order; the buffer
// holds the values or, for residuals, their squares.
template <class Next>
bool QorOutliersDetection::ReadBlocks(Next next, bool squares) {
  // The sums cover every value read, including those later overwritten in the buffer, so the
  // moments are those of the whole data set.
  sum = sumOfSquares = 0;
  int read = 0;
  auto place = [&](int slot) {
    double v;
    if (!next(&v)) return false;
    sum += v;
    sumOfSquares += v * v;
    // For residuals, v * v is both the buffer value and the increment of sumOfSquares.
    // PeelLargestResiduals can then subtract a buffer value straight from sumOfSquares.
    workValues[slot] = squares ? v * v : v;
    // Positions count from 1 in reading order, across all blocks.
    valuePositions[slot] = ++read;
    return true;
  };
  for (int slot = 1; slot <= numElementsModified; slot++)
    if (!place(slot)) return false;
  if (!SortBuffer()) return false;
  // After each sort, slots 1..maxClever hold the smallest values so far and the top slots the
  // largest. Slots maxClever+1..maxClever+numElementsBase lie between them and take the next
  // block.
  for (int block = 2; block <= numIteration; block++) {
    for (int j = 1; j <= numElementsBase; j++)
      if (!place(maxClever + j)) return false;
    if (!SortBuffer()) return false;
  }
  return true;
}

bool QorOutliersDetection::ReadVector(const QorVector &x, bool squares) {
  // Pre-incrementing from 0 reads x[1], x[2], ... in order. PrepareBlocks makes the blocks total
  // exactly numElements, so this never reads past x.
  int i = 0;
  return ReadBlocks(
      [&](double *v) {
        *v = x[++i];
        return true;
      },
      squares);
}

void QorOutliersDetection::SettleMeanAndVariance(double N) {
  mean = N > 0 ? sum / N : 0;
  variance = QorVarianceAboutMean(sum, sumOfSquares, N, mean);
}

void QorOutliersDetection::PeelBothEnds() {
  // At most half the values are ever removed. Example: n = 100 and maxClever 33 give min(66, 50) =
  // 50.
  const int limit = std::min(2 * maxClever, numElements / 2);
  double N = numElements;
  int lo = 1, hi = numElementsModified, removed = 0;
  // Removals stop once they would reach past the candidates kept sorted at either end of the
  // buffer.
  for (; removed < limit && lo <= maxClever && numElementsModified - hi <= maxClever; removed++) {
    const double m = sum / N;
    // The end farther from the current mean is tested; on a tie the low end is tested.
    const bool fromLow = std::fabs(m - workValues[lo]) >= std::fabs(m - workValues[hi]);
    const double t = fromLow ? workValues[lo] : workValues[hi];
    // The candidate is tested against the mean and variance of the other N - 1 values.
    const double meanWithout = (sum - t) / (N - 1);
    const double varianceWithout = QorVarianceWithout(sum, sumOfSquares, N, t, meanWithout);
    candidate = t;
    standardDeviation = std::sqrt(varianceWithout);
    if (!QorIsOutlier(t, meanWithout, varianceWithout, N, threshold)) {
      // When the candidate is not an outlier, the result is the moments of all N values still in,
      // the candidate included.
      SettleMeanAndVariance(N);
      return;
    }
    stepMeans.Append(meanWithout);
    stepVariances.Append(varianceWithout);
    outlierValues.Append(t);
    // The low index moves up or the high one down, so the next test takes the next value inward.
    // workValues itself is never changed.
    outlierPositions.Append(valuePositions[fromLow ? lo++ : hi--]);
    N -= 1;
    sum -= t;
    sumOfSquares -= t * t;
    mean = meanWithout;
    variance = varianceWithout;
  }
  // No value tested (fewer than 3 values in a file): the moments of all of them.
  if (removed == 0) SettleMeanAndVariance(N);
}

// Only while a removal leaves a degree of freedom, so that the mean square of the others is
// defined.
void QorOutliersDetection::PeelLargestResiduals() {
  const int limit = std::min(2 * maxClever, numElements / 2);
  double N = numElements;
  // One degree of freedom goes for the tested residual, so the loop needs N - numParameters - 1 >
  // 0.
  int hi = numElementsModified, removed = 0;
  for (; removed < limit && numElementsModified - hi <= maxClever && N - numParameters - 1 > 0;
       removed++) {
    const double t = workValues[hi];
    // Example: N = 10, numParameters 2, sumOfSquares 20, t = 9. Then g = 11 / 7 ≈ 1.57 and 2.5g ≈
    // 3.93, so 9 is removed.
    const double g = (sumOfSquares - t) / (N - numParameters - 1);
    candidate = t;
    residualVariance = g;
    // The negated form also ends the peeling when the comparison is false because t or g is NaN.
    if (!(t > threshold * g)) {
      // When the candidate is kept, every remaining square counts, over N - numParameters degrees
      // of freedom.
      residualVariance = sumOfSquares / (N - numParameters);
      return;
    }
    stepMeanSquares.Append(g);
    outlierValues.Append(t);
    outlierPositions.Append(valuePositions[hi--]);
    sumOfSquares -= t;
    N -= 1;
  }
  // If the loop never ran, this gives the mean square of all residuals, or 0 when the fit leaves
  // no degree of freedom.
  if (removed == 0) residualVariance = N > numParameters ? sumOfSquares / (N - numParameters) : 0;
}

void QorOutliersDetection::KeepEnds(bool smallest) {
  for (int j = 1; j <= maxClever; j++) {
    // Counting j down from the top gives the largest values in descending order. Removed values
    // are included, since peeling only moves indices.
    const int top = numElementsModified - j + 1;
    largestValues[j] = workValues[top];
    largestPositions[j] = valuePositions[top];
    // For residuals, the smallest lists keep the size PrepareBlocks gave them but are not filled
    // here.
    if (!smallest) continue;
    smallestValues[j] = workValues[j];
    smallestPositions[j] = valuePositions[j];
  }
}

// What an analysis without data leaves.
void QorOutliersDetection::ClearResults() {
  // Every count is zeroed and every list emptied, so the getters describe an empty analysis.
  numElements = numElementsModified = numElementsBase = numIteration = 0;
  sum = sumOfSquares = mean = variance = candidate = standardDeviation = residualVariance = 0;
  for (QorVector *v : {&workValues, &stepMeans, &stepVariances, &outlierValues, &stepMeanSquares,
                       &largestValues, &smallestValues})
    ChangeDimensions(0, v);
  for (QorVectorInt *v :
       {&outlierPositions, &sortPositions, &valuePositions, &smallestPositions, &largestPositions})
    ChangeDimensions(0, v);
}

// Fewer than 3 values: nothing is tested.
void QorOutliersDetection::AnalyseShortData(const QorVector &x) {
  const int n = x.Size();
  ChangeDimensions(0, &outlierValues);
  ChangeDimensions(0, &outlierPositions);
  ChangeDimensions(0, &stepMeans);
  ChangeDimensions(0, &stepVariances);
  // Only the removal lists are emptied here; the candidate buffers stay as the last analysis left
  // them.
  if (n == 0) {
    sum = sumOfSquares = mean = variance = 0;
    candidate = standardDeviation = residualVariance = 0;
    return;
  }
  if (n == 1) {
    mean = x[1];
    variance = candidate = standardDeviation = residualVariance = 0;
  } else {
    // The variance is the sum of the two squared deviations: values 1 and 3 give mean 2 and
    // variance 1 + 1 = 2.
    mean = (x[1] + x[2]) / 2;
    variance = (x[1] - mean) * (x[1] - mean) + (x[2] - mean) * (x[2] - mean);
  }
  stepMeans.Append(mean);
  stepVariances.Append(variance);
}

// The candidates kept at each end: 500 unless a positive number is asked for, at most n / 3.
void QorOutliersDetection::LimitMaxClever(int wanted) {
  // Example: 900 values and wanted 0 give min(500, 300) = 300. The result is 0 only below 3
  // values.
  maxClever = std::min(wanted > 0 ? wanted : defaultMaxClever, numElements / 3);
}

void QorOutliersDetection::operator()(const QorVector &x, int maxCleverWanted) {
  numElements = x.Size();
  LimitMaxClever(maxCleverWanted);
  // Fewer than 3 values take the short path, with no buffer and no test.
  if (maxClever == 0) {
    AnalyseShortData(x);
    return;
  }
  if (!PrepareBlocks()) return;
  if (!ReadVector(x, false)) return;
  PeelBothEnds();
  KeepEnds(true);
}

void QorOutliersDetection::operator()(const char *fileName, int maxCleverWanted) {
  QorValueFileReader reader(fileName, detectionClassText, qorKindConstructor, "");
  // An unreadable file returns before any member changes, so the previous results stay.
  if (!reader.IsGood()) return;
  // No short-data path is taken here. With maxClever 0, PeelBothEnds tests nothing and takes the
  // moments of all values.
  numElements = reader.Count();
  LimitMaxClever(maxCleverWanted);
  if (!PrepareBlocks()) return;
  // A short or malformed file leaves no partial results.
  if (!ReadBlocks([&](double *v) { return reader.Next(v); }, false)) {
    ClearResults();
    return;
  }
  PeelBothEnds();
  KeepEnds(true);
}

void QorOutliersDetection::operator()(int parameters, const QorVector &residuals) {
  if (parameters < 0) {
    QorFatalError("numParameters %d", parameters);
    return;
  }
  numParameters = parameters;
  // maxClever starts from its value after the last analysis (500 at first). Example: 10 residuals
  // and 2 parameters give min(500, 5, 10) = 5. With more parameters than residuals, the middle
  // term can go negative, and the clamp to 0 catches it.
  numElements = residuals.Size();
  // Never more candidates than residuals, nor fewer than none.
  maxClever =
      std::max(0, std::min({maxClever, (numElements - numParameters) / 2 + 1, numElements}));
  if (!PrepareBlocks()) return;
  if (!ReadVector(residuals, true)) return;
  PeelLargestResiduals();
  KeepEnds(false);
}

// The comparison of two sparse lists

namespace {

// Every position must index the scratch, and each list must have a value per position.
bool ListsFitScratch(const QorVectorInt &marks, const QorVector &ratios,
                     const QorVectorInt &positions1, const QorVector &values1,
                     const QorVectorInt &positions2, const QorVector &values2,
                     const char *operation) {
  // A list without one value per position is reported and nothing is touched.
  if (positions1.Size() != values1.Size() || positions2.Size() != values2.Size()) {
    QorReportError(detectionClassText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
    return false;
  }
  // Positions are 1-based and must fit both scratch arrays.
  const int reach = std::min(marks.Size(), ratios.Size());
  for (const QorVectorInt *positions : {&positions1, &positions2}) {
    for (int i = 1; i <= positions->Size(); i++) {
      if ((*positions)[i] >= 1 && (*positions)[i] <= reach) continue;
      QorReportError(detectionClassText, QOR_INDEX_OUT_OF_RANGE, qorKindFunction, operation);
      return false;
    }
  }
  return true;
}

// Marks 1 for the first list, 2 where the second meets it; ratios[p] = values1 / values2 at the
// common positions, listed in common in the order of the first list. Returns their number.
int MarkCommonRatios(QorVectorInt *marks, QorVectorInt *common, QorVector *ratios,
                     const QorVectorInt &positions1, const QorVector &values1,
                     const QorVectorInt &positions2, const QorVector &values2) {
  QorVectorInt &m = *marks;
  // Example: positions1 {3, 7} with values {6, 4}, and positions2 {7, 9} with values {2, 5}. This
  // gives marks[3] = 1, marks[7] = 2 and marks[9] = 1, so ratios[7] = 4 / 2 = 2 and k = 1.
  for (int i = 1; i <= positions1.Size(); i++) m[positions1[i]] = 1;
  // Adding rather than setting relies on the scratch being 0 on entry. A position found only in
  // the second list ends with 1.
  for (int i = 1; i <= positions2.Size(); i++) m[positions2[i]] += 1;
  // The scratch list only grows. The size check below stops the writes if the resize failed.
  if (common->Size() < positions1.Size()) ChangeDimensions(positions1.Size(), common, 1);
  int k = 0;
  for (int i = 1; i <= positions1.Size(); i++) {
    const int p = positions1[i];
    if (m[p] != 2 || k >= common->Size()) continue;
    (*ratios)[p] = values1[i];
    (*common)[++k] = p;
  }
  // The ratio is completed only after every numerator is stored, whichever list names the position
  // first.
  for (int i = 1; i <= positions2.Size(); i++)
    if (m[positions2[i]] == 2) (*ratios)[positions2[i]] /= values2[i];
  return k;
}

// The scratch back to 0 at every position of both lists.
void ClearScratch(QorVectorInt *marks, QorVector *ratios, const QorVectorInt &positions1,
                  const QorVectorInt &positions2) {
  for (const QorVectorInt *positions : {&positions1, &positions2}) {
    for (int i = 1; i <= positions->Size(); i++) {
      (*marks)[(*positions)[i]] = 0;
      (*ratios)[(*positions)[i]] = 0;
    }
  }
}

void CollectCommon(const QorVectorInt &common, int k, const QorVector &ratios,
                   QorVectorInt *commonPositions, QorVector *commonRatios) {
  // If either resize fails, the outputs are left unfilled.
  ChangeDimensions(k, commonPositions, 1);
  ChangeDimensions(k, commonRatios, 1);
  if (commonPositions->Size() != k || commonRatios->Size() != k) return;
  for (int j = 1; j <= k; j++) {
    (*commonPositions)[j] = common[j];
    (*commonRatios)[j] = ratios[common[j]];
  }
}

// The entries of a list whose positions the other list does not hold.
void CollectOnly(const QorVectorInt &marks, const QorVectorInt &positions, const QorVector &values,
                 QorVectorInt *onlyPositions, QorVector *onlyValues) {
  ChangeDimensions(0, onlyPositions);
  ChangeDimensions(0, onlyValues);
  for (int i = 1; i <= positions.Size(); i++) {
    if (marks[positions[i]] == 2) continue;
    onlyPositions->Append(positions[i]);
    onlyValues->Append(values[i]);
  }
}

// The entries whose ratio satisfies keep.
template <class Keep>
void SelectRatios(const QorVectorInt &positions, const QorVector &ratios, Keep keep,
                  QorVectorInt *selectedPositions, QorVector *selectedRatios) {
  int count = 0;
  // The first pass counts the kept entries so that each output is sized once before it is filled.
  for (int j = 1; j <= ratios.Size(); j++) count += keep(ratios[j]);
  ChangeDimensions(count, selectedPositions, 1);
  if (selectedRatios) ChangeDimensions(count, selectedRatios, 1);
  if (selectedPositions->Size() != count) return;
  for (int j = 1, s = 0; j <= ratios.Size(); j++) {
    if (!keep(ratios[j])) continue;
    (*selectedPositions)[++s] = positions[j];
    // selectedRatios may be null, in which case only positions are collected.
    if (selectedRatios && selectedRatios->Size() == count) (*selectedRatios)[s] = ratios[j];
  }
}

}  // namespace

double CommonElementsRatioMean(QorVectorInt *marks, QorVectorInt *common, QorVector *ratios,
                               const QorVectorInt &positions1, const QorVector &values1,
                               const QorVectorInt &positions2, const QorVector &values2,
                               QorVectorInt *commonPositions, QorVector *commonRatios,
                               QorVectorInt *meanPositions, QorVector *meanRatios) {
  if (!ListsFitScratch(*marks, *ratios, positions1, values1, positions2, values2,
                       "CommonElementsRatioMean"))
    return 0;
  const int k = MarkCommonRatios(marks, common, ratios, positions1, values1, positions2, values2);
  CollectCommon(*common, k, *ratios, commonPositions, commonRatios);
  // Cleared also without a common position, so that the scratch is 0 for the next call.
  ClearScratch(marks, ratios, positions1, positions2);
  if (k == 0) {
    ChangeDimensions(0, meanPositions);
    ChangeDimensions(0, meanRatios);
    return 0;
  }
  *meanRatios = *commonRatios;
  // meanRatios serves first as the input copy for the detection and is then overwritten by the
  // entries equal to its mean.
  const double m = QorOutliersDetection(*meanRatios, defaultMaxClever).GetMean();
  SelectRatios(
      *commonPositions, *commonRatios, [m](double r) { return r == m; }, meanPositions, meanRatios);
  return m;
}

double CommonElementsRatioMode(QorVectorInt *marks, QorVectorInt *common, QorVector *ratios,
                               const QorVectorInt &positions1, const QorVector &values1,
                               const QorVectorInt &positions2, const QorVector &values2,
                               QorVectorInt *commonPositions, QorVector *commonRatios,
                               QorVectorInt *bestPositions, QorVectorInt *only1Positions,
                               QorVector *only1Values, QorVectorInt *only2Positions,
                               QorVector *only2Values, double tolerance) {
  if (!ListsFitScratch(*marks, *ratios, positions1, values1, positions2, values2,
                       "CommonElementsRatioMode"))
    return 0;
  const int k = MarkCommonRatios(marks, common, ratios, positions1, values1, positions2, values2);
  // Both CollectOnly calls must come before ClearScratch, because they read the marks it zeroes.
  CollectOnly(*marks, positions1, values1, only1Positions, only1Values);
  CollectOnly(*marks, positions2, values2, only2Positions, only2Values);
  CollectCommon(*common, k, *ratios, commonPositions, commonRatios);
  ClearScratch(marks, ratios, positions1, positions2);
  // A size below k means CollectCommon's resize failed.
  if (k == 0 || commonRatios->Size() != k) {
    ChangeDimensions(0, bestPositions);
    return 0;
  }
  QorVectorInt order;
  // The ratios are sorted and their positions reordered with the same permutation, so each pair
  // stays matched.
  Sort(commonRatios, &order);
  Reorder(commonPositions, order);
  // The densest window: a run holds the sorted ratios within tolerance of the one starting it.
  const QorVector &r = *commonRatios;
  // Example: tolerance 0.1 and sorted ratios 1.0, 1.05, 1.3, 1.35, 1.38. The runs are 1.0 (length
  // 2) and 1.3 (length 3), so best = 1.3.
  double start = r[1], best = start;
  int run = 1, bestLength = 1;
  for (int j = 2; j <= k; j++) {
    if (r[j] < start - tolerance || r[j] > start + tolerance) {
      start = r[j];
      run = 1;
    } else if (++run > bestLength) {
      best = start;
      bestLength = run;
    }
  }
  // The window is centred on best, so values up to tolerance below it are also selected. In the
  // example, all entries in [1.2, 1.4] are selected.
  SelectRatios(
      *commonPositions, r,
      [best, tolerance](double ratio) {
        return ratio >= best - tolerance && ratio <= best + tolerance;
      },
      bestPositions, nullptr);
  // The selected positions come out in sorted ratio order and are put back in ascending position
  // order.
  Sort(bestPositions);
  return best;
}
