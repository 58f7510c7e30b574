/*
 * Arithmetic, products, row and column norms, triangular solves, condition estimates and reshaping
 * for a sparse matrix stored as an array of row heads, each a singly linked list of elements in
 * ascending column order, with rows and columns counted from 1. Products with a sparse result go
 * through BuildSparse, which fills each row in a RowAccumulator and installs the new lists only at
 * the end through the friend class QorSparseProducts. Products with a dense result go through
 * DenseResult, and vector products go through VectorProduct; both use a local result when the
 * result is also an operand. Reshaping moves list heads and relinks elements instead of copying
 * values, and many of these members end with ResetScan.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/array_kernels.h"
#include "foundation/machine.h"
#include "matrix/matrix.h"
#include "matrix/matrix_sparse.h"
#include "matrix/sparse_rows.h"

using qor_sparse_rows::classText;

namespace {

// Errors reported here go to QorReportError under the sparse row helpers' class text, with the
// kind telling an operator from a function.
void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(classText, message, kind, operation);
}

// Shape mismatches of the named functions and members, reported as function failures.
void ReportDimension(const char *operation) {
  Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
}

// The rows of a sparse result, built one at a time: each position that receives a term starts
// at 0.0 and adds its terms in the order they come, as the reference operator would, and
// becomes an element even when the terms cancel.
class RowAccumulator {
 public:
  // Slots run from 0 to columns so that a column number k indexes directly; touched_ marks which k
  // are already in positions_, so a column that receives several terms is listed once.
  explicit RowAccumulator(int columns)
      : sum_(static_cast<size_t>(columns) + 1, 0.0), touched_(static_cast<size_t>(columns) + 1) {}

  // k must lie in 1..columns. The first term at k records the column; later terms only add, so the
  // sum follows the order of the Add calls.
  void Add(int k, double term) {
    if (!touched_[k]) {
      touched_[k] = 1;
      positions_.push_back(k);
    }
    sum_[k] += term;
  }
  // The row so far becomes the list at *head; false after a report.
  bool Flush(QorSparseElement **head) {
    // Sorting gives the list its ascending column order whatever order the terms arrived in: terms
    // at columns 5, 2, 3 give a list 2, 3, 5.
    std::sort(positions_.begin(), positions_.end());
    // After a failed allocation no more elements are made, but the loop still clears every touched
    // slot, so the accumulator is empty for the next row.
    bool made = true;
    for (int k : positions_) {
      if (made) {
        *head = qor_sparse_rows::NewElement(k, sum_[k], nullptr, classText, "InsertElement");
        made = *head != nullptr;
        // head then points at the new element's next link, so the following element is appended
        // after it.
        if (made) head = &(*head)->next;
      }
      sum_[k] = 0.0;
      touched_[k] = 0;
    }
    positions_.clear();
    return made;
  }

 private:
  // Running sums by column; a slot returns to 0.0 when its row is flushed.
  std::vector<double> sum_;
  // 1 for the columns that have a term in the current row.
  std::vector<char> touched_;
  // Columns of the current row in the order they were first reached.
  std::vector<int> positions_;
};

// Builds a rows x columns sparse result row by row into new lists, so that the operands, which
// may be the result itself, are read whole before it changes.
template <class FillRow>
void BuildSparse(int rows, int columns, QorMatrixSparse *C, FillRow fillRow);

// The start of a forward sweep (the first component not 0.0) and of a backward one (the
// last); n + 1 and 0 when b is all zeros.
int FirstNonZero(const QorVector &b) {
  int i = 1;
  while (i <= b.Size() && b[i] == 0.0) ++i;
  return i;
}

int LastNonZero(const QorVector &b) {
  int i = b.Size();
  while (i >= 1 && b[i] == 0.0) --i;
  return i;
}

}  // namespace

// The one friend through which the free functions build their results.
class QorSparseProducts {
 public:
  // Row heads of A, indexed by row number.
  static QorSparseElement *const *Heads(const QorMatrixSparse &A) { return A.rowHeads; }
  // A fresh head array for the given number of rows, or null after a report.
  static QorSparseElement **NewHeads(int rows) {
    return qor_sparse_rows::NewHeads(rows, classText);
  }
  // Hands the heads to C as its new storage with the given shape.
  static void Install(QorMatrixSparse *C, QorSparseElement **heads, int rows, int columns) {
    C->Install(heads, rows, columns);
  }
  static QorSparseElement **TransposedLists(const QorMatrixSparse &A) {
    return A.TransposedLists();
  }
};

namespace {

template <class FillRow>
void BuildSparse(int rows, int columns, QorMatrixSparse *C, FillRow fillRow) {
  // If the head array cannot be made, C is left as it was.
  QorSparseElement **heads = QorSparseProducts::NewHeads(rows);
  if (heads == nullptr) return;
  RowAccumulator accumulator(columns);
  for (int i = 1; i <= rows; ++i) {
    fillRow(i, &accumulator);
    // After a failed allocation the later rows stay as NewHeads made them, and what was built is
    // still installed, so C takes the new shape whenever the head array exists.
    if (!accumulator.Flush(&heads[i])) break;
  }
  QorSparseProducts::Install(C, heads, rows, columns);
}

// Lets the free functions below read row heads through the friend.
QorSparseElement *const *Heads(const QorMatrixSparse &A) { return QorSparseProducts::Heads(A); }

// The transposed lists of A, deleted with the object.
class Transposed {
 public:
  // The transpose has one row per column of A; a failed copy leaves heads_ null, which Valid
  // reports.
  explicit Transposed(const QorMatrixSparse &A)
      : heads_(QorSparseProducts::TransposedLists(A)), rows_(A.Columns()) {}
  Transposed(const Transposed &) = delete;
  Transposed &operator=(const Transposed &) = delete;
  ~Transposed() { qor_sparse_rows::DeleteRows(heads_, rows_); }
  bool Valid() const { return heads_ != nullptr; }
  // Row j lists, in ascending order, the rows of A that hold column j, with A's values.
  const QorSparseElement *Row(int j) const { return heads_[j]; }

 private:
  QorSparseElement **heads_;
  int rows_;
};

// A dense result of the given shape, or a local one when it is also an operand; the local
// one is exchanged in at the end.
class DenseResult {
 public:
  // When aliased, C keeps its contents while the operands are read, and the local matrix takes the
  // new shape instead.
  DenseResult(int rows, int columns, QorMatrix *C, bool aliased) : C_(C), aliased_(aliased) {
    ChangeDimensions(rows, columns, aliased ? &local_ : C);
  }
  // Where the product loops write their terms.
  QorMatrix &operator*() { return aliased_ ? local_ : *C_; }
  // False when the result could not be given its shape (reported).
  bool Ready(int rows, int columns) {
    // The shape is only compared here; ChangeDimensions is the one that would have failed.
    return (**this).Rows() == rows && (**this).Columns() == columns;
  }
  ~DenseResult() {
    // The finished local result moves into C only at destruction, after the loops that read the
    // operand have ended.
    if (aliased_) ExchangeStorage(C_, &local_);
  }

 private:
  QorMatrix local_;
  QorMatrix *C_;
  bool aliased_;
};

}  // namespace

// Arithmetic

void QorMatrixSparse::Accumulate(const QorMatrixSparse &B, bool subtract) {
  // Adds or subtracts B element by element; a position missing here is inserted, and a sum that
  // cancels to 0.0 stays stored.
  for (int i = 1; i <= rows; ++i) {
    // B's row is walked in column order and link resumes from the last position found, so one pass
    // along this row serves all of B's elements.
    QorSparseElement **link = &rowHeads[i];
    for (const QorSparseElement *b = B.rowHeads[i]; b; b = b->next) {
      link = qor_sparse_rows::LinkOf(link, b->column);
      double *value = qor_sparse_rows::FindOrInsert(link, b->column, nullptr, classText);
      // A failed insertion stops the whole operation, leaving earlier rows, and part of this one,
      // already changed.
      if (value == nullptr) return;
      if (subtract)
        *value -= b->value;
      else
        *value += b->value;
    }
  }
}

QorMatrixSparse &QorMatrixSparse::operator+=(const QorMatrixSparse &B) {
  // On a shape mismatch the matrix is left unchanged and returned as is.
  if (rows != B.rows || columns != B.columns)
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "+=");
  else
    Accumulate(B, false);
  return *this;
}

QorMatrixSparse &QorMatrixSparse::operator-=(const QorMatrixSparse &B) {
  if (rows != B.rows || columns != B.columns)
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "-=");
  else
    Accumulate(B, true);
  return *this;
}

QorMatrixSparse operator+(const QorMatrixSparse &A, const QorMatrixSparse &B) {
  if (A.Rows() != B.Rows() || A.Columns() != B.Columns()) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "+");
    // A mismatch yields a default-constructed matrix after the report.
    return QorMatrixSparse();
  }
  // C starts as a copy of A, so the result's pattern is the union of both patterns.
  QorMatrixSparse C(A);
  C += B;
  return C;
}

QorMatrixSparse operator-(const QorMatrixSparse &A, const QorMatrixSparse &B) {
  if (A.Rows() != B.Rows() || A.Columns() != B.Columns()) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "-");
    return QorMatrixSparse();
  }
  QorMatrixSparse C(A);
  C -= B;
  return C;
}

// Scales the stored values in place; c = 0 keeps every element, now holding 0.0.
void Product(double c, QorMatrixSparse *A) {
  for (int i = 1; i <= A->Rows(); ++i)
    for (QorSparseElement *e = A->GetRowHead(i); e; e = e->next) e->value *= c;
}

// Products with vectors

namespace {

// x must have `needed` elements; y (re-sized to n, zeroed) receives fill's result, through a
// local vector when y is x.
template <class Fill>
void VectorProduct(const QorVector &x, QorVector *y, int needed, int n, const char *operation,
                   Fill fill) {
  // y is untouched when x has the wrong length.
  if (x.Size() != needed) {
    ReportDimension(operation);
    return;
  }
  QorVector local;
  // Object numbers tell whether x and y are the same vector; if so, fill reads x while writing
  // local, and local replaces y's storage only afterwards.
  QorVector *result = x.GetObjectNumber() == y->GetObjectNumber() ? &local : y;
  ChangeDimensions(n, result);
  if (result->Size() != n) return;
  fill(result);
  if (result == &local) ExchangeStorage(y, &local);
}

// What a product returning a vector does: marker constructor, fill, mark.
QorVector TemporaryProduct(const QorMatrixSparse &A, const QorVector &x,
                           void (*product)(const QorMatrixSparse &, const QorVector &,
                                           QorVector *)) {
  QorVector y('*', 0);
  product(A, x, &y);
  y.MarkTemporary();
  return y;
}

}  // namespace

void Product(const QorMatrixSparse &A, const QorVector &x, QorVector *y) {
  // y_i is the dot product of row i with x, reading x only at stored columns: row 2 holding 3 at
  // column 1 and -1 at column 4, with x = (2, 0, 0, 5), gives y_2 = 6 - 5 = 1.
  VectorProduct(x, y, A.Columns(), A.Rows(), "Product", [&](QorVector *result) {
    for (int i = 1; i <= A.Rows(); ++i) {
      double sum = 0.0;
      for (const QorSparseElement *e = Heads(A)[i]; e; e = e->next) sum += e->value * x[e->column];
      (*result)[i] = sum;
    }
  });
}

// Passing x as both operand and result makes VectorProduct compute into a local vector, so x is
// overwritten only when the product is done.
void Product(const QorMatrixSparse &A, QorVector *x) { Product(A, *x, x); }

QorVector operator*(const QorMatrixSparse &A, const QorVector &x) {
  // The function pointer type picks the three-argument Product overload.
  return TemporaryProduct(A, x, Product);
}

void TProduct(const QorMatrixSparse &A, const QorVector &x, QorVector *y) {
  // y = A^T x, scattered: each element a_ij adds a_ij x_i into y_j, so the result must start at
  // zero and row i's terms land in different components.
  VectorProduct(x, y, A.Rows(), A.Columns(), "TProduct", [&](QorVector *result) {
    for (int i = 1; i <= A.Rows(); ++i)
      for (const QorSparseElement *e = Heads(A)[i]; e; e = e->next)
        (*result)[e->column] += e->value * x[i];
  });
}

void TProduct(const QorMatrixSparse &A, QorVector *x) { TProduct(A, *x, x); }

QorVector TProduct(const QorMatrixSparse &A, const QorVector &x) {
  return TemporaryProduct(A, x, TProduct);
}

// Products with matrices

void Product(const QorMatrixSparse &A, const QorMatrixSparse &B, QorMatrix *C) {
  if (A.Columns() != B.Rows()) {
    ReportDimension("Product");
    return;
  }
  // Both operands are sparse, so a dense C can never be one of them and the result is written in
  // place.
  DenseResult result(A.Rows(), B.Columns(), C, false);
  if (!result.Ready(A.Rows(), B.Columns())) return;
  QorMatrix &R = *result;
  // Row i of the result gathers a_ik times row k of B by adding into R, so the sum counts on R
  // holding zeros once its shape is set.
  for (int i = 1; i <= A.Rows(); ++i)
    for (const QorSparseElement *a = Heads(A)[i]; a; a = a->next)
      for (const QorSparseElement *b = Heads(B)[a->column]; b; b = b->next)
        R[i][b->column] += b->value * a->value;
}

void Product(const QorMatrix &A, const QorMatrixSparse &B, QorMatrix *C) {
  if (A.Columns() != B.Rows()) {
    ReportDimension("Product");
    return;
  }
  // A can be C, in which case the product is built in a local matrix.
  DenseResult result(A.Rows(), B.Columns(), C, A.GetObjectNumber() == C->GetObjectNumber());
  if (!result.Ready(A.Rows(), B.Columns())) return;
  QorMatrix &R = *result;
  // Works by B's elements: b_ik adds b_ik times column i of A into column k of the result.
  for (int i = 1; i <= B.Rows(); ++i)
    for (const QorSparseElement *b = Heads(B)[i]; b; b = b->next)
      for (int j = 1; j <= A.Rows(); ++j) R[j][b->column] += b->value * A[j][i];
}

void Product(const QorMatrixSparse &A, const QorMatrix &B, QorMatrix *C) {
  if (B.Rows() != A.Columns()) {
    ReportDimension("Product");
    return;
  }
  DenseResult result(A.Rows(), B.Columns(), C, B.GetObjectNumber() == C->GetObjectNumber());
  if (!result.Ready(A.Rows(), B.Columns())) return;
  QorMatrix &R = *result;
  const int p = B.Columns();
  for (int i = 1; i <= A.Rows(); ++i)
    for (const QorSparseElement *a = Heads(A)[i]; a; a = a->next) {
      // Row a->column of B is read through a raw row pointer and added, scaled by a_ik, into row i
      // of the result.
      const double *row = B[a->column];
      double *target = R[i];
      for (int k = 1; k <= p; ++k) target[k] += a->value * row[k];
    }
}

void Product(const QorMatrixSparse &A, const QorMatrixSparse &B, QorMatrixSparse *C) {
  if (A.Columns() != B.Rows()) {
    ReportDimension("Product");
    return;
  }
  // Row i of C collects a_ik times row k of B, with k ascending along A's row.
  BuildSparse(A.Rows(), B.Columns(), C, [&](int i, RowAccumulator *c) {
    for (const QorSparseElement *a = Heads(A)[i]; a; a = a->next)
      for (const QorSparseElement *b = Heads(B)[a->column]; b; b = b->next)
        c->Add(b->column, b->value * a->value);
  });
}

void Product(const QorMatrix &A, const QorMatrixSparse &B, QorMatrixSparse *C) {
  if (A.Columns() != B.Rows()) {
    ReportDimension("Product");
    return;
  }
  // Every column that has an element anywhere in B becomes an element of every row of C, even
  // where A[j][i] is zero, since the accumulator keeps zero sums: for B with elements only in
  // columns 2 and 5, each row of C has exactly those two.
  BuildSparse(A.Rows(), B.Columns(), C, [&](int j, RowAccumulator *c) {
    for (int i = 1; i <= B.Rows(); ++i)
      for (const QorSparseElement *b = Heads(B)[i]; b; b = b->next)
        c->Add(b->column, A[j][i] * b->value);
  });
}

void Product(const QorMatrixSparse &A, const QorMatrix &B, QorMatrixSparse *C) {
  if (B.Rows() != A.Columns()) {
    ReportDimension("Product");
    return;
  }
  // A row of A with any element gives the same row of C all B.Columns() positions; an empty row of
  // A stays empty.
  BuildSparse(A.Rows(), B.Columns(), C, [&](int i, RowAccumulator *c) {
    for (const QorSparseElement *a = Heads(A)[i]; a; a = a->next)
      for (int k = 1; k <= B.Columns(); ++k) c->Add(k, B[a->column][k] * a->value);
  });
}

// Row j of A^T B gathers, over the rows i of A in ascending order, a_ij times row i of B: the
// order in which a walk over A's rows delivers the terms of each element.
void TProduct(const QorMatrixSparse &A, const QorMatrixSparse &B, QorMatrixSparse *C) {
  if (A.Rows() != B.Rows()) {
    ReportDimension("TProduct");
    return;
  }
  // The transpose is built once for all rows; if it cannot be built, C is left unchanged.
  Transposed AT(A);
  if (!AT.Valid()) return;
  // C has one row per column of A.
  BuildSparse(A.Columns(), B.Columns(), C, [&](int j, RowAccumulator *c) {
    // a->column here is a row i of A, and b walks row i of B.
    for (const QorSparseElement *a = AT.Row(j); a; a = a->next)
      for (const QorSparseElement *b = Heads(B)[a->column]; b; b = b->next)
        c->Add(b->column, b->value * a->value);
  });
}

// c_ij sums a_ik b_jk over the common columns k in ascending order; the transpose of B lists
// for each k the rows j that hold it.
void ProductT(const QorMatrixSparse &A, const QorMatrixSparse &B, QorMatrixSparse *C) {
  if (A.Columns() != B.Columns()) {
    ReportDimension("ProductT");
    return;
  }
  Transposed BT(B);
  if (!BT.Valid()) return;
  // C is A.Rows() x B.Rows(); b->column in the transpose is a row j of B.
  BuildSparse(A.Rows(), B.Rows(), C, [&](int i, RowAccumulator *c) {
    for (const QorSparseElement *a = Heads(A)[i]; a; a = a->next)
      for (const QorSparseElement *b = BT.Row(a->column); b; b = b->next)
        c->Add(b->column, a->value * b->value);
  });
}

// Copies the column lists as rows: element (i, j) becomes a new element in list j with column i,
// and this matrix is not changed. Walking rows in order and appending at each list's tail keeps
// every new list ascending.
QorSparseElement **QorMatrixSparse::TransposedLists() const {
  QorSparseElement **heads = qor_sparse_rows::NewHeads(columns, classText);
  if (heads == nullptr) return nullptr;
  // tails[j] is the link where the next element of list j goes; slot 0 is set but never used,
  // since columns start at 1.
  std::vector<QorSparseElement **> tails(static_cast<size_t>(columns) + 1);
  for (int j = 0; j <= columns; ++j) tails[j] = &heads[j];
  for (int i = 1; i <= rows; ++i)
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next) {
      QorSparseElement *copy =
          qor_sparse_rows::NewElement(i, e->value, nullptr, classText, "InsertElement");
      if (copy == nullptr) {
        // A failed copy frees every list built so far and gives null.
        qor_sparse_rows::DeleteRows(heads, columns);
        return nullptr;
      }
      *tails[e->column] = copy;
      tails[e->column] = &copy->next;
    }
  return heads;
}

// Row and column measures

double QorMatrixSparse::GetMaxRowSum() const {
  // Starts at 0.0, so when all row sums are negative the result is 0.0: row sums -3 and -1 give
  // 0.0, not -1.
  double largest = 0.0;
  for (int i = 1; i <= rows; ++i) {
    double sum = 0.0;
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next) sum += e->value;
    largest = std::max(largest, sum);
  }
  return largest;
}

namespace {

// v re-sized to n and v_i = measure of row i's list (0.0 for an empty row).
template <class Measure>
void MeasureRows(QorSparseElement *const *heads, int n, QorVector *v, Measure measure) {
  ChangeDimensions(n, v);
  if (v->Size() != n) return;
  // measure is called only with a non-null head, so it can count on at least one element.
  for (int i = 1; i <= n; ++i)
    if (heads[i]) (*v)[i] = measure(heads[i]);
}

// The Euclidean norm of the n values that `value` gives for the row's elements.
template <class Value>
double RowNorm2(const QorSparseElement *e, Value value) {
  // Values are gathered into a contiguous buffer so the array kernel SqrtSumSqr can take them as a
  // count and a pointer.
  std::vector<double> values;
  for (; e; e = e->next) values.push_back(value(e));
  return SqrtSumSqr(static_cast<int>(values.size()), values.data());
}

}  // namespace

void QorMatrixSparse::GetRowsNorm2(QorVector *v) const {
  MeasureRows(rowHeads, rows, v, [](const QorSparseElement *e) {
    return RowNorm2(e, [](const QorSparseElement *a) { return a->value; });
  });
}

void QorMatrixSparse::GetRowsNorm1(QorVector *v) const {
  MeasureRows(rowHeads, rows, v, [](const QorSparseElement *e) {
    double sum = 0.0;
    for (; e; e = e->next) sum += std::fabs(e->value);
    return sum;
  });
}

void QorMatrixSparse::GetRowsSum(QorVector *v) const {
  MeasureRows(rowHeads, rows, v, [](const QorSparseElement *e) {
    double sum = 0.0;
    for (; e; e = e->next) sum += e->value;
    return sum;
  });
}

// Column sums are scattered from the rows into v; a column with no element keeps the value it had
// after the resize.
void QorMatrixSparse::GetColumnsSum(QorVector *v) const {
  ChangeDimensions(columns, v);
  if (v->Size() != columns) return;
  for (int i = 1; i <= rows; ++i)
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next) (*v)[e->column] += e->value;
}

// Squares are summed per column across all rows first, and only then does each sum take its square
// root.
void QorMatrixSparse::GetColumnsNorm2(QorVector *v) const {
  ChangeDimensions(columns, v);
  if (v->Size() != columns) return;
  for (int i = 1; i <= rows; ++i)
    for (const QorSparseElement *e = rowHeads[i]; e; e = e->next)
      (*v)[e->column] += e->value * e->value;
  for (int j = 1; j <= columns; ++j) (*v)[j] = std::sqrt((*v)[j]);
}

void QorMatrixSparse::GetRowsNorm2X(const QorVector &x, QorVector *v) const {
  // x is indexed by column number, so its length must equal the column count.
  if (x.Size() != columns) {
    ReportDimension("GetRowsNorm2X");
    return;
  }
  // For row i, the norm of x over the columns the row stores, divided by the square root of how
  // many it stores, with A's values unused: a row at columns 1 and 3 with x_1 = 3, x_3 = 4 gives 5
  // / sqrt(2), about 3.54.
  MeasureRows(rowHeads, rows, v, [&x](const QorSparseElement *e) {
    double norm = RowNorm2(e, [&x](const QorSparseElement *a) { return x[a->column]; });
    return norm / std::sqrt(static_cast<double>(qor_sparse_rows::Length(e)));
  });
}

// Triangular solves

const QorMatrixSparse::SolveReports QorMatrixSparse::ownReports = {
    classText, "%sSingular QorMatrix", "%sSingular QorMatrixSparse", "Solve", false};

namespace {

// The square shape and the size of the right-hand side that every solve needs.
bool SolveFits(const QorMatrixSparse &A, const QorVector &b, const char *text,
               const char *operation) {
  // Each solve checks this before touching b, so a failed check leaves b unchanged.
  if (A.Rows() == A.Columns() && b.Size() == A.Rows()) return true;
  QorReportError(text, QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, operation);
  return false;
}

// The unit solves report under the sparse class text and the name Solve.
bool SolveFits(const QorMatrixSparse &A, const QorVector &b) {
  return SolveFits(A, b, classText, "Solve");
}

}  // namespace

void QorMatrixSparse::SolveRight(QorVector *bx) { SolveRight(bx, ownReports); }
void QorMatrixSparse::SolveLeft(QorVector *bx) { SolveLeft(bx, ownReports); }
void QorMatrixSparse::TransposeSolveRight(QorVector *bx) { TransposeSolveRight(bx, ownReports); }
void QorMatrixSparse::TransposeSolveLeft(QorVector *bx) { TransposeSolveLeft(bx, ownReports); }

// Back substitution for an upper triangular matrix whose rows each begin at the diagonal. Starting
// at the last nonzero of b is exact, since every later x_i is 0. Example: rows (2 at 1, 1 at 2)
// and (4 at 2), b = (4, 8): x_2 = 8/4 = 2, then x_1 = (4 - 1*2)/2 = 1.
void QorMatrixSparse::SolveRight(QorVector *bx, const SolveReports &reports) {
  if (!SolveFits(*this, *bx, reports.classText, reports.operation)) return;
  QorVector &x = *bx;
  for (int i = LastNonZero(x); i >= 1; --i) {
    const QorSparseElement *d = rowHeads[i];
    // An element left of the diagonal means the matrix is not upper triangular: fatal, with x left
    // partly solved.
    if (d && d->column < i) {
      QorFatalError("%sQorMatrix non Right", reports.classText);
      return;
    }
    // A missing or zero pivot prints the singular text if enabled and sets x_i = 0, so the rows
    // above still solve.
    if (d == nullptr || d->column > i || d->value == 0.0) {
      QorPrintIfEnabled(reports.singular, reports.classText);
      x[i] = 0.0;
      continue;
    }
    double sum = 0.0;
    // Elements after the pivot have columns above i, whose x values are already final.
    for (const QorSparseElement *e = d->next; e; e = e->next) sum += e->value * x[e->column];
    x[i] = (x[i] - sum) / d->value;
  }
}

// Forward substitution for a lower triangular matrix whose rows each end at the diagonal. Rows
// before the first nonzero of b are skipped, their x_i staying 0.
void QorMatrixSparse::SolveLeft(QorVector *bx, const SolveReports &reports) {
  if (!SolveFits(*this, *bx, reports.classText, reports.operation)) return;
  QorVector &x = *bx;
  for (int i = FirstNonZero(x); i <= rows; ++i) {
    double s = x[i];
    const QorSparseElement *e = rowHeads[i];
    // e stops at the first element at or past column i, after every element left of the diagonal
    // has been subtracted.
    for (; e && e->column < i; e = e->next) s -= e->value * x[e->column];
    // Elements right of the diagonal are fatal unless upperIgnored, in which case they are simply
    // not read.
    if (e && e->column == i && e->next && !reports.upperIgnored) {
      QorFatalError("%sQorMatrix non Left", reports.classText);
      return;
    }
    if (e == nullptr || e->column > i || e->value == 0.0) {
      QorPrintIfEnabled(reports.singular, reports.classText);
      x[i] = 0.0;
      continue;
    }
    x[i] = s / e->value;
  }
}

// Forward substitution with the diagonal taken as 1: only elements left of the diagonal are read,
// whatever the row holds from the diagonal on.
void QorMatrixSparse::SolveUnitLeft(QorVector *bx, int) {
  if (!SolveFits(*this, *bx)) return;
  QorVector &x = *bx;
  for (int i = FirstNonZero(x); i <= rows; ++i) {
    double sum = 0.0;
    for (const QorSparseElement *e = rowHeads[i]; e && e->column < i; e = e->next)
      sum += e->value * x[e->column];
    x[i] = x[i] - sum;
  }
}

namespace {

enum class Pivot { usable, singular, misplaced };

// The diagonal element d of row i in a transposed solve: an element off the diagonal is fatal;
// a missing or zero one writes the singular line and gives x_i = 0.
Pivot TransposedPivot(const QorSparseElement *d, int i, const char *misplaced, const char *singular,
                      const char *text, double *xi) {
  if (d && d->column != i) {
    QorFatalError("%s", misplaced);
    return Pivot::misplaced;
  }
  if (d && d->value != 0.0) return Pivot::usable;
  QorPrintIfEnabled(singular, text);
  *xi = 0.0;
  return Pivot::singular;
}

}  // namespace

// Solves R^T x = b column by column: once x_i is divided by its pivot, each element r_ik of row i
// (k > i) subtracts r_ik x_i from x_k, so the sweep runs forward and reads each row once. Example:
// rows (2 at 1, 1 at 2) and (4 at 2), b = (2, 9): x_1 = 1, x_2 becomes 9 - 1 = 8, then 8/4 = 2.
void QorMatrixSparse::TransposeSolveRight(QorVector *bx, const SolveReports &reports) {
  if (!SolveFits(*this, *bx, reports.classText, reports.operation)) return;
  QorVector &x = *bx;
  for (int i = FirstNonZero(x); i <= rows; ++i) {
    const QorSparseElement *d = rowHeads[i];
    // The pivot must be the row's first element.
    Pivot pivot = TransposedPivot(d, i, "The matrix is not a Right Matrix!",
                                  reports.transposedSingular, reports.classText, &x[i]);
    if (pivot == Pivot::misplaced) return;
    if (pivot == Pivot::singular) continue;
    x[i] = x[i] / d->value;
    for (const QorSparseElement *e = d->next; e; e = e->next) x[e->column] -= e->value * x[i];
  }
}

// Solves L^T x = b backward: the pivot is the row's last element, and the elements before it push
// x_i into earlier components before those are reached.
void QorMatrixSparse::TransposeSolveLeft(QorVector *bx, const SolveReports &reports) {
  if (!SolveFits(*this, *bx, reports.classText, reports.operation)) return;
  QorVector &x = *bx;
  for (int i = LastNonZero(x); i >= 1; --i) {
    // Last walks the whole row to find the pivot.
    const QorSparseElement *d = qor_sparse_rows::Last(rowHeads[i]);
    Pivot pivot = TransposedPivot(d, i, "The matrix is not a Left Matrix!",
                                  reports.transposedSingular, reports.classText, &x[i]);
    if (pivot == Pivot::misplaced) return;
    if (pivot == Pivot::singular) continue;
    x[i] = x[i] / d->value;
    // e stops at d, so the pivot itself is not subtracted.
    for (const QorSparseElement *e = rowHeads[i]; e != d; e = e->next)
      x[e->column] -= e->value * x[i];
  }
}

// The row's first element is taken as the unit diagonal and skipped; each later element updates a
// component further on.
void QorMatrixSparse::TransposeSolveUnitRight(QorVector *bx, int) {
  if (!SolveFits(*this, *bx)) return;
  QorVector &x = *bx;
  for (int i = FirstNonZero(x); i <= rows; ++i) {
    // An empty row updates nothing.
    if (rowHeads[i] == nullptr) continue;
    for (const QorSparseElement *e = rowHeads[i]->next; e; e = e->next)
      x[e->column] -= e->value * x[i];
  }
}

// Only elements left of the diagonal are used; the diagonal counts as 1, so x_i needs no division.
void QorMatrixSparse::TransposeSolveUnitLeft(QorVector *bx, int) {
  if (!SolveFits(*this, *bx)) return;
  QorVector &x = *bx;
  for (int i = LastNonZero(x); i >= 1; --i)
    for (const QorSparseElement *e = rowHeads[i]; e && e->column < i; e = e->next)
      x[e->column] -= e->value * x[i];
}

// Condition numbers. The sweep's norm is the largest absolute row sum: with signed sums, as
// GetMaxRowSum gives them, -I would have the condition number 0.

namespace {

// The infinity norm: the largest sum of absolute values in a row, 0.0 when there are no rows.
double MaxAbsRowSum(QorSparseElement *const *heads, int rows) {
  double largest = 0.0;
  for (int i = 1; i <= rows; ++i) {
    double sum = 0.0;
    for (const QorSparseElement *e = heads[i]; e; e = e->next) sum += std::fabs(e->value);
    largest = std::max(largest, sum);
  }
  return largest;
}

// s pushed one unit further from zero, then divided: s = 0.5 gives 1.5/d, s = -0.5 gives -1.5/d, s
// = 0 gives 1/d.
double GrowingStep(double s, double diagonal) { return (s >= 0.0 ? s + 1.0 : s - 1.0) / diagonal; }

}  // namespace

// Estimates the infinity-norm condition of an upper triangular matrix: z solves R z = e, with each
// e_i = +1 or -1 chosen as the back substitution reaches it so that |e_i - sum| = |sum| + 1. Since
// every component of e has size 1, ||z|| is at most ||R^-1||, and the result is ||R|| ||z||. For R
// = [2]: z = 1/2, result 2 * 0.5 = 1.
double QorMatrixSparse::ConditionNumberRight() const {
  if (rows != columns) {
    ReportDimension("ConditionNumberRight");
    return 0.0;
  }
  QorVector z(rows);
  for (int i = rows; i >= 1; --i) {
    const QorSparseElement *d = rowHeads[i];
    if (d && d->column < i) {
      QorFatalError("%sQorMatrix non Right", classText);
      return 0.0;
    }
    // A missing or zero pivot returns QOR_BIG at once, without a singular message.
    if (d == nullptr || d->column > i || d->value == 0.0) return QOR_BIG;
    double sum = 0.0;
    for (const QorSparseElement *e = d->next; e; e = e->next) sum += e->value * z[e->column];
    z[i] = GrowingStep(-sum, d->value);
  }
  return MaxAbsRowSum(rowHeads, rows) * z.NormInfinity();
}

// The same estimate for a lower triangular matrix, sweeping forward; an empty row only prints the
// singular text and leaves its z_i as constructed, while a missing or zero diagonal in a non-empty
// row returns QOR_BIG.
double QorMatrixSparse::ConditionNumberLeft() const {
  if (rows != columns) {
    ReportDimension("ConditionNumberLeft");
    return 0.0;
  }
  QorVector z(rows);
  for (int i = 1; i <= rows; ++i) {
    if (rowHeads[i] == nullptr) {
      QorPrintIfEnabled("%sSingular QorMatrixSparse", classText);
      continue;
    }
    double sum = 0.0;
    const QorSparseElement *e = rowHeads[i];
    for (; e && e->column < i; e = e->next) sum += e->value * z[e->column];
    // Unlike SolveLeft there is no flag here: any element after the diagonal is fatal.
    if (e && e->column == i && e->next) {
      QorFatalError("%sQorMatrix non Left", classText);
      return 0.0;
    }
    if (e == nullptr || e->column > i || e->value == 0.0) return QOR_BIG;
    z[i] = GrowingStep(-sum, e->value);
  }
  return MaxAbsRowSum(rowHeads, rows) * z.NormInfinity();
}

// Reshaping

void QorMatrixSparse::DeleteRow(int i) {
  // An out-of-range i, or a matrix without heads, is ignored without a report.
  if (rowHeads == nullptr || i < 1 || i > rows) return;
  qor_sparse_rows::DeleteList(rowHeads[i]);
  // Heads after row i shift down one place; the freed last slot is nulled and the head array keeps
  // its size.
  std::copy(rowHeads + i + 1, rowHeads + rows + 1, rowHeads + i);
  rowHeads[rows--] = nullptr;
  ResetScan();
}

void QorMatrixSparse::DeleteColumn(int j) {
  if (rowHeads == nullptr || j < 1 || j > columns) return;
  for (int i = 1; i <= rows; ++i) {
    // Deleting a null pointer does nothing, so rows without column j need no test.
    delete qor_sparse_rows::Unlink(&rowHeads[i], j);
    // The elements reached from the link for column j now all lie right of j and are renumbered,
    // so column j+1 becomes j.
    for (QorSparseElement *e = *qor_sparse_rows::LinkOf(&rowHeads[i], j); e; e = e->next)
      --e->column;
  }
  --columns;
  ResetScan();
}

void QorMatrixSparse::AppendEmptyRows(int n) {
  if (n <= 0) return;
  // The sum is formed in long long so a huge n cannot overflow int before the comparison.
  if (static_cast<long long>(rows) + n > qor_sparse_rows::maxRows) {
    Report(QOR_NO_ROOM_IN_HEAP, qorKindFunction, "Initialize");
    return;
  }
  // A failed allocation leaves the matrix as it was.
  QorSparseElement **heads = qor_sparse_rows::NewHeads(rows + n, classText);
  if (heads == nullptr) return;
  // Only the heads move; the lists themselves are not copied.
  for (int i = 1; i <= rows; ++i) heads[i] = rowHeads[i];
  delete[] rowHeads;
  rowHeads = heads;
  rows += n;
  ResetScan();
}

void QorMatrixSparse::AppendEmptyRow() { AppendEmptyRows(1); }

void QorMatrixSparse::DeleteLastRows(int n) {
  if (n <= 0) return;
  // Removing as many rows as there are, or more, empties the matrix through MakeEmpty.
  if (n >= rows) {
    MakeEmpty(this);
    return;
  }
  // The head array is not shrunk; the freed slots are nulled.
  for (int i = rows - n + 1; i <= rows; ++i) {
    qor_sparse_rows::DeleteList(rowHeads[i]);
    rowHeads[i] = nullptr;
  }
  rows -= n;
  ResetScan();
}

namespace {

// Passing one object as both matrices is fatal through QorFatalError; the format receives the
// class text and the function kind.
bool DifferentMatrices(const QorMatrixSparse *A, const QorMatrixSparse *B, const char *format) {
  if (A != B) return true;
  QorFatalError(format, classText, qorKindFunction);
  return false;
}

}  // namespace

// Moves columns a+1..columns of every row to B, renumbered from 1, and keeps columns 1..a here.
// For 5 columns and a = 2, B gets 3 columns and an element at column 4 moves to column 2 of B. a =
// 0 moves everything; a at or past the column count leaves both matrices untouched.
void QorMatrixSparse::SplitByColumns(QorMatrixSparse *B, int a) {
  if (!DifferentMatrices(this, B, "You must use different matrices %s%sSplitByColumns")) return;
  if (a < 0) {
    ReportDimension("SplitByColumns");
    return;
  }
  if (a >= columns) return;
  ChangeDimensions(rows, columns - a, B);
  // B's row count shows whether ChangeDimensions succeeded.
  if (B->rows != rows) return;
  for (int i = 1; i <= rows; ++i) {
    // tail is the link to the first element at column a+1 or beyond; cutting there splits the list
    // in place.
    QorSparseElement **tail = qor_sparse_rows::LinkOf(&rowHeads[i], a + 1);
    B->rowHeads[i] = *tail;
    *tail = nullptr;
    for (QorSparseElement *e = B->rowHeads[i]; e; e = e->next) e->column -= a;
  }
  columns = a;
  ResetScan();
}

// Keeps rows 1..r here and gives rows r+1..rows to B, both by moving heads. The head array for the
// kept rows is made before B is reshaped and freed again if B cannot be.
void QorMatrixSparse::SplitByRows(QorMatrixSparse *B, int r) {
  if (!DifferentMatrices(this, B, "You must use different matrices %s%sSplitByRows")) return;
  if (r < 0) {
    ReportDimension("SplitByRows");
    return;
  }
  if (r >= rows) return;
  QorSparseElement **kept = qor_sparse_rows::NewHeads(r, classText);
  if (kept == nullptr) return;
  ChangeDimensions(rows - r, columns, B);
  if (B->rows != rows - r) {
    delete[] kept;
    return;
  }
  // The old head array is freed only after its heads are shared out.
  std::copy(rowHeads + 1, rowHeads + r + 1, kept + 1);
  std::copy(rowHeads + r + 1, rowHeads + rows + 1, B->rowHeads + 1);
  delete[] rowHeads;
  rowHeads = kept;
  rows = r;
  ResetScan();
}

// The `count` lists at `moved` become new rows after the last one.
void QorMatrixSparse::MoveRowsToEnd(QorSparseElement **moved, int count) {
  // If appending fails, rows is unchanged and the lists stay in moved for the caller.
  int first = rows + 1;
  AppendEmptyRows(count);
  if (rows != first - 1 + count) return;
  std::copy(moved, moved + count, rowHeads + first);
  // Nulling the source slots leaves each list held only by this matrix.
  std::fill(moved, moved + count, nullptr);
}

// Puts B's rows after this matrix's rows, both with the same column count, and leaves B empty.
void QorMatrixSparse::Append(QorMatrixSparse *B) {
  if (!DifferentMatrices(this, B, "You must use different matrices %s%sAppend")) return;
  if (columns != B->columns) {
    ReportDimension("Append");
    return;
  }
  if (B->rows > 0) MoveRowsToEnd(B->rowHeads + 1, B->rows);
  MakeEmpty(B);
}

// Joins B's columns to the right of this matrix's, row by row; both need the same number of rows.
void QorMatrixSparse::Merge(QorMatrixSparse *B) {
  if (!DifferentMatrices(this, B, "You must use different matrices %s%sMerge")) return;
  if (rows != B->rows) {
    ReportDimension("Merge");
    return;
  }
  for (int i = 1; i <= rows; ++i) {
    // B's columns shift by the old column count, so columns is updated only after the loop: with 3
    // columns here, B's column 2 becomes column 5.
    for (QorSparseElement *e = B->rowHeads[i]; e; e = e->next) e->column += columns;
    QorSparseElement *last = qor_sparse_rows::Last(rowHeads[i]);
    (last ? last->next : rowHeads[i]) = B->rowHeads[i];
    B->rowHeads[i] = nullptr;
  }
  columns += B->columns;
  MakeEmpty(B);
  ResetScan();
}

// Moves the rows of A named in list, keeping their ascending order, to the end of B; the remaining
// rows of A close up in their order.
void MoveRowsFromFirstMatrixAndAppendToSecond(QorVectorInt *list, QorMatrixSparse *A,
                                              QorMatrixSparse *B) {
  const char *name = "MoveRowsFromFirstMatrixAndAppendToSecond";
  if (!DifferentMatrices(
          A, B, "You must use different matrices %s%sMoveRowsFromFirstMatrixAndAppendToSecond"))
    return;
  if (A->columns != B->columns) {
    QorFatalError("The number of columns must be equal %s%s%s", classText, qorKindFunction, name);
    return;
  }
  int m = list->Size();
  if (m > A->rows) {
    QorFatalError("You cannot move so many rows! %s%s%s", classText, qorKindFunction, name);
    return;
  }
  // list is sorted in place, so the caller's vector changes; sorting makes duplicates adjacent and
  // lets FindInSorted search it.
  Sort(list);
  // Every entry must name a distinct row of A, or the row counts would no longer hold.
  for (int k = 1; k <= m; ++k)
    if ((*list)[k] < 1 || (*list)[k] > A->rows || (k > 1 && (*list)[k] == (*list)[k - 1])) {
      Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, name);
      return;
    }
  std::vector<QorSparseElement *> moved;
  int kept = 0;
  for (int i = 1; i <= A->rows; ++i) {
    // kept never passes i, so rows can be compacted within the same head array.
    if (list->FindInSorted(i) != 0)
      moved.push_back(A->rowHeads[i]);
    else
      A->rowHeads[++kept] = A->rowHeads[i];
  }
  // Slots past the new row count are nulled so the lists now in moved are no longer held by A as
  // well.
  std::fill(A->rowHeads + kept + 1, A->rowHeads + A->rows + 1, nullptr);
  A->rows = kept;
  A->ResetScan();
  B->MoveRowsToEnd(moved.data(), m);
  // Rows B could not take stay nowhere else: they are deleted rather than lost.
  for (QorSparseElement *e : moved) qor_sparse_rows::DeleteList(e);
}

// Only row heads and shape change places; no element is copied.
void ExchangeStorage(QorMatrixSparse *A, QorMatrixSparse *B) {
  std::swap(A->rowHeads, B->rowHeads);
  std::swap(A->rows, B->rows);
  std::swap(A->columns, B->columns);
  A->ResetScan();
  B->ResetScan();
}

void QorMatrixSparse::SwapRows(int a, int b) {
  // An index out of range is reported and changes nothing.
  if (rowHeads == nullptr || a < 1 || a > rows || b < 1 || b > rows) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "SwapRows");
    return;
  }
  std::swap(rowHeads[a], rowHeads[b]);
  ResetScan();
}

// Both stored: the values change places. One stored: it moves to the other column, at its
// place in column order.
void QorMatrixSparse::SwapInRow(int i, int from, int to) {
  QorSparseElement *e = qor_sparse_rows::Find(rowHeads[i], from);
  QorSparseElement *f = qor_sparse_rows::Find(rowHeads[i], to);
  if (e && f) {
    ExchangeValues(&e->value, &f->value);
  } else if (e || f) {
    // Exactly one of e and f is non-null here, so Unlink removes the element found above.
    QorSparseElement *moving = qor_sparse_rows::Unlink(&rowHeads[i], e ? from : to);
    moving->column = e ? to : from;
    QorSparseElement **link = qor_sparse_rows::LinkOf(&rowHeads[i], moving->column);
    moving->next = *link;
    *link = moving;
  }
}

void QorMatrixSparse::SwapColumns(int a, int b) {
  // a == b returns before the range check, so equal indices are never reported, even out of range.
  if (a == b) return;
  if (rowHeads == nullptr || a < 1 || a > columns || b < 1 || b > columns) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "SwapColumns");
    return;
  }
  for (int i = 1; i <= rows; ++i) SwapInRow(i, a, b);
  ResetScan();
}

void QorMatrixSparse::SwapElements(int i1, int j1, int i2, int j2) {
  if (i1 == i2 && j1 == j2) return;
  if (rowHeads == nullptr || !IndexFits(i1, j1) || !IndexFits(i2, j2)) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "SwapElements");
    return;
  }
  // ResetScan runs before any relinking, including the cases that change nothing.
  ResetScan();
  if (i1 == i2) {
    SwapInRow(i1, j1, j2);
    return;
  }
  QorSparseElement *e = qor_sparse_rows::Find(rowHeads[i1], j1);
  QorSparseElement *f = qor_sparse_rows::Find(rowHeads[i2], j2);
  if (e && f) {
    ExchangeValues(&e->value, &f->value);
    return;
  }
  if (!e && !f) return;
  // The stored element leaves its row and is inserted at its new column's place in the other row:
  // (1,2) stored and (3,4) not, the element leaves row 1 and enters row 3 as column 4.
  int fromRow = e ? i1 : i2, toRow = e ? i2 : i1, toColumn = e ? j2 : j1;
  QorSparseElement *moving = qor_sparse_rows::Unlink(&rowHeads[fromRow], e ? j1 : j2);
  moving->column = toColumn;
  QorSparseElement **link = qor_sparse_rows::LinkOf(&rowHeads[toRow], toColumn);
  moving->next = *link;
  *link = moving;
}

void Transpose(QorMatrixSparse *A) {
  // A matrix with no rows or no heads keeps its shape.
  if (A->rows == 0 || A->rowHeads == nullptr) return;
  QorSparseElement **heads = qor_sparse_rows::NewHeads(A->columns, classText);
  if (heads == nullptr) return;
  // Rows emptied from the last, each element pushed at the head of its new row: every new row
  // comes out in ascending order.
  for (int i = A->rows; i >= 1; --i)
    while (QorSparseElement *e = A->rowHeads[i]) {
      A->rowHeads[i] = e->next;
      int j = e->column;
      e->column = i;
      e->next = heads[j];
      heads[j] = e;
    }
  // The new shape is the old columns by the old rows.
  A->Install(heads, A->columns, A->rows);
}

// The sign of tol is ignored; elements whose absolute value is strictly below |tol| are deleted,
// so tol = 0 deletes none and a value equal to |tol| stays.
void QorMatrixSparse::RemoveSmallElements(double tol) {
  double limit = std::fabs(tol);
  for (int i = 1; i <= rows; ++i)
    for (QorSparseElement **link = &rowHeads[i]; *link;) {
      QorSparseElement *e = *link;
      if (std::fabs(e->value) < limit) {
        // StepScanPast is told about e while it is still alive and linked.
        StepScanPast(e);
        *link = e->next;
        delete e;
      } else {
        // Only a kept element advances link; after a deletion, link already points at the next
        // element.
        link = &e->next;
      }
    }
}
