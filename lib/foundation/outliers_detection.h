// QorOutliersDetection: finds the values of a data set that lie too far from the others and
// gives the mean and variance of what remains, for a vector, for a vector text file too large
// to sort at once, or for the residuals of a fit. The data are read in blocks, so that only the
// candidates at the two ends have to stay sorted. Two free functions compare two sparse lists
// of measurements through the ratios at their common positions.
#ifndef ORVANUM_FOUNDATION_OUTLIERS_DETECTION_H
#define ORVANUM_FOUNDATION_OUTLIERS_DETECTION_H

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"

class QorOutliersDetection : public QorBaseClass, public QorObjectNumbering<QorOutliersDetection> {
 public:
  QorOutliersDetection();
  QorOutliersDetection(const QorVector &x, int maxClever);
  QorOutliersDetection(const char *fileName, int maxClever);
  QorOutliersDetection(int numParameters, const QorVector &residuals);
  QorOutliersDetection(const QorOutliersDetection &) = delete;
  QorOutliersDetection &operator=(const QorOutliersDetection &) = delete;
  ~QorOutliersDetection();

  // Peels values off either end while one lies more than 2.5 standard deviations of the others
  // from their mean, tracking maxClever candidates at each end (500 when not positive, at most
  // n / 3).
  void operator()(const QorVector &x, int maxClever);
  // The same for the values of a vector text file, read block by block.
  void operator()(const char *fileName, int maxClever);
  // Peels the largest squared residuals off while one exceeds 2.5 times the mean square of the
  // others, with numParameters degrees of freedom taken by the fit.
  void operator()(int numParameters, const QorVector &residuals);

  void QorPrint() override;

  int GetObjectNumber() const { return objectNumber; }
  // The mean and variance of the values left by the last analysis.
  double GetMean() const { return mean; }
  double GetVariance() const { return variance; }
  double GetResidualVariance() const { return residualVariance; }
  // The value tested last and the standard deviation of the others at that test.
  double GetCandidate() const { return candidate; }
  double GetStandardDeviation() const { return standardDeviation; }
  int GetMaxClever() const { return maxClever; }
  int GetNumIteration() const { return numIteration; }
  int GetNumElementsBase() const { return numElementsBase; }
  int GetNumElementsModified() const { return numElementsModified; }
  // The removed values (squares for residuals) in removal order, with their data positions,
  // and what each removal left.
  const QorVector &GetOutlierValues() const { return outlierValues; }
  const QorVectorInt &GetOutlierPositions() const { return outlierPositions; }
  const QorVector &GetStepMeans() const { return stepMeans; }
  const QorVector &GetStepVariances() const { return stepVariances; }
  const QorVector &GetStepMeanSquares() const { return stepMeanSquares; }
  // The maxClever largest values descending and the smallest ascending, with data positions.
  const QorVector &GetLargestValues() const { return largestValues; }
  const QorVector &GetSmallestValues() const { return smallestValues; }
  const QorVectorInt &GetLargestPositions() const { return largestPositions; }
  const QorVectorInt &GetSmallestPositions() const { return smallestPositions; }

 private:
  bool PrepareBlocks();
  template <class Next>
  bool ReadBlocks(Next next, bool squares);
  bool ReadVector(const QorVector &x, bool squares);
  bool SortBuffer();
  void LimitMaxClever(int wanted);
  void PeelBothEnds();
  void PeelLargestResiduals();
  void SettleMeanAndVariance(double N);
  void KeepEnds(bool smallest);
  void AnalyseShortData(const QorVector &x);
  void ClearResults();

  QorVector workValues;
  int numElements = 0;
  int numElementsModified = 0;
  int numIteration = 0;
  int numElementsBase = 0;
  int maxClever = 500;
  int numParameters = 0;
  int objectNumber = 0;
  QorVector stepMeans;
  QorVector stepVariances;
  QorVector outlierValues;
  QorVector stepMeanSquares;
  QorVector largestValues;
  QorVector smallestValues;
  QorVectorInt outlierPositions;
  QorVectorInt sortPositions;
  QorVectorInt valuePositions;
  QorVectorInt smallestPositions;
  QorVectorInt largestPositions;
  double sum = 0, sumOfSquares = 0;
  double mean = 0, variance = 0;
  double candidate = 0;
  double standardDeviation = 0;
  double residualVariance = 0;
  double threshold = 2.5;
};

// Compares two sparse lists of measurements through the ratios values1 / values2 at their
// common positions. marks and ratios are scratch indexed by position, as large as the largest
// position, 0 on entry and on return; common is a scratch list. commonPositions and
// commonRatios receive the common positions and their ratios in the order of positions1.
// Returns the outlier-free mean of the ratios (0 when there is no common position);
// meanPositions and meanRatios receive the entries exactly equal to it.
double CommonElementsRatioMean(QorVectorInt *marks, QorVectorInt *common, QorVector *ratios,
                               const QorVectorInt &positions1, const QorVector &values1,
                               const QorVectorInt &positions2, const QorVector &values2,
                               QorVectorInt *commonPositions, QorVector *commonRatios,
                               QorVectorInt *meanPositions, QorVector *meanRatios);
// The same comparison by the densest window: returns the start of the first longest run of
// sorted ratios within tolerance of the ratio that starts it, and lists in bestPositions
// (ascending) every position whose ratio lies within tolerance of it. The entries found in one
// list only go to only1 and only2; commonRatios come back sorted with their positions.
double CommonElementsRatioMode(QorVectorInt *marks, QorVectorInt *common, QorVector *ratios,
                               const QorVectorInt &positions1, const QorVector &values1,
                               const QorVectorInt &positions2, const QorVector &values2,
                               QorVectorInt *commonPositions, QorVector *commonRatios,
                               QorVectorInt *bestPositions, QorVectorInt *only1Positions,
                               QorVector *only1Values, QorVectorInt *only2Positions,
                               QorVector *only2Values, double tolerance);

#endif
