// QorFactorizedLQMatrixBlocks: a linear system given as a square grid of dense blocks, solved by
// block Gaussian elimination in the natural block order without block pivoting, each diagonal
// block factored by its own LQ factorization and fill-in blocks created where needed. The
// factorized form stays, so later right-hand sides cost only the block substitutions; the
// destroying solve frees every block right after its use.
//
// After the factorization a sub-diagonal block (k, i) holds the transposed multiplier
// (A_ki A_ii^-1)^T, a diagonal block is empty (its storage went to its LQ factorization) and the
// upper blocks hold the blocks of the eliminated system.
#ifndef ORVANUM_FACTORIZATION_FACTORIZED_LQ_BLOCKS_H
#define ORVANUM_FACTORIZATION_FACTORIZED_LQ_BLOCKS_H

#include <atomic>
#include <memory>
#include <vector>

#include "factorization/factorized_qr.h"
#include "foundation/base_class.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "matrix/block_matrices.h"
#include "matrix/matrix.h"

class QorFactorizedLQMatrixBlocks;

// bx becomes the solution; the first solve factorizes.
void Solve(QorFactorizedLQMatrixBlocks &F, QorVector *bx);
// Solves once while freeing every block after its use; F is destroyed afterwards.
void SolveAndDestroy(QorFactorizedLQMatrixBlocks &F, QorVector *bx);

class QorFactorizedLQMatrixBlocks : public QorBaseClass {
 public:
  enum BlockState { available = 0, destroyed = 1, factorized = 2 };

  // One creation counter; there is no alive counter.
  static inline std::atomic<int> createdObjects{0};

  QorFactorizedLQMatrixBlocks() { Initialize(0, 0); }
  QorFactorizedLQMatrixBlocks(int numVariables, int numBlocks) {
    Initialize(numVariables, numBlocks);
  }
  QorFactorizedLQMatrixBlocks(const QorFactorizedLQMatrixBlocks &) = delete;
  ~QorFactorizedLQMatrixBlocks() { DeleteAllBlocks(); }

  // Re-initializes with B's sizes and copies every block of B.
  QorFactorizedLQMatrixBlocks &operator=(const QorMatrixBlocks &B);
  QorFactorizedLQMatrixBlocks &operator=(const QorFactorizedLQMatrixBlocks &) = delete;
  // As the assignment, each block times c, and 1 added to the diagonal of each diagonal block
  // present in B: I + c B where B has all its diagonal blocks.
  void AssignScaledPlusIdentity(double c, const QorMatrixBlocks &B);

  int GetObjectNumber() const { return objectNumber; }
  BlockState GetBlockState() const { return blockState; }

  // Block (i, j) takes A's storage (A comes back 0 x 0); refused once factorized.
  void Insert(int i, int j, QorMatrix *A);
  // Block (i, j), or null when it is absent.
  QorMatrix *operator()(int i, int j);
  int BlockExists(int i, int j);
  // Out-of-range indices or an absent block are ignored.
  void DeleteBlock(int i, int j);
  void DeleteAllBlocks();
  int CountBlocks() const;

  // An estimate from the diagonal blocks' condition numbers; 1 with a warning before factoring.
  double ConditionNumber();
  // The diagonals of L of the diagonal blocks one after the other.
  void GetDiagonal(QorVector *v);

  void QorPrint() override;

 private:
  friend void Solve(QorFactorizedLQMatrixBlocks &F, QorVector *bx);
  friend void SolveAndDestroy(QorFactorizedLQMatrixBlocks &F, QorVector *bx);

  using Link = std::unique_ptr<QorMatrixBlockNode>;

  void Initialize(int numVariables, int numBlocks);
  // Frees the LQ array and the blocks and initializes again with the same number.
  void Reinitialize(int numVariables, int numBlocks);
  void Assign(const QorMatrixBlocks &B, bool scaled, double c);
  bool InGrid(int i, int j) const { return i >= 1 && i <= numBlocks && j >= 1 && j <= numBlocks; }
  // The link that holds block (i, j) or where it would be inserted, keeping the column order.
  Link *Place(int i, int j);
  QorMatrixBlockNode *Find(int i, int j);
  // A new block (i, j) taking A's storage; false after a report under the operation's name.
  bool InsertNode(int i, int j, QorMatrix *A, const char *operation);

  // Every present block of the shape its row and column sizes give, and the row sizes adding
  // up to numVariables; reported with the solve's name otherwise.
  bool ShapesFit(const char *operation) const;
  // Splits b into the block pieces, and joins them back.
  std::vector<QorVector> Pieces(const QorVector &b) const;
  void Join(const std::vector<QorVector> &pieces, QorVector *bx) const;
  // Block (i, i) to LQ[i]; false after the report of a missing block.
  bool HandOverDiagonal(int i);
  // The elimination; with pieces, the forward substitution is done as it goes and each used
  // sub-diagonal block deleted. False after a report.
  bool Eliminate(std::vector<QorVector> *pieces);
  void EliminateBelow(int i, int k, QorMatrixBlockNode *multiplier);
  void ForwardSubstitution(std::vector<QorVector> *pieces);
  void BackSubstitution(std::vector<QorVector> *pieces, bool destroy);

  BlockState blockState = available;
  int objectNumber = 0;
  int numBlocks = 0;
  int numVariables = 0;
  QorVectorInt rowSizes;
  // Entries 1..numBlocks; entry 0 is never used.
  std::unique_ptr<QorFactorizedLQ[]> lq;
  std::unique_ptr<Link[]> heads;
};

#endif
