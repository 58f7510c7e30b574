// QorVectorSparse: a vector of which only some elements are stored, as a list of positions
// with their values; and the kernels that add and subtract such patterns through dense scratch
// arrays, so that the cost follows the number of stored elements.
#ifndef ORVANUM_FOUNDATION_VECTOR_SPARSE_H
#define ORVANUM_FOUNDATION_VECTOR_SPARSE_H

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"

class QorVectorSparse;

// Exchanges dimensions, counts and the storage of both lists; numbers stay.
void ExchangeStorage(QorVectorSparse *a, QorVectorSparse *b);

class QorVectorSparse : public QorBaseClass, public QorObjectNumbering<QorVectorSparse> {
 public:
  QorVectorSparse();
  QorVectorSparse(const QorVectorSparse &) = delete;
  QorVectorSparse &operator=(const QorVectorSparse &) = delete;
  ~QorVectorSparse();

  // Dimension n with the given positions and values, copied in. Lists of different lengths,
  // or a position outside 1..n, are reported and leave the vector as it was.
  void operator()(int n, const QorVectorInt &positions, const QorVector &values);

  int Dimension() const { return dimension; }
  int Count() const { return count; }
  int GetObjectNumber() const { return objectNumber; }
  const QorVectorInt &Positions() const { return positions; }
  const QorVector &Values() const { return values; }

  void QorPrint() override;

 private:
  friend void ExchangeStorage(QorVectorSparse *a, QorVectorSparse *b);
  friend void Sum(QorVectorInt *marks, QorVectorInt *list, QorVector *work,
                  const QorVectorSparse &a, const QorVectorSparse &b, QorVectorSparse *c,
                  int dropZeros);
  friend void Difference(QorVectorInt *marks, QorVectorInt *list, QorVector *work,
                         const QorVectorSparse &a, const QorVectorSparse &b, QorVectorSparse *c,
                         int dropZeros);

  // c = a + b or a - b (see Sum).
  static void Combine(QorVectorInt *marks, QorVectorInt *list, QorVector *work,
                      const QorVectorSparse &a, const QorVectorSparse &b, QorVectorSparse *c,
                      bool subtract, int dropZeros);

  int dimension = 0;
  int count = 0;
  int objectNumber = 0;
  QorVectorInt positions;
  QorVector values;
};

// Scalar products with a dense vector of the same dimension.
double TProduct(const QorVector &x, const QorVectorSparse &s);
double TProduct(const QorVectorSparse &s, const QorVector &x);
// The scalar product of two sparse vectors. The one with more stored elements (b on equal
// counts) is scattered into work, which must have at least n elements, all 0 at the stored
// positions; they are 0 again afterwards.
double TProduct(QorVector *work, const QorVectorSparse &a, const QorVectorSparse &b);

// c = a + b and c = a - b. marks and work need n elements, 0 at every position, and come back
// so; list is a work list, lengthened when it is shorter than the two counts together. The
// positions of c: those of the vector with more stored elements (b on equal counts) as stored,
// then the new ones of the other. With dropZeros, a position whose sum comes out exactly 0 in
// the second pass is left out. c may be a or b.
void Sum(QorVectorInt *marks, QorVectorInt *list, QorVector *work, const QorVectorSparse &a,
         const QorVectorSparse &b, QorVectorSparse *c, int dropZeros);
void Difference(QorVectorInt *marks, QorVectorInt *list, QorVector *work, const QorVectorSparse &a,
                const QorVectorSparse &b, QorVectorSparse *c, int dropZeros);

// The same on patterns given as lists of positions (ia, ib) with their values (va, vb): the
// result pattern (iR, vR) is (ia, va) plus or minus (ib, vb). Every position must lie within
// mark and work, which are 0 there on entry and on exit. The results may be the arguments.
void SparseSum(QorVectorInt &mark, QorVectorInt &list, QorVector &work, const QorVectorInt &ia,
               const QorVector &va, const QorVectorInt &ib, const QorVector &vb, QorVectorInt *iR,
               QorVector *vR, int dropZeros);
void SparseDifference(QorVectorInt &mark, QorVectorInt &list, QorVector &work,
                      const QorVectorInt &ia, const QorVector &va, const QorVectorInt &ib,
                      const QorVector &vb, QorVectorInt *iR, QorVector *vR, int dropZeros);

#endif
