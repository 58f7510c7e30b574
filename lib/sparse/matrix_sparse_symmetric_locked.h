// QorMatrixSparseSymmetricLocked: a square symmetric matrix whose pattern is fixed when it is
// built, a dense diagonal and a list of lower-triangle entries (row, column, value). On the
// pattern: the product, gradient and Hessian estimates by differences, band and envelope
// figures, the (reverse) Cuthill-McKee ordering and the renumbering, and conjugate gradients,
// plain and preconditioned with a band of the matrix.
#ifndef ORVANUM_SPARSE_MATRIX_SPARSE_SYMMETRIC_LOCKED_H
#define ORVANUM_SPARSE_MATRIX_SPARSE_SYMMETRIC_LOCKED_H

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"

class QorMatrixSparseSymmetricLocked;

// Exchanges the matrices' patterns, values, orders and solver settings (not their numbers).
void ExchangeStorage(QorMatrixSparseSymmetricLocked *A, QorMatrixSparseSymmetricLocked *B);
// y = A x: the diagonal first, then each entry twice, in list order.
void Product(const QorMatrixSparseSymmetricLocked &A, const QorVector &x, QorVector *y);
QorVector operator*(const QorMatrixSparseSymmetricLocked &A, const QorVector &x);
// Conjugate gradients for A x = b from the values x holds when its size is the order (from 0
// otherwise). The status: the iteration at which r.r fell below the tolerance, 0 when the
// iteration limit came first, -1 (with a warning) on a curvature p.Ap that is not positive or
// not a number, and -1 after a reported dimension failure.
// A non-null history receives r.r of every iteration.
int ConjugateGradient(const QorMatrixSparseSymmetricLocked &A, const QorVector &b, QorVector *x,
                      QorVector *history);
// The same preconditioned with the band of half-width m of A (0 <= m < order), factored as
// L D L^T; the solve also ends when r.z falls below the tolerance.
int PreconditionedConjugateGradient(const QorMatrixSparseSymmetricLocked &A, int m,
                                    const QorVector &b, QorVector *x, QorVector *history);

class QorMatrixSparseSymmetricLocked : public QorBaseClass,
                                       public QorObjectNumbering<QorMatrixSparseSymmetricLocked> {
 public:
  using Function = double (*)(QorVector &);

  QorMatrixSparseSymmetricLocked();
  QorMatrixSparseSymmetricLocked(QorVector *diagonal, QorVectorInt *rows, QorVectorInt *columns,
                                 QorVector *values);
  QorMatrixSparseSymmetricLocked(const QorMatrixSparseSymmetricLocked &) = delete;
  QorMatrixSparseSymmetricLocked &operator=(const QorMatrixSparseSymmetricLocked &) = delete;
  ~QorMatrixSparseSymmetricLocked();

  // Takes the four vectors over by exchange. Entry k stands for (rows[k], columns[k]) and its
  // mirror, 1 <= columns[k] < rows[k] <= order; lists of unequal sizes or an entry outside
  // the lower triangle are refused before anything is exchanged.
  void operator()(QorVector *diagonal, QorVectorInt *rows, QorVectorInt *columns,
                  QorVector *values);

  int Rows() const { return rows; }
  int Columns() const { return columns; }
  int Entries() const { return entries; }
  int GetObjectNumber() const { return objectNumber; }
  // Conjugate gradient settings: a limit <= 0 means the order, a tolerance <= 0 means 1e-15.
  void SetMaxIterations(int limit) { maxIterations = limit; }
  void SetTolerance(double tolerance) { this->tolerance = tolerance; }
  int MaxIterations() const { return maxIterations; }
  double Tolerance() const { return tolerance; }

  // The gradient of f at x (fx = f(x)) by forward differences, into the gradient member.
  void ForwardGradient(const QorVector &x, double fx, Function f);
  // The gradient by central differences and the values of the whole pattern, the diagonal
  // included, by differences of f at x (2 n + m evaluations).
  void CentralGradientAndHessian(const QorVector &x, double fx, Function f);
  void GetGradient(QorVector *g) const;
  // Diagonal |k| below the main one: v[c] = A(c + |k|, c), c = 1 .. n - |k|.
  void GetDiagonal(int k, QorVector *v) const;
  // The entries with rows[k] - columns[k] <= k.
  int CountInsideBand(int k) const;
  // env[i]: i minus the smallest column of row i, 0 for a row without entries.
  void LowerEnvelope(QorVectorInt *env) const;
  // Orderings of the pattern's graph by levels from a node of least degree.
  void CuthillMcKeeOrdering(QorVectorInt *order) const;
  void ReverseCuthillMcKeeOrdering(QorVectorInt *order) const;
  // Renumbers the matrix: new node i is old node order[i]. The entry list keeps its order.
  void Reorder(const QorVectorInt &order);

  void QorPrint() override;

 private:
  friend void ExchangeStorage(QorMatrixSparseSymmetricLocked *A, QorMatrixSparseSymmetricLocked *B);
  friend void Product(const QorMatrixSparseSymmetricLocked &A, const QorVector &x, QorVector *y);

  // x has the order of the matrix; otherwise the operation's dimension failure is reported.
  bool Fits(const QorVector &x, const char *kind, const char *operation) const;

  int rows = 0;
  int columns = 0;
  int entries = 0;
  int objectNumber;
  int maxIterations = 0;
  double tolerance = 1e-14;
  QorVector diagonal;
  QorVector values;
  QorVectorInt entryRows;
  QorVectorInt entryColumns;
  // Work of the difference estimates, kept from call to call.
  QorVector point, movingPoint, steps, plusValues, minusValues;
  QorVector pairValues;
  double forwardValue = 0.0;
  Function forwardFunction = nullptr;
  QorVector gradient;
};

#endif
