// Division by a dense matrix: the solves of vectors by a QorMatrix and the products with its
// inverse, each through a temporary Gauss factorization of a copy, factored in place, so that the
// matrix given stays as it was.
#ifndef ORVANUM_FACTORIZATION_MATRIX_SOLVE_H
#define ORVANUM_FACTORIZATION_MATRIX_SOLVE_H

#include "foundation/vector.h"
#include "matrix/matrix.h"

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

#endif
