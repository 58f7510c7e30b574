// Solving with the triangular matrices: substitutions with the matrix and its transpose for
// vectors and for the columns of a dense matrix, the inverse in place, the condition number
// estimate, and the products in which one factor is inverted.
//
// A zero diagonal element met by a substitution is not an error: it prints "Singular QorMatrix"
// while printing is enabled, gives 0 in that component, and the substitution goes on. The
// substitutions with the matrix itself start at the first nonzero component of b in the order
// they run (the last one for an upper triangle), and the components before it stay 0; the
// transposed ones run over every component.
#ifndef ORVANUM_MATRIX_TRIANGULAR_SOLVE_H
#define ORVANUM_MATRIX_TRIANGULAR_SOLVE_H

#include <type_traits>

#include "matrix/matrix.h"
#include "matrix/matrix_left.h"
#include "matrix/matrix_right.h"

class QorVectorInt;

// T x = b and T^T x = b in place of b.
void Solve(const QorMatrixRight &R, QorVector *bx);
void Solve(const QorMatrixLeft &L, QorVector *bx);
void TransposeSolve(const QorMatrixRight &R, QorVector *bx);
void TransposeSolve(const QorMatrixLeft &L, QorVector *bx);
// L x = b where row i uses only its reach[i] elements left of the diagonal (a profile); a reach
// outside 0 .. i - 1 is taken as the nearest bound.
void Solve(const QorVectorInt &reach, const QorMatrixLeft &L, QorVector *bx);
void Solve(const QorVectorInt &reach, const QorMatrixLeft &L, const QorVector &b, QorVector *x);

// The matrix in place of its inverse: 1, or 0 when a zero diagonal element was met (it is
// printed while printing is enabled, and its row becomes that of the identity).
char Inverse(QorMatrixRight *R);
char Inverse(QorMatrixLeft *L);

namespace qor_triangular {

template <class B>
using IfOperand =
    std::enable_if_t<std::is_same_v<B, QorVector> || std::is_same_v<B, QorMatrix>, int>;

inline int OperandRows(const QorVector &b) { return b.Size(); }
inline int OperandRows(const QorMatrix &B) { return B.Rows(); }

// Reports under the triangular operand's class text when the order and size differ.
template <class T>
bool OrderDiffers(const T &A, int size, const char *operation) {
  return SizesDiffer(A, size, qorKindFunction, operation);
}

// x = b unless they are the same object, then solve(x); b's rows checked first.
template <class T, class B, class Solver>
void SolveCopy(const T &A, const B &b, B *x, const char *operation, Solver solve) {
  if (OrderDiffers(A, OperandRows(b), operation)) return;
  if (b.GetObjectNumber() != x->GetObjectNumber()) *x = b;
  solve(x);
}

// Each column of BX taken out, solved as a vector and put back.
template <class Solver>
void ColumnByColumn(QorMatrix *BX, Solver solve) {
  QorVector column;
  for (int j = 1; j <= BX->Columns(); ++j) {
    BX->GetColumn(j, &column);
    solve(&column);
    BX->SetColumn(j, column);
  }
}

}  // namespace qor_triangular

// T X = B and T^T X = B column by column, in place of B.
template <class T, QorIfTriangular<T> = 0>
void Solve(const T &A, QorMatrix *BX) {
  if (qor_triangular::OrderDiffers(A, BX->Rows(), "Solve")) return;
  qor_triangular::ColumnByColumn(BX, [&](QorVector *v) { Solve(A, v); });
}
template <class T, QorIfTriangular<T> = 0>
void TransposeSolve(const T &A, QorMatrix *BX) {
  if (qor_triangular::OrderDiffers(A, BX->Rows(), "TransposeSolve")) return;
  qor_triangular::ColumnByColumn(BX, [&](QorVector *v) { TransposeSolve(A, v); });
}
// The same into x (X), which is b (B) first.
template <class T, class B, QorIfTriangular<T> = 0, qor_triangular::IfOperand<B> = 0>
void Solve(const T &A, const B &b, B *x) {
  qor_triangular::SolveCopy(A, b, x, "Solve", [&](B *y) { Solve(A, y); });
}
template <class T, class B, QorIfTriangular<T> = 0, qor_triangular::IfOperand<B> = 0>
void TransposeSolve(const T &A, const B &b, B *x) {
  qor_triangular::SolveCopy(A, b, x, "TransposeSolve", [&](B *y) { TransposeSolve(A, y); });
}

// Products with the triangular matrix inverted: C = A^-1 B, A^-T B (B a matrix or a vector),
// B A^-1, B A^-T, A^-1 B^T, B^T A^-1; the two-argument forms overwrite their pointer argument.
template <class T, class B, QorIfTriangular<T> = 0, qor_triangular::IfOperand<B> = 0>
void IProduct(const T &A, const B &b, B *c) {
  if (!qor_triangular::OrderDiffers(A, qor_triangular::OperandRows(b), "IProduct")) Solve(A, b, c);
}
template <class T, class B, QorIfTriangular<T> = 0, qor_triangular::IfOperand<B> = 0>
void IProduct(const T &A, B *b) {
  Solve(A, b);
}
template <class T, class B, QorIfTriangular<T> = 0, qor_triangular::IfOperand<B> = 0>
void ITProduct(const T &A, const B &b, B *c) {
  if (!qor_triangular::OrderDiffers(A, qor_triangular::OperandRows(b), "ITProduct"))
    TransposeSolve(A, b, c);
}
template <class T, class B, QorIfTriangular<T> = 0, qor_triangular::IfOperand<B> = 0>
void ITProduct(const T &A, B *b) {
  TransposeSolve(A, b);
}

namespace qor_triangular {

// C = B A^-1 as (A^-T B^T)^T, and C = B A^-T as (A^-1 B^T)^T: solve is TransposeSolve or Solve.
template <class T, class Solver>
void ProductWithInverse(const QorMatrix &B, const T &A, QorMatrix *C, const char *operation,
                        Solver solve) {
  if (OrderDiffers(A, B.Columns(), operation)) return;
  if (B.GetObjectNumber() != C->GetObjectNumber()) *C = B;
  TransposeInPlace(C);
  solve(C);
  TransposeInPlace(C);
}

}  // namespace qor_triangular

template <class T, QorIfTriangular<T> = 0>
void ProductI(const QorMatrix &B, const T &A, QorMatrix *C) {
  qor_triangular::ProductWithInverse(B, A, C, "ProductI",
                                     [&](QorMatrix *X) { TransposeSolve(A, X); });
}
template <class T, QorIfTriangular<T> = 0>
void ProductI(QorMatrix *B, const T &A) {
  ProductI(*B, A, B);
}
template <class T, QorIfTriangular<T> = 0>
void ProductIT(const QorMatrix &B, const T &A, QorMatrix *C) {
  qor_triangular::ProductWithInverse(B, A, C, "ProductIT", [&](QorMatrix *X) { Solve(A, X); });
}
template <class T, QorIfTriangular<T> = 0>
void ProductIT(QorMatrix *B, const T &A) {
  ProductIT(*B, A, B);
}
// C = A^-1 B^T.
template <class T, QorIfTriangular<T> = 0>
void IProductT(const T &A, const QorMatrix &B, QorMatrix *C) {
  if (qor_triangular::OrderDiffers(A, B.Columns(), "Solve")) return;
  if (B.GetObjectNumber() != C->GetObjectNumber()) *C = B;
  TransposeInPlace(C);
  Solve(A, C);
}
template <class T, QorIfTriangular<T> = 0>
void IProductT(const T &A, QorMatrix *B) {
  IProductT(A, *B, B);
}
// C = B^T A^-1.
template <class T, QorIfTriangular<T> = 0>
void TProductI(const QorMatrix &B, const T &A, QorMatrix *C) {
  if (qor_triangular::OrderDiffers(A, B.Rows(), "ProductI")) return;
  if (B.GetObjectNumber() != C->GetObjectNumber()) *C = B;
  TransposeInPlace(C);
  ProductI(C, A);
}
template <class T, QorIfTriangular<T> = 0>
void TProductI(QorMatrix *B, const T &A) {
  TProductI(*B, A, B);
}

#endif
