// The holder of the factorizations that may serve a sparse Jacobian of unspecified structure,
// which the ODE engine keeps; built empty.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_SPARSE_JACOBIAN_H
#define ORVANUM_FACTORIZATION_FACTORIZED_SPARSE_JACOBIAN_H

#include "factorization/factorized_band_gauss.h"
#include "factorization/factorized_gauss.h"
#include "factorization/factorized_qr.h"
#include "factorization/factorized_sparse_gauss.h"
#include "foundation/base_class.h"
#include "foundation/vector_int.h"
#include "matrix/matrix_left.h"
#include "matrix/matrix_right.h"
#include "matrix/matrix_sparse.h"

// Every member is public and default-built; the holder's own code neither fills nor links any of
// them, so callers decide which factorization is used.
class QorFactorizedSparseUnspecified : public QorBaseClass,
                                       public QorObjectNumbering<QorFactorizedSparseUnspecified> {
 public:
  QorFactorizedSparseUnspecified() : number(NewObjectNumber()) {}
  // Copying is deleted because sparseGauss cannot be assigned, and its copy constructor only
  // reports and builds an empty object, so a copy would lose its matrix.
  QorFactorizedSparseUnspecified(const QorFactorizedSparseUnspecified &) = delete;
  QorFactorizedSparseUnspecified &operator=(const QorFactorizedSparseUnspecified &) = delete;
  ~QorFactorizedSparseUnspecified() { CountDestroyedObject(); }

  int GetObjectNumber() const { return number; }
  // Writes nothing.
  void QorPrint() override {}

  QorVectorInt rowOrder;
  QorVectorInt columnOrder;
  QorMatrixSparse sparse;
  QorMatrixLeft left;
  QorMatrixRight right;
  QorFactorizedBandGauss bandGauss;
  QorFactorizedGauss gauss;
  QorFactorizedSparseGauss sparseGauss;
  QorFactorizedQR qr;
  QorFactorizedLQ lq;

 private:
  // Set once from NewObjectNumber in the constructor and returned by GetObjectNumber; no shown
  // code changes it afterwards.
  int number;
};

#endif
