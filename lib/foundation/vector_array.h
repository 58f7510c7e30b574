// Arrays of vectors: numbered lists of vectors of individual lengths, QorVectorIntArray for
// QorVectorInt rows (adjacency lists of a pattern graph) and QorVectorArray for QorVector rows.
#ifndef ORVANUM_FOUNDATION_VECTOR_ARRAY_H
#define ORVANUM_FOUNDATION_VECTOR_ARRAY_H

#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"

// The container both classes are: rows 1..numRows, each a vector of its own length, and an
// informational number of columns. Not copyable: the rows are owned.
template <class Vector>
class QorArrayOfVectors {
 public:
  QorArrayOfVectors(const QorArrayOfVectors &) = delete;
  QorArrayOfVectors &operator=(const QorArrayOfVectors &) = delete;

  int NumRows() const { return numRows; }
  int NumColumns() const { return numColumns; }
  int GetObjectNumber() const { return objectNumber; }
  // The size of row i; a row outside the array is reported and gives 0.
  int RowSize(int i) const;
  // Row i; a row outside the array is reported and gives an empty vector of the thread's own.
  Vector &operator[](int i);
  const Vector &operator[](int i) const;

 protected:
  QorArrayOfVectors(const char *classText, int objectNumber)
      : objectNumber(objectNumber), classText(classText) {}
  // numRows = dim(rowSizes) rows, row i of rowSizes[i] zeros (a size below 0 as 0).
  void Allocate(int numColumns, const QorVectorInt &rowSizes);
  void Free();
  bool Fits(int i, const char *kind, const char *operation) const;
  // The three head lines of the print-out.
  void PrintHead(const char *className, const char *rowsLabel) const;

  int numRows = 0;
  int numColumns = 0;
  int objectNumber;
  Vector *rows = nullptr;

 private:
  const char *classText;
};

class QorVectorIntArray : public QorBaseClass,
                          public QorArrayOfVectors<QorVectorInt>,
                          public QorObjectNumbering<QorVectorIntArray> {
 public:
  QorVectorIntArray();
  QorVectorIntArray(int numColumns, const QorVectorInt &rowSizes);
  ~QorVectorIntArray();

  void QorPrint() override;
};

class QorVectorArray : public QorBaseClass,
                       public QorArrayOfVectors<QorVector>,
                       public QorObjectNumbering<QorVectorArray> {
 public:
  QorVectorArray();
  QorVectorArray(int numColumns, const QorVectorInt &rowSizes);
  ~QorVectorArray();

  void QorPrint() override;
};

#endif
