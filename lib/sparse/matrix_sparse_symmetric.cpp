/*
 * Keeps a square symmetric matrix as one singly linked list for each row, holding only elements on
 * or below the diagonal in increasing column order; heads has rows + 1 slots and is used from
 * index 1. operator() folds (i, j) into the lower triangle and finds or inserts the element in
 * order, so every list stays sorted. Product reads each off-diagonal element once and applies it
 * to both mirrored positions. Solve runs conjugate gradients on top of Product, and QorPrint walks
 * each sorted list in one pass.
 */
#include "sparse/matrix_sparse_symmetric.h"

#include <algorithm>
#include <new>
#include <utility>

#include "foundation/array_kernels.h"
#include "foundation/vector_results.h"
#include "foundation/vector_storage.h"

using namespace qor_vector_results;

namespace {

const char *const classText = "class QorMatrixSparseSymmetric\n";

void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(classText, message, kind, operation);
}

// 2^-52: the solve stops once |r|^2 falls to (|b| 2^-52)^2.
constexpr double relativeTolerance = 2.220446049250313e-16;

}  // namespace

QorMatrixSparseSymmetric::QorMatrixSparseSymmetric(int rows, int columns)
    : objectNumber(NewObjectNumber()) {
  // Rows or columns below 1 leave heads null and rows 0, the empty matrix that Deinitialize skips
  // and operator() reports on every index.
  if (rows < 1 || columns < 1) return;
  if (rows != columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "Initialize");
    return;
  }
  // The () value-initializes every slot, so each row list starts empty.
  heads = new (std::nothrow) Element *[static_cast<size_t>(rows) + 1]();
  if (heads == nullptr) {
    Report(QOR_NO_ROOM_IN_HEAP, qorKindFunction, "Initialize");
    return;
  }
  // The sizes are set only after the allocation succeeds, so a failure leaves the empty matrix.
  this->rows = rows;
  this->columns = columns;
}

QorMatrixSparseSymmetric::~QorMatrixSparseSymmetric() {
  Deinitialize();
  CountDestroyedObject();
}

void QorMatrixSparseSymmetric::Deinitialize() {
  if (heads == nullptr) return;
  for (int i = 1; i <= rows; ++i) {
    for (Element *e = heads[i]; e != nullptr;) {
      Element *next = e->next;
      delete e;
      e = next;
    }
    heads[i] = nullptr;
  }
  delete[] heads;
  heads = nullptr;
  rows = columns = 0;
}

QorMatrixSparseSymmetric::Element *QorMatrixSparseSymmetric::InsertElement(int i, int j,
                                                                           Element *before) {
  Element *e = new (std::nothrow) Element{j, 0.0, nullptr};
  if (e == nullptr) {
    Report(QOR_NO_ROOM_IN_HEAP, qorKindFunction, "InsertElement");
    return nullptr;
  }
  // Going through a pointer to the link lets one statement insert at the head or after before; the
  // caller passes before as the last element with a column below j, which keeps the list sorted.
  Element **link = before == nullptr ? &heads[i] : &before->next;
  e->next = *link;
  *link = e;
  return e;
}

// Even a read of an absent element inserts it with value 0, so the lists grow with every distinct
// (i, j) touched.
double &QorMatrixSparseSymmetric::operator()(int i, int j) {
  if (i < 1 || i > rows || j < 1 || j > columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "()");
    return qor_vector_storage::Scratch<double>();
  }
  // (2, 5) becomes (5, 2), since only the lower triangle is stored.
  if (i < j) std::swap(i, j);
  // The walk stops at column j or at the last element before a greater column.
  Element *before = nullptr;
  // Row 5 holding columns 1, 3, 4 and j = 2: the walk leaves before at column 1 and stops at
  // column 3, and the new element goes between them.
  for (Element *e = heads[i]; e != nullptr && e->column <= j; e = e->next) {
    if (e->column == j) return e->value;
    before = e;
  }
  Element *inserted = InsertElement(i, j, before);
  return inserted != nullptr ? inserted->value : qor_vector_storage::Scratch<double>();
}

void Product(const QorMatrixSparseSymmetric &A, const QorVector &x, QorVector *y) {
  if (x.Size() != A.columns) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "Product");
    return;
  }
  IntoResult(SameObject(x, *y), y, [&](QorVector *result) {
    // The rows below only add with +=, so they rely on the resize leaving every element 0.
    if (!ResizedTo(A.rows, result, 0)) return;
    const double *xs = x.Elements();
    double *ys = result->Elements();
    for (int i = 1; i <= A.rows; ++i)
      for (const auto *e = A.heads[i]; e != nullptr; e = e->next) {
        const int j = e->column;
        // A diagonal element counts once; an element (3, 1) of value v adds v x1 to y3 and v x3 to
        // y1.
        if (j == i) {
          ys[i] += e->value * xs[i];
        } else {
          ys[i] += e->value * xs[j];
          ys[j] += e->value * xs[i];
        }
      }
  });
}

// A zero curvature p^T A p is reported and ends the solve with x at the last iterate, where
// going on would divide by it.
void Solve(const QorMatrixSparseSymmetric &A, const QorVector &b, QorVector *x) {
  const int n = A.rows;
  if (b.Size() != n) {
    QorFatalError("%s%sSolve", errorMessages[QOR_DIMENSION_CHECK_FAILURE], qorKindFunction);
    return;
  }
  // x is overwritten during the solve, so b is copied first when both are one object.
  if (SameObject(b, *x)) {
    const QorVector rightHandSide(b);
    Solve(A, rightHandSide, x);
    return;
  }
  // The norm is taken before the empty check because that call reports an empty right-hand side.
  const double bNorm = SqrtSumSqr(n, b.FirstElementAddress());
  if (n < 1) return;  // the norm has reported the empty right-hand side
  // Squared, because it is compared with r.r rather than with |r|.
  const double tolerance = (bNorm * relativeTolerance) * (bNorm * relativeTolerance);
  // n = 5 allows 10 iterations, n = 30 allows 50.
  const int limit = std::min(n + 20, 2 * n);
  if (x->Size() != n && !ResizedTo(n, x, 0)) return;

  QorVector r(n), p(n), q(n);
  double *rs = r.FirstElementAddress(), *ps = p.FirstElementAddress();
  double *qs = q.FirstElementAddress(), *xs = x->FirstElementAddress();
  // r = b - A x from the starting x.
  Product(A, *x, &q);
  ArrayDifference(n, b.FirstElementAddress(), qs, rs);
  p = r;
  double rr = ArrayDot(n, rs, rs);
  double beta = 0.0;
  for (int iteration = 1; iteration <= limit; ++iteration) {
    // An exact zero residual means x already solves the system.
    if (rr == 0.0) return;
    // From the second iteration p = r + beta p; the first p is r itself.
    if (iteration > 1) ArrayAddScaled(n, rs, beta, ps, ps);
    Product(A, p, &q);
    const double pq = ArrayDot(n, ps, qs);
    // Only an exact zero stops here.
    if (pq == 0.0) {
      QorFatalError("%s", "The QorMatrixSparseSymmetric is not definite positive");
      return;
    }
    const double alpha = rr / pq;
    ArrayAddScaled(n, xs, alpha, ps, xs);
    // r + (-alpha) q rounds exactly as r - alpha q.
    ArrayAddScaled(n, rs, -alpha, qs, rs);
    const double rrNext = ArrayDot(n, rs, rs);
    if (rrNext <= tolerance) return;
    beta = rrNext / rr;
    rr = rrNext;
  }
  // Reached only when the limit ends the loop; x keeps the last iterate.
  QorPrintIfEnabled("Too many iterations in Solve");
}

// Prints the lower triangle row by row with an asterisk for each absent element, advancing one
// pointer per row, which needs the lists in column order.
void QorMatrixSparseSymmetric::QorPrint() {
  QorPrintMessage("\nQorMatrixSparseSymm No.%d", objectNumber);
  QorPrintMessage("\nrows %d columns %d\n", rows, columns);
  for (int i = 1; i <= rows; ++i) {
    const Element *e = heads[i];
    for (int j = 1; j <= i; ++j) {
      if (e != nullptr && e->column == j) {
        QorPrintMessage(" %22.14e", e->value);
        e = e->next;
      } else {
        QorPrintMessage("           *           ");
      }
    }
    QorPrintMessage("\n");
  }
}
