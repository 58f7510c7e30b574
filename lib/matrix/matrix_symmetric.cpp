/*
 * Holds the checked access, row, column and diagonal extraction, whole-matrix helpers, arithmetic
 * and the matrix-vector product for the packed symmetric matrix, where element (i, j) with j > i
 * is read from the stored (j, i). Mixed sums and differences with a dense QorMatrix go through
 * Combined, which first copies the dense operand into the result and then combines it in place
 * with S. Mixed products build a dense copy of S and hand it to the dense operation of the same
 * name. The Gram products A^T A and A A^T fill S through RowGram, one dot product per stored
 * element. Errors go through Report and leave the output as it was.
 */
#include "matrix/matrix_symmetric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/array_kernels.h"
#include "foundation/program_profile.h"
#include "foundation/vector_results.h"
#include "foundation/vector_storage.h"

using qor_vector_results::SameObject;

namespace {

// Every error from this file is reported under the symmetric class text, whichever function raised
// it.
void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(QorMatrixSymmetric::classText, message, kind, operation);
}

// The mixed sums and differences need a square A of the order of S; C = A unless C is A, then
// C(i, j) = combine(C(i, j), S(i, j)).
template <class Combine>
void Combined(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C, const char *operation,
              Combine combine) {
  const int n = S.Rows();
  if (A.Rows() != n || A.Columns() != n) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, operation);
    return;
  }
  // If C did not end up with n rows after the copy, the loop below is skipped, so it never indexes
  // past C's rows.
  if (!SameObject(A, *C)) *C = A;
  if (C->Rows() != n) return;
  for (int i = 1; i <= n; ++i) {
    double *c = (*C)[i];
    const double *s = S[i];
    // Columns up to i come from packed row i, and later columns from column i of later rows. With
    // n = 3 and i = 1, j = 3 reads S[3][1].
    for (int j = 1; j <= i; ++j) c[j] = combine(c[j], s[j]);
    for (int j = i + 1; j <= n; ++j) c[j] = combine(c[j], S[j][i]);
  }
}

double Plus(double c, double s) { return c + s; }
double Minus(double c, double s) { return c - s; }
// The result C starts as a copy of A, so s - c gives S - A.
double Reversed(double c, double s) { return s - c; }

// S (re-sized to the order of `rows`' rows) = the dot products of those rows: element (j, i),
// i <= j, the sum of row i times row j in increasing index order.
void RowGram(const QorMatrix &rows, QorMatrixSymmetric *S) {
  const int n = rows.Rows(), m = rows.Columns();
  // No clearing is asked for, because the loop writes every stored element.
  ChangeDimensions(n, n, S, 1);
  if (S->Rows() != n) return;
  for (int j = 1; j <= n; ++j) {
    double *s = (*S)[j];
    const double *b = rows.RowAddress(j);
    // The stored element (j, i), i <= j, is row i dotted with row j; for example, (3, 2) = row 2 ·
    // row 3.
    for (int i = 1; i <= j; ++i) s[i] = ArrayDot(m, rows.RowAddress(i), b);
  }
}

}  // namespace

// Access

double QorMatrixSymmetric::GetValue(int i, int j) const {
  // Both indices must lie in 1..Rows(). Otherwise the error is reported and 0 is returned.
  if (IndexFits(i, j)) return Element(i, j);
  Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "GetValue");
  return 0.0;
}

void QorMatrixSymmetric::SetValue(int i, int j, double v) {
  if (IndexFits(i, j))
    Element(i, j) = v;
  else
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "SetValue");
}

double &QorMatrixSymmetric::operator()(int i, int j) {
  if (IndexFits(i, j)) return Element(i, j);
  Report(QOR_INDEX_OUT_OF_RANGE, qorKindOperator, "()");
  // A bad index still yields a writable reference, here the shared scratch value, so the caller's
  // write does not reach the matrix.
  return qor_vector_storage::Scratch<double>();
}

void QorMatrixSymmetric::GetRow(int i, QorVector *v) const {
  const int n = Rows();
  if (i < 1 || i > n) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "GetRow");
    return;
  }
  if (!qor_vector_results::ResizedTo(n, v, 0)) return;
  const double *row = storage.Row(i);
  // With n = 3 and i = 2: v1 = row2[1] and v2 = row2[2] come from the packed row, and v3 = row3[2]
  // comes from the line below.
  for (int j = 1; j <= i; ++j) (*v)[j] = row[j];
  for (int j = i + 1; j <= n; ++j) (*v)[j] = storage.Row(j)[i];
}

// Because the matrix is symmetric, column j equals row j.
void QorMatrixSymmetric::GetColumn(int j, QorVector *v) const { GetRow(j, v); }

void QorMatrixSymmetric::GetDiagonal(int k, QorVector *v) const {
  // k must lie in 1 - n .. n - 1; the main diagonal is k = 0.
  if (k < 1 - Rows() || k > Rows() - 1) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "GetDiagonal");
    return;
  }
  // The sign is dropped since (i + k, i) and (i, i + k) are one element. With n = 4 and k = -2: v1
  // = S(3, 1) and v2 = S(4, 2).
  k = std::abs(k);
  const int n = Rows() - k;
  if (!qor_vector_results::ResizedTo(n, v)) return;
  for (int i = 1; i <= n; ++i) (*v)[i] = storage.Row(i + k)[i];
}

// Whole-matrix operations

bool operator==(const QorMatrixSymmetric &A, const QorMatrixSymmetric &B) { return A.Equals(B); }

bool operator!=(const QorMatrixSymmetric &A, const QorMatrixSymmetric &B) { return !(A == B); }

void ChangeDimensions(int rows, int columns, QorMatrixSymmetric *A, char noZero) {
  A->ChangeDimensions(rows, columns, noZero);
}

void MakeEmpty(QorMatrixSymmetric *A) { A->MakeEmpty(); }

void ExchangeStorage(QorMatrixSymmetric *A, QorMatrixSymmetric *B) { A->ExchangeStorage(B); }

void Load(QorMatrixSymmetric *A, const char *fileName) { A->Load(fileName); }

void Load(QorMatrixSymmetric *A, char binary, const char *fileName) { A->Load(binary, fileName); }

// The row sums r_i of |a_ij|, j != i, add their terms in increasing j: row i's own elements come
// first, those below the diagonal in column i as the later rows pass.
void QorMatrixSymmetric::MakeDiagonallyDominant() {
  const int n = Rows();
  QorVector r(n);
  for (int i = 1; i <= n; ++i) {
    const double *row = storage.Row(i);
    // Each stored off-diagonal (i, j) stands for both (i, j) and (j, i), so its magnitude goes
    // into r_i and r_j.
    for (int j = 1; j < i; ++j) {
      r[i] += std::fabs(row[j]);
      r[j] += std::fabs(row[j]);
    }
  }
  for (int i = 1; i <= n; ++i) {
    double &a = storage.Row(i)[i];
    // With r = 2 and a = 1, a becomes 4. With r = 0 and a = -3, the first test fails, and a <= 0
    // makes it 1.5·0 + 1 = 1.
    if (std::fabs(a) <= 0.01 && r[i] == 0.0)
      a = 1.0;
    else if (a <= r[i])
      a = 1.5 * r[i] + 1.0;
  }
}

// Arithmetic

QorMatrixSymmetric operator+(const QorMatrixSymmetric &A, const QorMatrixSymmetric &B) {
  return qor_packed_triangle::Temporary<QorMatrixSymmetric>([&](QorMatrixSymmetric *C) {
    // When the orders differ, OrdersDiffer reports it and C gets no sum.
    if (!A.OrdersDiffer(B, qorKindOperator, "+")) C->SumOf(A, B);
  });
}

QorMatrixSymmetric operator-(const QorMatrixSymmetric &A, const QorMatrixSymmetric &B) {
  return qor_packed_triangle::Temporary<QorMatrixSymmetric>([&](QorMatrixSymmetric *C) {
    if (!A.OrdersDiffer(B, qorKindOperator, "-")) C->DifferenceOf(A, B);
  });
}

QorMatrixSymmetric operator*(double c, const QorMatrixSymmetric &A) {
  return qor_packed_triangle::Temporary<QorMatrixSymmetric>(
      [&](QorMatrixSymmetric *C) { C->ProductOf(c, A); });
}

QorMatrixSymmetric &QorMatrixSymmetric::operator*=(double c) {
  Scale(c);
  return *this;
}

// Row i holds s_i1 .. s_ii: y_i is first their dot product with x_1 .. x_i (no other term has
// reached y_i yet), then each y_j, j < i, gains s_ij x_i. So every y_j receives its terms in
// increasing column order, as when each stored element is used twice in one pass.
void Product(const QorMatrixSymmetric &S, const QorVector &x, QorVector *y) {
  const int n = S.Rows();
  if (x.Size() != n) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "Product");
    return;
  }
  // When x and y are one object, the result is formed aside, because out is written while in is
  // still being read.
  qor_vector_results::IntoResult(SameObject(x, *y), y, [&](QorVector *result) {
    if (!qor_vector_results::ResizedTo(n, result)) return;
    const double *__restrict in = x.Elements();
    double *__restrict out = result->Elements();
    for (int i = 1; i <= n; ++i) {
      const double *__restrict row = S[i];
      const double xi = in[i];
      // The pointers are offset by one because indices start at 1. For n = 2: at i = 1, out1 = s11
      // x1; at i = 2, out2 = s21 x1 + s22 x2 and out1 += s21 x2.
      out[i] = ArrayDot(i, row + 1, in + 1);
      for (int j = 1; j < i; ++j) out[j] += row[j] * xi;
    }
  });
}

void Product(const QorMatrixSymmetric &S, QorVector *x) { Product(S, *x, x); }

QorVector operator*(const QorMatrixSymmetric &S, const QorVector &x) {
  return qor_vector_results::Temporary([&](QorVector *y) {
    // The size is checked here too, so the error is reported with the operator kind rather than
    // the function kind.
    if (x.Size() != S.Rows())
      Report(QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "*");
    else
      Product(S, x, y);
  });
}

// With a dense matrix

void Sum(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C) {
  Combined(A, S, C, "Sum", Plus);
}

void Sum(QorMatrix *A, const QorMatrixSymmetric &S) { Combined(*A, S, A, "Sum", Plus); }

void Sum(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C) {
  // Addition commutes, so S + A uses the same combination as A + S.
  Combined(A, S, C, "Sum", Plus);
}

void Sum(const QorMatrixSymmetric &S, QorMatrix *A) { Combined(*A, S, A, "Sum", Plus); }

void Difference(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C) {
  Combined(A, S, C, "Difference", Minus);
}

void Difference(QorMatrix *A, const QorMatrixSymmetric &S) {
  Combined(*A, S, A, "Difference", Minus);
}

void Difference(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C) {
  // Reversed turns the copy of A into S - A.
  Combined(A, S, C, "Difference", Reversed);
}

void Difference(const QorMatrixSymmetric &S, QorMatrix *A) {
  Combined(*A, S, A, "Difference", Reversed);
}

void Product(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C) {
  // QorMatrix(S) builds the full n x n dense copy, mirroring the lower triangle.
  Product(A, QorMatrix(S), C);
}

void Product(QorMatrix *A, const QorMatrixSymmetric &S) { Product(A, QorMatrix(S)); }

void Product(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C) {
  Product(QorMatrix(S), A, C);
}

void Product(const QorMatrixSymmetric &S, QorMatrix *A) { Product(QorMatrix(S), A); }

void TProduct(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C) {
  TProduct(A, QorMatrix(S), C);
}

void TProduct(QorMatrix *A, const QorMatrixSymmetric &S) { TProduct(A, QorMatrix(S)); }

void TProduct(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C) {
  TProduct(QorMatrix(S), A, C);
}

void TProduct(const QorMatrixSymmetric &S, QorMatrix *A) { TProduct(QorMatrix(S), A); }

void ProductT(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C) {
  ProductT(A, QorMatrix(S), C);
}

void ProductT(QorMatrix *A, const QorMatrixSymmetric &S) { ProductT(A, QorMatrix(S)); }

void ProductT(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C) {
  ProductT(QorMatrix(S), A, C);
}

void ProductT(const QorMatrixSymmetric &S, QorMatrix *A) { ProductT(QorMatrix(S), A); }

// The dense form and the Gram products

QorMatrix::QorMatrix(const QorMatrixSymmetric &S) {
  // The matrix starts empty so that the assignment below can resize it.
  Initialize(0, 0);
  *this = S;
}

QorMatrix &QorMatrix::operator=(const QorMatrixSymmetric &S) {
  const int n = S.Rows();
  Resize(n, n);
  // If Resize did not give n rows, the matrix is returned as Resize left it.
  if (rows != n) return *this;
  for (int i = 1; i <= n; ++i) {
    const double *s = S[i];
    // Each stored element is written to both of its mirrored positions.
    for (int j = 1; j <= i; ++j) rowTable[i][j] = rowTable[j][i] = s[j];
  }
  return *this;
}

// The columns of A are the rows of its transpose.
void QorMatrix::TransposeTimesSelf(QorMatrixSymmetric *S) const {
  QorMatrix transposed(*this);
  TransposeInPlace(&transposed);
  // RowGram on the rows of the transpose gives element (j, i) = column i of A · column j of A. The
  // row check skips it if the copy or transposition did not give `columns` rows.
  if (transposed.rows == columns) RowGram(transposed, S);
}

void QorMatrix::SelfTimesTranspose(QorMatrixSymmetric *S) const { RowGram(*this, S); }

// Print-out

void QorMatrixSymmetric::QorPrint() {
  // The header spelling follows the program profile's olderVersion flag.
  QorPrintMessage(
      qorProgramProfile.olderVersion ? "\nQorMatrixSymm No.%d" : "\nQorMatrixSymmetric No.%d",
      GetObjectNumber());
  QorPrintMessage("\nrows %d cols %d\n", Rows(), Rows());
  for (int i = 1; i <= Rows(); ++i) {
    // The full square is printed, so each off-diagonal value appears twice.
    for (int j = 1; j <= Rows(); ++j) QorPrintMessage(" %22.14e", Element(i, j));
    QorPrintMessage("\n");
  }
}
