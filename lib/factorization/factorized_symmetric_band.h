// QorFactorizedSymmetricBand: L D L^T of a symmetric band matrix without leaving the band (no
// fill-in), by the outer-product elimination of QorFactorizedSymmetricPositive restricted to
// `bandWidth` sub-diagonals, with the band solution. The matrix and the factor keep the lower
// band by rows, the layout of QorMatrixSymmetricBand, whose storage it can take over.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_SYMMETRIC_BAND_H
#define ORVANUM_FACTORIZATION_FACTORIZED_SYMMETRIC_BAND_H

#include <type_traits>

#include "factorization/factorized_symmetric.h"
#include "matrix/matrix_symmetric_band.h"

class QorFactorizedSymmetricBand;

// F becomes 0 x 0 with band width 0 and its number.
void MakeEmpty(QorFactorizedSymmetricBand *F);
// F takes A's storage and band width without copying (A is left with no storage, its band width
// and number unchanged); F is unfactored.
void ReplaceQorMatrixWithQorFactorized(QorMatrixSymmetricBand *A, QorFactorizedSymmetricBand *F);

class QorFactorizedSymmetricBand : public QorFactorizedSymmetricPositive {
 public:
  QorFactorizedSymmetricBand();
  // Every element 0.
  QorFactorizedSymmetricBand(int rows, int columns, int bandWidth);
  // The whole block after element 0 in storage order, n (bandWidth + 1) values (the last
  // bandWidth (bandWidth + 1) / 2 fill a tail that no element uses); fewer are refused.
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)), int> = 0>
  QorFactorizedSymmetricBand(int rows, int columns, int bandWidth, Values... values)
      : QorFactorizedSymmetricBand(rows, columns, bandWidth) {
    const double list[] = {static_cast<double>(values)...};
    FillFromList(list, static_cast<int>(sizeof...(Values)), "QorFactorizedSymmetricBand");
  }

  int BandWidth() const { return bandWidth; }

  // A new number and storage for the band, cleared. A band width below 0 or above rows, or
  // unequal dimensions, are refused and leave the object empty.
  void InitializeBand(int rows, int columns, int bandWidth);
  // Replaces the matrix by a copy of B, unfactored; the number stays.
  void SetQorMatrixSymmetricBand(const QorMatrixSymmetricBand &B);
  QorFactorizedSymmetricBand &operator=(const QorMatrixSymmetricBand &B);

  // Element (i, j) of the lower band, j <= i; the state handling of the family.
  double &operator()(int i, int j) override;
  // Diagonal |k| below the main one: (|k| + i, i) = v[i] (or value), i = 1 .. rows - |k|.
  void SetDiagonal(int k, const QorVector &v);
  void SetDiagonal(int k, double value);

  void QorPrint() override;

 protected:
  int LowerWidth() const override { return bandWidth; }
  void ReLayout(int rows, int columns) override;
  // A symmetric matrix has no band layout, and a rank-one term leaves the band: refused.
  bool RefusesPacked(const char *operation) override;

 private:
  friend void MakeEmpty(QorFactorizedSymmetricBand *F);
  friend void ReplaceQorMatrixWithQorFactorized(QorMatrixSymmetricBand *A,
                                                QorFactorizedSymmetricBand *F);

  // Storage for the band, cleared, the number as it is; a refused width leaves it empty.
  void BandLayout(int rows, int columns, int bandWidth);
  // The element access of a present matrix: the state handling, and whether (i, j) is stored.
  bool Writable();

  int bandWidth = 0;
};

#endif
