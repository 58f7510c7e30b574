// Orthonormal bases of a dense matrix's columns or rows through its Householder QR or LQ
// factorization. The hat matrix of a design, QorMatrix::GetHatMatrix, is built here as well.
#ifndef ORVANUM_FACTORIZATION_MATRIX_HOUSEHOLDER_H
#define ORVANUM_FACTORIZATION_MATRIX_HOUSEHOLDER_H

#include "matrix/matrix.h"

// A (rows >= columns) becomes the factor Q (rows x columns, orthonormal columns) of its QR
// factorization; 1, or 0 after a report.
int QorHouseholderColumns(QorMatrix *A);
// A (columns >= rows) becomes the factor Q (rows x columns, orthonormal rows) of its LQ
// factorization; a dependent equation's row is a further orthonormal row. 1, or 0 after a
// report.
int QorHouseholderRows(QorMatrix *A);

#endif
