/*
 * Keeps a sparse vector as parallel position and value lists with its dimension and count, and
 * forms sums, differences and scalar products by scattering one operand into dense scratch arrays
 * supplied by the caller. A combination writes values into work, flags positions in mark and
 * records them in list, gathers the flagged ones in list order, then sets work and mark back to 0
 * at every input position so that the scratch can serve the next call. Results are built in
 * separate lists and exchanged in at the end, which lets an output be one of the inputs.
 */
#include "foundation/vector_sparse.h"

#include <algorithm>

#include "foundation/messages.h"

namespace {

const char *const sparseClassText = "QorVectorSparse class\n";
// The pattern functions report under the dense vector's class text, since their arguments are
// plain vectors.
const char *const patternClassText = "QorVector class\n";

void ReportDimensionFailure(const char *classText, const char *operation) {
  QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
}

// A sparse pattern: positions with the values at them.
struct Pattern {
  // Holds references only, so a Pattern must not outlive the lists it was built from.
  const QorVectorInt &positions;
  const QorVector &values;
  int Count() const { return positions.Size(); }
};

// An empty list passes; positions must lie in 1..n because they index the scratch arrays directly.
bool PositionsWithin(const QorVectorInt &positions, int n) {
  for (int k = 1; k <= positions.Size(); k++)
    if (positions[k] < 1 || positions[k] > n) return false;
  return true;
}

// The list must hold every position of both patterns.
bool ListLongEnough(QorVectorInt *list, int needed) {
  // The list is lengthened without clearing, since every slot used is written first; false tells
  // that the lengthening failed.
  if (list->Size() < needed) ChangeDimensions(needed, list, 1);
  return list->Size() >= needed;
}

// (iR, vR) = a + sign b through the scratch, which is 0 at every position of a and b on entry
// and on exit. The pattern with more stored elements (b on equal counts) is scattered first,
// so its positions lead the result; the other's new positions follow in their order.
void CombinePatterns(QorVectorInt &mark, QorVectorInt &list, QorVector &work, Pattern a, Pattern b,
                     bool subtract, bool dropZeros, QorVectorInt *iR, QorVector *vR) {
  // Ties scatter b first. For a subtraction the first pattern is negated when it is b, and the
  // second is subtracted when it is b, so the result is a - b. With a = {2: 5} and b = {2: 5, 4:
  // 1}, b goes in as -5 and -1, a then adds 5 at 2, and with dropZeros the result is {4: -1}.
  const bool aFirst = b.Count() < a.Count();
  const Pattern &first = aFirst ? a : b;
  const Pattern &second = aFirst ? b : a;
  const bool negateFirst = subtract && !aFirst;
  const bool subtractSecond = subtract && aFirst;
  int listed = 0;
  for (int k = 1; k <= first.Count(); k++) {
    const int p = first.positions[k];
    work[p] = negateFirst ? -first.values[k] : first.values[k];
    list[++listed] = p;
    mark[p] = 1;
  }
  for (int k = 1; k <= second.Count(); k++) {
    const int p = second.positions[k];
    if (mark[p] == 0) {
      mark[p] = 1;
      list[++listed] = p;
    }
    if (subtractSecond)
      work[p] -= second.values[k];
    else
      work[p] += second.values[k];
    // Only the second pass drops zeros: a zero stored in the first pattern at a position the
    // second lacks stays in the result.
    if (dropZeros && work[p] == 0) mark[p] = 0;
  }
  int kept = 0;
  // The kept positions are counted before the outputs are sized; if either resize fails, nothing
  // is gathered, but the scratch is still reset.
  for (int k = 1; k <= listed; k++) kept += mark[list[k]] == 1;
  ChangeDimensions(kept, iR, 1);
  ChangeDimensions(kept, vR, 1);
  if (iR->Size() == kept && vR->Size() == kept) {
    for (int k = 1, r = 0; k <= listed; k++) {
      const int p = list[k];
      if (mark[p] != 1) continue;
      (*iR)[++r] = p;
      (*vR)[r] = work[p];
    }
  }
  // The reset walks both inputs' positions, dropped ones included, which is why the outputs must
  // not be those lists: they are read again after the results are written.
  for (const Pattern *pattern : {&a, &b}) {
    for (int k = 1; k <= pattern->Count(); k++) {
      work[pattern->positions[k]] = 0;
      mark[pattern->positions[k]] = 0;
    }
  }
}

// The checked pattern form: lists of equal lengths, positions within the scratch, results
// through locals when they are also arguments.
void CombineCheckedPatterns(QorVectorInt &mark, QorVectorInt &list, QorVector &work,
                            const QorVectorInt &ia, const QorVector &va, const QorVectorInt &ib,
                            const QorVector &vb, QorVectorInt *iR, QorVector *vR, bool subtract,
                            int dropZeros, const char *operation) {
  if (ia.Size() != va.Size() || ib.Size() != vb.Size()) {
    ReportDimensionFailure(patternClassText, operation);
    return;
  }
  // Positions are checked against the shorter scratch array, since both are indexed by them.
  const int reach = std::min(mark.Size(), work.Size());
  if (!PositionsWithin(ia, reach) || !PositionsWithin(ib, reach)) {
    QorReportError(patternClassText, QOR_INDEX_OUT_OF_RANGE, qorKindFunction, operation);
    return;
  }
  // list must hold every position of both patterns, the most that the first two passes can record.
  if (!ListLongEnough(&list, ia.Size() + ib.Size())) return;
  const int iNumber = iR->GetObjectNumber(), vNumber = vR->GetObjectNumber();
  // Aliasing is found by object numbers; any match sends the result through local lists exchanged
  // in afterwards, so that the inputs stay whole while the reset reads them.
  const bool aliased = iNumber == ia.GetObjectNumber() || iNumber == ib.GetObjectNumber() ||
                       vNumber == va.GetObjectNumber() || vNumber == vb.GetObjectNumber();
  if (!aliased) {
    CombinePatterns(mark, list, work, {ia, va}, {ib, vb}, subtract, dropZeros, iR, vR);
    return;
  }
  QorVectorInt positions;
  QorVector values;
  CombinePatterns(mark, list, work, {ia, va}, {ib, vb}, subtract, dropZeros, &positions, &values);
  ExchangeStorage(iR, &positions);
  ExchangeStorage(vR, &values);
}

}  // namespace

QorVectorSparse::QorVectorSparse() : objectNumber(NewObjectNumber()) {}

QorVectorSparse::~QorVectorSparse() { CountDestroyedObject(); }

void QorVectorSparse::operator()(int n, const QorVectorInt &newPositions,
                                 const QorVector &newValues) {
  if (newPositions.Size() != newValues.Size()) {
    ReportDimensionFailure(sparseClassText, "operator ()");
    return;
  }
  // The positions index dense vectors and scratch arrays of dimension n: they must lie within.
  if (!PositionsWithin(newPositions, n)) {
    QorReportError(sparseClassText, QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "operator ()");
    return;
  }
  // The copies are checked after the assignments: a copy that came up short empties the vector
  // rather than leaving lists of different lengths.
  positions = newPositions;
  values = newValues;
  if (positions.Size() != newPositions.Size() || values.Size() != newValues.Size()) {
    MakeEmpty(&positions);
    MakeEmpty(&values);
    dimension = count = 0;
    return;
  }
  dimension = n;
  count = positions.Size();
}

void QorVectorSparse::QorPrint() {
  // A vector of dimension 0 prints its header only; otherwise each stored element is listed with
  // its position and value.
  QorPrintMessage("\nQorVector No.%d", objectNumber);
  QorPrintMessage("\nSize %d\n", dimension);
  if (dimension == 0) return;
  for (int k = 1; k <= count; k++) QorPrintMessage("\n%5d %5d %22.14e", k, positions[k], values[k]);
}

void ExchangeStorage(QorVectorSparse *a, QorVectorSparse *b) {
  // Exchanging a vector with itself is skipped; object numbers stay with their objects.
  if (a == b) return;
  std::swap(a->dimension, b->dimension);
  std::swap(a->count, b->count);
  ExchangeStorage(&a->positions, &b->positions);
  ExchangeStorage(&a->values, &b->values);
}

double TProduct(const QorVector &x, const QorVectorSparse &s) {
  if (x.Size() != s.Dimension()) {
    ReportDimensionFailure(sparseClassText, "TProduct");
    return 0;
  }
  const QorVectorInt &positions = s.Positions();
  const QorVector &values = s.Values();
  double sum = 0;
  // The cost follows the stored count. With x = (1, 2, 3) and positions {3, 1} holding {10, 5},
  // the sum is 3 × 10 + 1 × 5 = 35.
  for (int k = 1; k <= s.Count(); k++) sum += x[positions[k]] * values[k];
  return sum;
}

double TProduct(const QorVectorSparse &s, const QorVector &x) { return TProduct(x, s); }

double TProduct(QorVector *work, const QorVectorSparse &a, const QorVectorSparse &b) {
  if (a.Dimension() != b.Dimension() || work->Size() < a.Dimension()) {
    ReportDimensionFailure(sparseClassText, "TProduct");
    return 0;
  }
  // On equal counts b is scattered, as the test is strict; the sum then runs over the other's
  // positions only, and a position stored in just one vector adds 0 because work is 0 there.
  const QorVectorSparse &scattered = a.Count() > b.Count() ? a : b;
  const QorVectorSparse &other = a.Count() > b.Count() ? b : a;
  QorVector &w = *work;
  for (int k = 1; k <= scattered.Count(); k++) w[scattered.Positions()[k]] = scattered.Values()[k];
  double sum = 0;
  for (int k = 1; k <= other.Count(); k++) sum += w[other.Positions()[k]] * other.Values()[k];
  // Clearing the scattered positions returns work to 0 there, as the next call expects.
  for (int k = 1; k <= scattered.Count(); k++) w[scattered.Positions()[k]] = 0;
  return sum;
}

void QorVectorSparse::Combine(QorVectorInt *marks, QorVectorInt *list, QorVector *work,
                              const QorVectorSparse &a, const QorVectorSparse &b,
                              QorVectorSparse *c, bool subtract, int dropZeros) {
  const int n = a.Dimension();
  // Both kinds of combination report under the name Sum. Positions already lie within n, as
  // operator() requires, so only the scratch sizes need checking.
  if (b.Dimension() != n || marks->Size() < n || work->Size() < n) {
    ReportDimensionFailure(sparseClassText, "Sum");
    return;
  }
  if (!ListLongEnough(list, a.Count() + b.Count())) return;
  // The result is formed in lists of its own and only then taken in, so c may be a or b.
  QorVectorInt positions;
  QorVector values;
  CombinePatterns(*marks, *list, *work, {a.positions, a.values}, {b.positions, b.values}, subtract,
                  dropZeros, &positions, &values);
  // Differing sizes mean an output resize failed; c is then left as it was.
  if (positions.Size() != values.Size()) return;
  ExchangeStorage(&c->positions, &positions);
  ExchangeStorage(&c->values, &values);
  // a and b were read whole before the exchanges, so c may be either of them.
  c->dimension = n;
  c->count = c->positions.Size();
}

void Sum(QorVectorInt *marks, QorVectorInt *list, QorVector *work, const QorVectorSparse &a,
         const QorVectorSparse &b, QorVectorSparse *c, int dropZeros) {
  QorVectorSparse::Combine(marks, list, work, a, b, c, false, dropZeros);
}

void Difference(QorVectorInt *marks, QorVectorInt *list, QorVector *work, const QorVectorSparse &a,
                const QorVectorSparse &b, QorVectorSparse *c, int dropZeros) {
  QorVectorSparse::Combine(marks, list, work, a, b, c, true, dropZeros);
}

void SparseSum(QorVectorInt &mark, QorVectorInt &list, QorVector &work, const QorVectorInt &ia,
               const QorVector &va, const QorVectorInt &ib, const QorVector &vb, QorVectorInt *iR,
               QorVector *vR, int dropZeros) {
  CombineCheckedPatterns(mark, list, work, ia, va, ib, vb, iR, vR, false, dropZeros, "SparseSum");
}

void SparseDifference(QorVectorInt &mark, QorVectorInt &list, QorVector &work,
                      const QorVectorInt &ia, const QorVector &va, const QorVectorInt &ib,
                      const QorVector &vb, QorVectorInt *iR, QorVector *vR, int dropZeros) {
  CombineCheckedPatterns(mark, list, work, ia, va, ib, vb, iR, vR, true, dropZeros,
                         "SparseDifference");
}
