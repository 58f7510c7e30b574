// QorMatrixSymmetricBand: the square symmetric band matrix of doubles. Only the lower band (the
// diagonal and `bandWidth` sub-diagonals) is kept, row after row, so that the symmetric band
// factorization can take the storage over without copying.
#ifndef ORVANUM_MATRIX_MATRIX_SYMMETRIC_BAND_H
#define ORVANUM_MATRIX_MATRIX_SYMMETRIC_BAND_H

#include <type_traits>

#include "foundation/base_class.h"
#include "foundation/vector.h"

// The layout shared with the symmetric factorizations: a block whose element 0 carries no
// value, then row m holding (m, j) for max(1, m - width) <= j <= m. Row pointers 0 and 1 are the
// block start and row pointer m, indexed by a true column, addresses (m, j). With width n - 1 it
// is the packed lower triangle.
namespace qor_lower_band {

// The first stored column of row m.
inline int FirstColumn(int m, int width) { return m - width > 1 ? m - width : 1; }

// Row pointers 1..n over the block at table[0].
inline void SetRows(double **table, int n, int width) {
  table[1] = table[0];
  for (int m = 2; m <= n; ++m) table[m] = table[m - 1] + (m - 1 < width ? m - 1 : width);
}

// n (width + 1) + 1 doubles; -1 when an int cannot count them.
long long BlockSize(int n, int width);

}  // namespace qor_lower_band

class QorMatrixSymmetricBand;
class QorFactorizedSymmetricBand;

// Re-sizes A (rows must equal columns), new storage only when a dimension differs; the number
// and the counters stay; then every element 0 unless noZero.
void ChangeDimensions(int rows, int columns, int bandWidth, QorMatrixSymmetricBand *A,
                      char noZero = 0);
// y = B x, each stored element used twice as in the symmetric product; x = B x is formed aside.
void Product(const QorMatrixSymmetricBand &B, const QorVector &x, QorVector *y);

class QorMatrixSymmetricBand : public QorBaseClass,
                               public QorObjectNumbering<QorMatrixSymmetricBand> {
 public:
  static constexpr const char *classText = "QorMatrixSymmetricBand class\n";

  QorMatrixSymmetricBand();
  // Every element 0.
  QorMatrixSymmetricBand(int rows, int columns, int bandWidth);
  // The whole block after element 0 in storage order: n (bandWidth + 1) values, the last
  // bandWidth (bandWidth + 1) / 2 of which fill a tail that no element uses. Fewer are refused.
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)), int> = 0>
  QorMatrixSymmetricBand(int rows, int columns, int bandWidth, Values... values)
      : QorMatrixSymmetricBand(rows, columns, bandWidth) {
    const double list[] = {static_cast<double>(values)...};
    FillFromList(list, static_cast<int>(sizeof...(Values)));
  }
  // Copies would share the block.
  QorMatrixSymmetricBand(const QorMatrixSymmetricBand &) = delete;
  QorMatrixSymmetricBand &operator=(const QorMatrixSymmetricBand &) = delete;
  ~QorMatrixSymmetricBand();

  int Rows() const { return rows; }
  int Columns() const { return columns; }
  int BandWidth() const { return bandWidth; }
  int Size() const { return size; }
  int GetObjectNumber() const { return objectNumber; }
  // Unchecked access for inner loops: row i addressed by its true columns.
  double *operator[](int i) { return rowTable[i]; }
  const double *operator[](int i) const { return rowTable[i]; }
  // Element 0 of the block; null when empty.
  const double *Block() const { return rowTable ? rowTable[0] : nullptr; }

  // New storage for the given dimensions, cleared; the number stays.
  void ReInitialize(int rows, int columns, int bandWidth);
  // Element (i, j) of the lower band, j <= i; (1, 2) is refused although it is (2, 1).
  double &operator()(int i, int j);
  // Diagonal |k| below the main one: (|k| + i, i) = v[i] (or value), i = 1 .. rows - |k|.
  void SetDiagonal(int k, const QorVector &v);
  void SetDiagonal(int k, double value);

  void QorPrint() override;

 private:
  friend void ChangeDimensions(int, int, int, QorMatrixSymmetricBand *, char);
  // The band factorization takes the storage over.
  friend void ReplaceQorMatrixWithQorFactorized(QorMatrixSymmetricBand *A,
                                                QorFactorizedSymmetricBand *F);

  // Dimensions and cleared storage; a refused shape leaves the matrix empty.
  void Initialize(int rows, int columns, int bandWidth);
  void Release();
  void FillFromList(const double *values, int count);
  bool DiagonalFits(int k) const;

  double **rowTable = nullptr;
  int bandWidth = 0;
  int rows = 0;
  int columns = 0;
  int size = 0;
  int objectNumber = 0;
};

#endif
