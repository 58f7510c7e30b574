// The Householder factorizations of a dense matrix. QorFactorizedQR (rows >= columns) gives
// A = P [R; 0]: least squares with Solve, the minimum-norm solution of A^T x = b with
// TransposeSolve. QorFactorizedLQ (rows <= columns) gives A P = [L 0]: the minimum-norm solution
// with Solve, least squares of A^T x = b with TransposeSolve, the null space of A, and an
// equation system grown and shrunk one equation at a time. Both find linearly dependent columns
// (equations) with a relative precision, give them a zero diagonal and go on: such a column's
// variable is 0, such an equation is ignored.
//
// Storage of the factor. Each independent column (equation) takes the next pivot position p,
// so p is its index less the number of dependent ones before it.
// - QR: the unit Householder vector w_j of column j is stored in rows p .. rows of column j;
//   factor[q][k] for k > j is R(q, k) of the pivot row q of an earlier column. A dependent
//   column takes no pivot row and no reflection.
// - LQ: row i holds L's elements in columns 1 .. p-1 (column q of L belongs to the equation whose
//   pivot position is q) and w_i in columns p .. columns; a dependent equation keeps what the
//   earlier reflections left in its row.
// The reflection of a step is I - 2 w w^T; P is the product of the reflections in their order.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_QR_H
#define ORVANUM_FACTORIZATION_FACTORIZED_QR_H

#include <type_traits>

#include "factorization/factorized.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/matrix.h"
#include "matrix/matrix_left.h"
#include "matrix/matrix_right.h"

class QorMatrixSparseLockedByRows;

// Kernels on row tables and arrays indexed from 1.

// v[first..last] becomes the unit Householder vector w with w[first] > 0 and *d the value with
// (I - 2 w w^T) v = d e_first; a zero v gives w = 0 and d = 0.
void Householder(int first, int last, double *v, double *d);
// A = (I - 2 w w^T) A on rows first..last of the columns jFirst..jLast.
void ApplyHouseholderToColumns(int first, int last, int jFirst, int jLast, double **A,
                               const double *w);
// A = A (I - 2 w w^T) on columns first..last of the rows iFirst..iLast.
void ApplyHouseholderToRows(int iFirst, int iLast, int first, int last, double **A,
                            const double *w);
// Factor A in place; 1 when a dependent column (equation) was met, else 0.
char QRFactorization(int rows, int columns, double **A, double *diagonal, double precision,
                     double *columnNorms);
char LQFactorization(int rows, int columns, double **A, double *diagonal, double precision,
                     double *rowNorms);
// The solutions from the factor: b (transformed in place) to x, which needs columns elements
// for QRSolution and LQSolution and rows for the transposed ones.
void QRSolution(int rows, int columns, double **factor, const double *diagonal, double *b,
                double *x);
void QRTransposeSolution(int rows, int columns, double **factor, const double *diagonal, double *b,
                         double *x);
void LQSolution(int rows, int columns, double **factor, const double *diagonal, double *b,
                double *x);
void LQTransposeSolution(int rows, int columns, double **factor, const double *diagonal, double *b,
                         double *x);
// Estimates of the 1-norm condition of the square R and of L (infinity norm of L^T).
double QRConditionEstimate(int n, double **factor, const double *diagonal);
double LQConditionEstimate(int n, double **factor, const double *diagonal);

// The Householder base: the diagonal of R or L, the last right-hand side, the precision of the
// dependence test, and the state of an updated equation system.
class QorFactorizedQRLQ : public QorFactorized {
 public:
  QorFactorizedQRLQ(const QorFactorizedQRLQ &F) : QorFactorized(F) {}
  QorFactorizedQRLQ &operator=(const QorFactorizedQRLQ &) = delete;
  ~QorFactorizedQRLQ() override = default;

  // The precision of the next factorization; a factored object warns and keeps its own.
  void SetPrecision(double p);

  using QorFactorized::GetDiagonal;
  // The diagonal of R (one value per column) or of L (one per equation); 0 marks dependence.
  void GetDiagonal(QorVector *d);

 protected:
  QorFactorizedQRLQ();
  QorFactorizedQRLQ(int rows, int columns);
  QorFactorizedQRLQ(char marker, int rows, int columns);
  QorFactorizedQRLQ(const QorMatrix &A);

  bool SpecificInitialize() override;
  void SpecificDeinitialize() override;
  void Solution(QorMatrix *BX) override;
  void Solution(const QorMatrix &B, QorMatrix *X) override;
  void Solution(QorVector *bx) override;
  void Solution(const QorVector &b, QorVector *x) override;
  void TransposeSolution(QorMatrix *BX) override;
  void TransposeSolution(const QorMatrix &B, QorMatrix *X) override;
  void TransposeSolution(QorVector *bx) override;
  void TransposeSolution(const QorVector &b, QorVector *x) override;
  double FactorConditionNumber() override;
  double FactorDeterminant() override;

  // The shape the class factors (reported under its own name when refused).
  virtual bool ShapeFits() const = 0;
  // The kernel of a solution: rightHandSide (transformed) to x of the result size.
  virtual void Kernel(bool transposed, double *x) = 0;
  virtual double ConditionEstimate() = 0;

  // The number of independent columns (equations): those with a nonzero diagonal.
  int Rank() const;
  // The ascending indices 1..n with a zero diagonal element (empty when unfactored), and their
  // print-out under the title.
  void DependentIndices(int n, QorVectorInt *v) const;
  void PrintDependent(const char *title, int n) const;

  // Indices 1 .. min(rows, columns).
  QorVector diagonal;
  // The last right-hand side; after a QR Solution it holds Q^T b.
  QorVector rightHandSide;
  double precision;
  int systemStarted = 0;
  int startRows = 0;
  // rightHandSide holds the Q^T b of a Solution of the present factor.
  bool residualsReady = false;

 private:
  // x (zeroed, of the result size) from b.
  void SolveInto(bool transposed, const QorVector &b, QorVector *x);
  void SolveColumns(bool transposed, const QorMatrix &B, QorMatrix *X);
};

class QorFactorizedQR : public QorFactorizedQRLQ {
 public:
  QorFactorizedQR() = default;
  QorFactorizedQR(const QorMatrix &A) : QorFactorizedQRLQ(A) {}
  // rows x columns values, row after row.
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)), int> = 0>
  QorFactorizedQR(int rows, int columns, Values... values) : QorFactorizedQRLQ('*', rows, columns) {
    const double list[] = {static_cast<double>(values)...};
    FillFromList(list, static_cast<int>(sizeof...(Values)), "QorFactorizedQR");
  }
  // Refused: reports and builds an empty factorization.
  QorFactorizedQR(const QorFactorizedQR &F) : QorFactorizedQRLQ(F) {}

  QorFactorizedQR &operator=(const QorMatrix &A);
  // Refused: reports and leaves the object as it was.
  QorFactorizedQR &operator=(const QorFactorized &F);
  QorFactorizedQR &operator=(const QorFactorizedQR &F);

  // P (rows x rows) and its first columns columns Q, so that A = Q R.
  void GetQorMatrixP(QorMatrix *P);
  void GetQorMatrixQ(QorMatrix *Q);
  // R of order columns with A = P [R; 0]; its row q belongs to the q-th independent column.
  void GetQorMatrixR(QorMatrixRight *R);
  void GetColumnNorms(QorVector *v);
  QorVectorInt GetLinearlyDependentColumns();
  void GetLinearlyDependentColumns(QorVectorInt *v);
  void PrintLinearlyDependentColumns();
  int GetRank();
  // b - A x of the last Solve (r re-sized to rows); zeros with a note on a square object, or
  // when no Solve of the present factor came before.
  void Residuals(QorVector *r);

 protected:
  void Factorization() override;
  bool ShapeFits() const override;
  void Kernel(bool transposed, double *x) override;
  double ConditionEstimate() override;

 private:
  // M = H_(first) ... H_(last) M over the rows the reflections change, the last one applied
  // first; H_(k) is the reflection of the k-th independent column.
  void ApplyReflections(QorMatrix *M, int columnsOfM);

  QorVector columnNorms;
};

class QorFactorizedLQ : public QorFactorizedQRLQ {
 public:
  QorFactorizedLQ() = default;
  // Every element 0.
  QorFactorizedLQ(int rows, int columns) : QorFactorizedQRLQ(rows, columns) {}
  QorFactorizedLQ(const QorMatrix &A) : QorFactorizedQRLQ(A) {}
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)), int> = 0>
  QorFactorizedLQ(int rows, int columns, Values... values) : QorFactorizedQRLQ('*', rows, columns) {
    const double list[] = {static_cast<double>(values)...};
    FillFromList(list, static_cast<int>(sizeof...(Values)), "QorFactorizedLQ");
  }
  QorFactorizedLQ(const QorFactorizedLQ &F) : QorFactorizedQRLQ(F) {}

  QorFactorizedLQ &operator=(const QorMatrix &A);
  QorFactorizedLQ &operator=(const QorFactorized &F);
  QorFactorizedLQ &operator=(const QorFactorizedLQ &F);

  // P (columns x columns) with A P = [L 0]; Q (rows x columns), the first rows rows of P^T; N
  // (columns x (columns - rank)), an orthonormal basis of the null space of A.
  void GetQorMatrixP(QorMatrix *P);
  void GetQorMatrixQ(QorMatrix *Q);
  void GetQorMatrixN(QorMatrix *N);
  // L of order rows; the rows and columns of dependent equations are 0.
  void GetQorMatrixL(QorMatrixLeft *L);
  void GetRowNorms(QorVector *v);
  QorVectorInt GetLinearlyDependentEquations();
  void GetLinearlyDependentEquations(QorVectorInt *v);
  void PrintLinearlyDependentEquations();
  int GetRank();
  // N^T v (columns - rank values) and N v (columns values); the one-argument forms replace v.
  void NTProduct(QorVector *v);
  void NTProduct(const QorVector &v, QorVector *y);
  void NProduct(QorVector *v);
  void NProduct(const QorVector &v, QorVector *y);

  // The updated system (reconciliation.cpp): M's rows start it, in room for `columns`
  // equations; equations are then added and removed one at a time.
  void StartingSystem(const QorMatrix &M);
  void StartingSystem(const QorMatrixSparseLockedByRows &M);
  // bx (rows values) becomes the minimum-norm solution (columns values); returns `singular`.
  char SolveSystem(QorVector *bx);
  // Appends the equation `row` (transformed in place) when it is independent, then solves for
  // bx, which must hold the new number of right-hand sides; 1 when it was rejected.
  char AddRow(QorVector *row, QorVector *bx);
  void DeleteLastRow();
  void ResetSystem();

 protected:
  void Factorization() override;
  bool ShapeFits() const override;
  void Kernel(bool transposed, double *x) override;
  double ConditionEstimate() override;

 private:
  friend char CheckDeterminedVariables(QorFactorizedLQ &F, QorVector *bx, const QorMatrix &G,
                                       const QorVector &h, const QorVector &xMin,
                                       const QorVector &xMax, QorVectorInt *dependent,
                                       QorVectorInt *variableStatus,
                                       QorVectorInt *inequalityStatus);

  // The pivot position of every equation, 0 for a dependent one.
  QorVectorInt PivotPositions() const;
  // v = H_(1) ... H_(r) v (applied last first) or v = H_(r) ... H_(1) v on the positions each
  // reflection changes; v indexed from 1 with columns elements.
  void ReflectBackward(double *v) const;
  void ReflectForward(double *v) const;
  // Takes the started storage of `columns` equation rows; false after a report.
  bool StartStorage(int equations, int variables);
  bool SystemStarted(const char *operation) const;

  QorVector rowNorms;
};

#endif
