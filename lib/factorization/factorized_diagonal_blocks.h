// QorFactorizedDiagonalBlocksAndSparse: a square system of diagonal blocks of any kind coupled by
// sparse rows, solved by block Gauss-Seidel. Block k holds the next n_k variables; its diagonal
// block is kept by the factorization or triangular matrix that suits it, and its coupling rows
// (n_k rows over all variables, without the diagonal block's own elements) by a QorMatrixSparse.
// Each block is factored at its first solve and the factor is reused by later sweeps and solves.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_DIAGONAL_BLOCKS_H
#define ORVANUM_FACTORIZATION_FACTORIZED_DIAGONAL_BLOCKS_H

#include <atomic>
#include <memory>

#include "factorization/factorized_band_gauss.h"
#include "factorization/factorized_gauss.h"
#include "factorization/factorized_sparse_gauss.h"
#include "factorization/factorized_symmetric.h"
#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "matrix/matrix.h"
#include "matrix/matrix_band.h"
#include "matrix/matrix_left.h"
#include "matrix/matrix_right.h"
#include "matrix/matrix_sparse.h"
#include "matrix/matrix_symmetric.h"

class QorFactorizedDiagonalBlocksAndSparse;

// Releases every block and the start vector and re-initializes F, keeping its number.
void ChangeDimensions(int variables, int blocks, QorFactorizedDiagonalBlocksAndSparse *F);
// b in, x out: block Gauss-Seidel sweeps from the start vector until the change of the iterate
// is below the tolerances or the sweeps run out (then a warning, and iterations exceeds the
// maximum).
void Solve(QorFactorizedDiagonalBlocksAndSparse &F, QorVector *bx);

class QorFactorizedDiagonalBlocksAndSparse : public QorBaseClass {
 public:
  enum BlockKind {
    undefined = 0,
    scalarBlock = 1,
    genericBlock = 2,
    bandBlock = 3,
    sparseBlock = 4,
    leftBlock = 5,
    rightBlock = 6,
    symmetricBlock = 7
  };

  // One creation counter; there is no alive counter.
  static inline std::atomic<int> createdObjects{0};

  QorFactorizedDiagonalBlocksAndSparse();
  QorFactorizedDiagonalBlocksAndSparse(int variables, int blocks);
  QorFactorizedDiagonalBlocksAndSparse(const QorFactorizedDiagonalBlocksAndSparse &) = delete;
  QorFactorizedDiagonalBlocksAndSparse &operator=(const QorFactorizedDiagonalBlocksAndSparse &) =
      delete;
  ~QorFactorizedDiagonalBlocksAndSparse() = default;

  void Initialize(int variables, int blocks);

  int GetObjectNumber() const { return objectNumber; }
  int GetIterations() const { return iterations; }
  int GetMaximumIterations() const { return maximumIterations; }
  BlockKind GetBlockKind(int k) const;

  // x (of `variables` elements) and the start vector exchange their storage.
  void SetStartX(QorVector *x);

  // Block k with its coupling rows C (as many rows as the block, `variables` columns), whose
  // storage is exchanged with the stored ones. The block kind must be undefined or the same.
  void SetDiagonalBlock(int k, double d, QorMatrixSparse *C);
  void SetDiagonalBlock(int k, QorMatrix *A, QorMatrixSparse *C);
  void SetDiagonalBlock(int k, QorMatrixLeft *L, QorMatrixSparse *C);
  void SetDiagonalBlock(int k, QorMatrixRight *R, QorMatrixSparse *C);
  void SetDiagonalBlock(int k, QorMatrixSymmetric *S, QorMatrixSparse *C);
  void SetDiagonalBlock(int k, QorFactorizedBandGauss *G, QorMatrixSparse *C);
  void SetDiagonalBlock(int k, QorMatrixBand *B, QorMatrixSparse *C);
  // Band (kind 3) when both band widths are at most 99, else sparse (kind 4).
  void SetDiagonalBlock(int k, QorMatrixSparse *A, QorMatrixSparse *C);

  // The block alone, of the kind and size already stored.
  void ReplaceDiagonalBlock(int k, double d);
  void ReplaceDiagonalBlock(int k, QorMatrix *A);
  void ReplaceDiagonalBlock(int k, QorMatrixLeft *L);
  void ReplaceDiagonalBlock(int k, QorMatrixRight *R);
  void ReplaceDiagonalBlock(int k, QorMatrixSymmetric *S);
  void ReplaceDiagonalBlock(int k, QorFactorizedBandGauss *G);
  void ReplaceDiagonalBlock(int k, QorMatrixBand *B);
  void ReplaceDiagonalBlock(int k, QorMatrixSparse *A);

  void QorPrint() override;

 private:
  friend void ChangeDimensions(int variables, int blocks, QorFactorizedDiagonalBlocksAndSparse *F);
  friend void Solve(QorFactorizedDiagonalBlocksAndSparse &F, QorVector *bx);

  template <class T>
  using Array = std::unique_ptr<T[]>;

  void Deinitialize();
  bool AllocateArrays();
  // The checks of an insertion, in this order: block number, kind, coupling shape, block order.
  bool Insertable(int k, BlockKind kind, const QorMatrixSparse &C, int order);
  // The checks of a replacement: block number, kind (one of two), block order.
  bool Replaceable(int k, BlockKind kind, BlockKind other, int order);
  bool ScalarAccepted(int k, double d);
  void StoreSparse(int k, QorMatrixSparse *A);
  void StoreCoupling(int k, BlockKind kind, QorMatrixSparse *C);
  int BlockSize(int k) const { return coupling[k].Rows(); }
  // False after a report: a block without kind, or sizes that do not fill the system.
  bool ReadyToSolve(const QorVector &b);
  void SolveBlock(int k, QorVector *r);
  // One sweep over the blocks, q updated block after block.
  void Sweep(const QorVector &b, QorVector *q);

  int objectNumber = 0;
  int blocks = 0;
  int variables = 0;
  int iterations = 0;
  int maximumIterations = 0;
  double absoluteTolerance = 1e-10;
  double relativeTolerance = 1e-6;
  QorVector startX;
  Array<int> kinds;
  Array<double> scalars;
  Array<QorFactorizedGauss> generic;
  Array<QorFactorizedSymmetric> symmetric;
  Array<QorFactorizedBandGauss> band;
  Array<QorFactorizedSparseGauss> sparse;
  Array<QorMatrixLeft> left;
  Array<QorMatrixRight> right;
  Array<QorMatrixSparse> coupling;
};

#endif
