// Division by a dense matrix: the solves of vectors by a QorMatrix and the products with its
// inverse, each through a temporary Gauss factorization of a copy, factored in place, so that the
// matrix given stays as it was.
#ifndef ORVANUM_FACTORIZATION_MATRIX_SOLVE_H
#define ORVANUM_FACTORIZATION_MATRIX_SOLVE_H

#include "foundation/vector.h"
#include "matrix/matrix.h"
#include "matrix/matrix_diagonal.h"
#include "matrix/matrix_symmetric.h"
#include "matrix/matrix_triangular.h"

// x solves A x = b (A^T x = b). The two-argument forms overwrite bx with the solution.
void Solve(const QorMatrix &A, const QorVector &b, QorVector *x);
void Solve(const QorMatrix &A, QorVector *bx);
void TransposeSolve(const QorMatrix &A, const QorVector &b, QorVector *x);
void TransposeSolve(const QorMatrix &A, QorVector *bx);

// Products with an inverse, through a Gauss factorization of a copy of the inverted matrix and
// the solves that factor in place: C = A^-1 B, A^-T B, A B^-1, A B^-T, A^-1 B^T, A^T B^-1, each
// also into A or into B. Dimension errors, a matrix that is not square and zero pivots are
// reported as the solves report them; a refused product leaves its result as it was.
void IProduct(const QorMatrix &A, const QorMatrix &B, QorMatrix *C);
void IProduct(QorMatrix *A, const QorMatrix &B);
void IProduct(const QorMatrix &A, QorMatrix *B);
void ITProduct(const QorMatrix &A, const QorMatrix &B, QorMatrix *C);
void ITProduct(QorMatrix *A, const QorMatrix &B);
void ITProduct(const QorMatrix &A, QorMatrix *B);
void ProductI(const QorMatrix &A, const QorMatrix &B, QorMatrix *C);
void ProductI(QorMatrix *A, const QorMatrix &B);
void ProductI(const QorMatrix &A, QorMatrix *B);
void ProductIT(const QorMatrix &A, const QorMatrix &B, QorMatrix *C);
void ProductIT(QorMatrix *A, const QorMatrix &B);
void ProductIT(const QorMatrix &A, QorMatrix *B);
void IProductT(const QorMatrix &A, const QorMatrix &B, QorMatrix *C);
void IProductT(QorMatrix *A, const QorMatrix &B);
void IProductT(const QorMatrix &A, QorMatrix *B);
void TProductI(const QorMatrix &A, const QorMatrix &B, QorMatrix *C);
void TProductI(QorMatrix *A, const QorMatrix &B);
void TProductI(const QorMatrix &A, QorMatrix *B);

// With a diagonal operand D: D as a dense matrix, then the product above. C = A^-1 D, A^-T D, D
// B^-1, D B^-T, each also into the dense operand; D^T = D gives A^-1 D^T = A^-1 D and D^T B^-1 = D
// B^-1.
void IProduct(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C);
void IProduct(QorMatrix *A, const QorMatrixDiagonal &D);
void ITProduct(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C);
void ITProduct(QorMatrix *A, const QorMatrixDiagonal &D);
void ProductI(const QorMatrixDiagonal &D, const QorMatrix &B, QorMatrix *C);
void ProductI(const QorMatrixDiagonal &D, QorMatrix *B);
void ProductIT(const QorMatrixDiagonal &D, const QorMatrix &B, QorMatrix *C);
void ProductIT(const QorMatrixDiagonal &D, QorMatrix *B);
void IProductT(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C);
void IProductT(QorMatrix *A, const QorMatrixDiagonal &D);
void TProductI(const QorMatrixDiagonal &D, const QorMatrix &B, QorMatrix *C);
void TProductI(const QorMatrixDiagonal &D, QorMatrix *B);

// With a symmetric operand S, taken as a dense matrix, where the dense matrix is the one
// inverted: C = A^-1 S, A^-T S, S A^-1, S A^-T, A^-1 S^T, S^T A^-1, each also into A.
void IProduct(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C);
void IProduct(QorMatrix *A, const QorMatrixSymmetric &S);
void ITProduct(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C);
void ITProduct(QorMatrix *A, const QorMatrixSymmetric &S);
void ProductI(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C);
void ProductI(const QorMatrixSymmetric &S, QorMatrix *A);
void ProductIT(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C);
void ProductIT(const QorMatrixSymmetric &S, QorMatrix *A);
void IProductT(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C);
void IProductT(QorMatrix *A, const QorMatrixSymmetric &S);
void TProductI(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C);
void TProductI(const QorMatrixSymmetric &S, QorMatrix *A);

// With the symmetric matrix S inverted, through its indefinite symmetric factorization of a
// copy (S itself is not changed; S^-T = S^-1): C = S^-1 A, S^-1 A, S^-1 A^T, A S^-1, A S^-1,
// A^T S^-1, each also into A; and x = S^-1 b, bx = S^-1 bx.
void IProduct(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C);
void IProduct(const QorMatrixSymmetric &S, QorMatrix *A);
void ITProduct(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C);
void ITProduct(const QorMatrixSymmetric &S, QorMatrix *A);
void IProductT(const QorMatrixSymmetric &S, const QorMatrix &A, QorMatrix *C);
void IProductT(const QorMatrixSymmetric &S, QorMatrix *A);
void ProductI(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C);
void ProductI(QorMatrix *A, const QorMatrixSymmetric &S);
void ProductIT(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C);
void ProductIT(QorMatrix *A, const QorMatrixSymmetric &S);
void TProductI(const QorMatrix &A, const QorMatrixSymmetric &S, QorMatrix *C);
void TProductI(QorMatrix *A, const QorMatrixSymmetric &S);
void IProduct(const QorMatrixSymmetric &S, const QorVector &b, QorVector *x);
void IProduct(const QorMatrixSymmetric &S, QorVector *bx);

// Products with the dense matrix inverted: the triangular operand becomes a local dense matrix
// and the dense operation of the same name computes the result.
template <class T, QorIfTriangular<T> = 0>
void IProduct(const QorMatrix &A, const T &B, QorMatrix *C) {
  IProduct(A, QorMatrix(B), C);
}
template <class T, QorIfTriangular<T> = 0>
void IProduct(QorMatrix *A, const T &B) {
  IProduct(A, QorMatrix(B));
}
template <class T, QorIfTriangular<T> = 0>
void ITProduct(const QorMatrix &A, const T &B, QorMatrix *C) {
  ITProduct(A, QorMatrix(B), C);
}
template <class T, QorIfTriangular<T> = 0>
void ITProduct(QorMatrix *A, const T &B) {
  ITProduct(A, QorMatrix(B));
}
template <class T, QorIfTriangular<T> = 0>
void ProductI(const T &A, const QorMatrix &B, QorMatrix *C) {
  ProductI(QorMatrix(A), B, C);
}
template <class T, QorIfTriangular<T> = 0>
void ProductI(const T &A, QorMatrix *B) {
  ProductI(QorMatrix(A), B);
}
template <class T, QorIfTriangular<T> = 0>
void ProductIT(const T &A, const QorMatrix &B, QorMatrix *C) {
  ProductIT(QorMatrix(A), B, C);
}
template <class T, QorIfTriangular<T> = 0>
void ProductIT(const T &A, QorMatrix *B) {
  ProductIT(QorMatrix(A), B);
}
template <class T, QorIfTriangular<T> = 0>
void IProductT(const QorMatrix &A, const T &B, QorMatrix *C) {
  IProductT(A, QorMatrix(B), C);
}
template <class T, QorIfTriangular<T> = 0>
void IProductT(QorMatrix *A, const T &B) {
  IProductT(*A, QorMatrix(B), A);
}
template <class T, QorIfTriangular<T> = 0>
void TProductI(const T &A, const QorMatrix &B, QorMatrix *C) {
  TProductI(QorMatrix(A), B, C);
}
template <class T, QorIfTriangular<T> = 0>
void TProductI(const T &A, QorMatrix *B) {
  TProductI(QorMatrix(A), *B, B);
}

#endif
