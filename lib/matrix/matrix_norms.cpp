// Norms, sums, extremes and normalization of QorMatrix. Sums run in row order, or down a column
// in increasing row; the extremes are the shared row-table ones.
#include <algorithm>
#include <cmath>

#include "foundation/array_kernels.h"
#include "foundation/messages.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"
#include "matrix/row_table_extremes.h"

namespace {

// The class text under which both the extremes helper and Fits report errors.
constexpr const char *classText = "QorMatrix class\n";
constexpr QorRowTableExtremes<QorMatrix> extremes(classText);

// Returns true for 1 <= i <= n; otherwise it reports an index out of range under the operation's
// name, and the caller returns 0.0 or nothing.
bool Fits(int i, int n, const char *operation) {
  if (i >= 1 && i <= n) return true;
  QorReportError(classText, QOR_INDEX_OUT_OF_RANGE, qorKindFunction, operation);
  return false;
}

// v (re-sized to the number of lines) receives f of each row or column.
template <class Line>
void EachLine(const QorMatrix &A, bool rows, QorVector *v, Line f) {
  const int n = rows ? A.Rows() : A.Columns();
  ChangeDimensions(n, v);
  // If the resize did not give n elements, v is left as the resize left it and f is never called.
  if (v->Size() != n) return;
  // A single line vector is reused, and GetRow or GetColumn refills it for each k.
  QorVector line;
  for (int k = 1; k <= n; ++k) {
    if (rows)
      A.GetRow(k, &line);
    else
      A.GetColumn(k, &line);
    (*v)[k] = f(line);
  }
}

double SumAbs(const QorVector &v) {
  double sum = 0.0;
  for (int i = 1; i <= v.Size(); ++i) sum += std::fabs(v[i]);
  return sum;
}

// The largest line sum of absolute values; a later line replaces only a strictly larger one.
double LargestSumAbs(const QorMatrix &A, bool rows) {
  QorVector sums;
  EachLine(A, rows, &sums, SumAbs);
  // Starting at 0 lets an empty matrix give 0, and every sum is nonnegative. With line sums 3, 5
  // and 2 the result is 5. Rows give NormInfinity and columns give Norm1.
  double norm = 0.0;
  for (int k = 1; k <= sums.Size(); ++k)
    if (sums[k] > norm) norm = sums[k];
  return norm;
}

// Column j through the vector operation `change`, written back; its value returned.
template <class Change>
double ChangeColumn(QorMatrix *A, int j, Change change) {
  QorVector column;
  A->GetColumn(j, &column);
  // The change works on a copy of the column, so only the SetColumn below writes the matrix.
  const double value = change(&column);
  A->SetColumn(j, column);
  return value;
}

// Every column of A changed; values[j] receives what the change returns for column j.
template <class Change>
void ChangeColumns(QorMatrix *A, QorVector *values, Change change) {
  ChangeDimensions(A->Columns(), values);
  // If values could not be resized to the column count, no column is changed.
  if (values->Size() != A->Columns()) return;
  for (int j = 1; j <= A->Columns(); ++j) (*values)[j] = ChangeColumn(A, j, change);
}

}  // namespace

// Norms and sums

double QorMatrix::NormInfinity() const { return LargestSumAbs(*this, true); }

double QorMatrix::Norm1() const { return LargestSumAbs(*this, false); }

double QorMatrix::NormFrobenius() const {
  const int n = rows * columns;
  // SqrtSumSqr reads the whole contiguous block from FirstElementAddress; the n < 1 test keeps an
  // empty matrix away from that call.
  return n < 1 ? 0.0 : SqrtSumSqr(n, FirstElementAddress());
}

double QorMatrix::NormSumAbs() const {
  double sum = 0.0;
  const double *a = FirstElementAddress();
  // The loop runs zero times for an empty matrix, so the pointer is never read and the result is
  // 0.
  for (int k = 0; k < rows * columns; ++k) sum += std::fabs(a[k]);
  return sum;
}

double QorMatrix::NormTotal() const {
  const int n = rows * columns;
  // The largest dimension times the largest absolute element. A 2 x 3 matrix whose largest
  // absolute element is 4 gives 3 x 4 = 12.
  return n < 1 ? 0.0 : std::max(rows, columns) * ArrayMaxAbs(n, FirstElementAddress());
}

double QorMatrix::SumOfElements() const {
  double sum = 0.0;
  const double *a = FirstElementAddress();
  for (int k = 0; k < rows * columns; ++k) sum += a[k];
  return sum;
}

// Extremes

double QorMatrix::Max(int *i, int *j) const { return extremes.Whole(*this, QorExtreme::max, i, j); }

double QorMatrix::Min(int *i, int *j) const { return extremes.Whole(*this, QorExtreme::min, i, j); }

double QorMatrix::MaxAbs(int *i, int *j) const {
  return extremes.Whole(*this, QorExtreme::maxAbs, i, j);
}

double QorMatrix::MinAbs(int *i, int *j) const {
  return extremes.Whole(*this, QorExtreme::minAbs, i, j);
}

double QorMatrix::MaxColumn(int j, int *im) const {
  return extremes.Column(*this, j, QorExtreme::max, im, "MaxColumn");
}

double QorMatrix::MaxAbsColumn(int j, int *im) const {
  return extremes.Column(*this, j, QorExtreme::maxAbs, im, "MaxAbsColumn");
}

double QorMatrix::MinColumn(int j, int *im) const {
  return extremes.Column(*this, j, QorExtreme::min, im, "MinColumn");
}

double QorMatrix::MinAbsColumn(int j, int *im) const {
  return extremes.Column(*this, j, QorExtreme::minAbs, im, "MinAbsColumn");
}

double QorMatrix::MaxRow(int i, int *jm) const {
  return extremes.Row(*this, i, QorExtreme::max, jm, "MaxRow");
}

double QorMatrix::MaxAbsRow(int i, int *jm) const {
  return extremes.Row(*this, i, QorExtreme::maxAbs, jm, "MaxAbsRow");
}

double QorMatrix::MinRow(int i, int *jm) const {
  return extremes.Row(*this, i, QorExtreme::min, jm, "MinRow");
}

double QorMatrix::MinAbsRow(int i, int *jm) const {
  return extremes.Row(*this, i, QorExtreme::minAbs, jm, "MinAbsRow");
}

void QorMatrix::MaxEachRow(QorVector *m, QorVectorInt *jm) const {
  extremes.EachRow(*this, QorExtreme::max, m, jm);
}

void QorMatrix::MaxAbsEachRow(QorVector *m, QorVectorInt *jm) const {
  extremes.EachRow(*this, QorExtreme::maxAbs, m, jm);
}

void QorMatrix::MinEachRow(QorVector *m, QorVectorInt *jm) const {
  extremes.EachRow(*this, QorExtreme::min, m, jm);
}

void QorMatrix::MinAbsEachRow(QorVector *m, QorVectorInt *jm) const {
  extremes.EachRow(*this, QorExtreme::minAbs, m, jm);
}

void QorMatrix::MaxEachColumn(QorVector *m, QorVectorInt *im) const {
  extremes.EachColumn(*this, QorExtreme::max, m, im);
}

void QorMatrix::MaxAbsEachColumn(QorVector *m, QorVectorInt *im) const {
  extremes.EachColumn(*this, QorExtreme::maxAbs, m, im);
}

void QorMatrix::MinEachColumn(QorVector *m, QorVectorInt *im) const {
  extremes.EachColumn(*this, QorExtreme::min, m, im);
}

void QorMatrix::MinAbsEachColumn(QorVector *m, QorVectorInt *im) const {
  extremes.EachColumn(*this, QorExtreme::minAbs, m, im);
}

// Row and column vectors

void QorMatrix::GetRowsSum(QorVector *v) const {
  // Each of these row and column functions resizes v to the line count through EachLine before
  // filling it.
  EachLine(*this, true, v, [](const QorVector &x) { return x.SumElements(); });
}

void QorMatrix::GetRowsSumAbs(QorVector *v) const { EachLine(*this, true, v, SumAbs); }

void QorMatrix::GetRowsNorm2(QorVector *v) const {
  EachLine(*this, true, v, [](const QorVector &x) { return x.Norm2(); });
}

void QorMatrix::GetColumnsSum(QorVector *v) const {
  EachLine(*this, false, v, [](const QorVector &x) { return x.SumElements(); });
}

void QorMatrix::GetColumnsSumAbs(QorVector *v) const { EachLine(*this, false, v, SumAbs); }

void QorMatrix::GetColumnsNorm2(QorVector *v) const {
  EachLine(*this, false, v, [](const QorVector &x) { return x.Norm2(); });
}

// Normalization

double QorMatrix::NormalizeRow(int i) {
  if (!Fits(i, rows, "NormalizeRow")) return 0.0;
  QorVector row;
  GetRow(i, &row);
  // Normalize changes the copied row and returns the norm; SetRow then writes the row back.
  const double norm = Normalize(&row);
  SetRow(i, row);
  return norm;
}

double QorMatrix::NormalizeColumn(int j) {
  if (!Fits(j, columns, "NormalizeColumn")) return 0.0;
  return ChangeColumn(this, j, [](QorVector *v) { return Normalize(v); });
}

double QorMatrix::CenterColumn(int j) {
  if (!Fits(j, columns, "NormalizeColumn")) return 0.0;
  // Returns what SubtractMean returns for the column, which is what ChangeColumn passes back.
  return ChangeColumn(this, j, [](QorVector *v) { return SubtractMean(v); });
}

void QorMatrix::NormalizeColumn(int j, double *mean, double *norm) {
  if (!Fits(j, columns, "NormalizeColumn")) return;
  // CenterAndNormalize writes mean and norm directly. The lambda returns *norm only to satisfy
  // ChangeColumn, whose result is discarded. An index outside the matrix leaves mean and norm
  // untouched.
  ChangeColumn(this, j, [&](QorVector *v) {
    CenterAndNormalize(v, mean, norm);
    return *norm;
  });
}

// A zero last element would fill the row with infinities and NaNs: that row is left alone.
void QorMatrix::DivideRowsByLastColumn() {
  for (int i = 1; i <= rows; ++i) {
    double *row = rowTable[i];
    if (row[columns] == 0.0) continue;
    // Rows (2, 4, 2) give c = 0.5 and become (1, 2, 1). The last element is set to exactly 1.0
    // rather than computed as c times itself.
    const double c = 1.0 / row[columns];
    for (int j = 1; j < columns; ++j) row[j] = c * row[j];
    row[columns] = 1.0;
  }
}

void NormalizeRows(QorMatrix *A, QorVector *norms) {
  ChangeDimensions(A->Rows(), norms);
  // If norms could not be resized to the row count, no row is normalized.
  if (norms->Size() != A->Rows()) return;
  for (int i = 1; i <= A->Rows(); ++i) (*norms)[i] = A->NormalizeRow(i);
}

void NormalizeRows(QorMatrix *A) {
  // The norms are collected and then dropped.
  QorVector norms;
  NormalizeRows(A, &norms);
}

void NormalizeColumns(QorMatrix *A, QorVector *norms) {
  ChangeColumns(A, norms, [](QorVector *v) { return Normalize(v); });
}

void NormalizeColumns(QorMatrix *A) {
  QorVector norms;
  NormalizeColumns(A, &norms);
}

void CenterColumns(QorMatrix *A, QorVector *means) {
  ChangeColumns(A, means, [](QorVector *v) { return SubtractMean(v); });
}

void CenterColumns(QorMatrix *A) {
  QorVector means;
  CenterColumns(A, &means);
}

void CenterAndNormalizeColumns(QorMatrix *A, QorVector *means, QorVector *norms) {
  ChangeDimensions(A->Columns(), means);
  ChangeDimensions(A->Columns(), norms);
  // Both vectors must have one slot per column before any column is changed. Each column's mean
  // and norm are then written straight into their slots.
  if (means->Size() != A->Columns() || norms->Size() != A->Columns()) return;
  for (int j = 1; j <= A->Columns(); ++j) A->NormalizeColumn(j, &(*means)[j], &(*norms)[j]);
}

void CenterAndNormalizeColumns(QorMatrix *A) {
  QorVector means, norms;
  CenterAndNormalizeColumns(A, &means, &norms);
}
