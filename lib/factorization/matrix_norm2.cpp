// The 2-norms of the dense and triangular matrices, their largest singular values: the bodies
// live beside the decomposition, the members are declared with their classes.
#include "factorization/factorized_svd.h"
#include "matrix/matrix.h"
#include "matrix/matrix_left.h"
#include "matrix/matrix_right.h"

// The decomposition needs at least as many rows as columns: a wide matrix is transposed, which
// has the same singular values.
double QorMatrix::Norm2() const {
  QorMatrix copy(*this);
  if (rows < columns) TransposeInPlace(&copy);
  return LargestSingularValue(&copy);
}

template <class Derived, QorTriangle shape>
double QorMatrixTriangular<Derived, shape>::Norm2() const {
  QorMatrix A(static_cast<const Derived &>(*this));
  return LargestSingularValue(&A);
}

template double QorMatrixTriangular<QorMatrixRight, QorTriangle::upper>::Norm2() const;
template double QorMatrixTriangular<QorMatrixLeft, QorTriangle::lower>::Norm2() const;
