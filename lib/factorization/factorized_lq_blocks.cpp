/*
 * Keeps each block row as a column-sorted chain of nodes owned through unique pointers, with row
 * sizes that fix both the split of vectors and the accepted block shapes. The grid goes from
 * available, where blocks are inserted, to factorized after the first Solve, or to destroyed after
 * SolveAndDestroy; assignment starts it over. Solve eliminates once, moving each diagonal block's
 * storage into its LQ factorization and keeping the multipliers, then runs forward and back
 * substitution on the pieces of the right-hand side. SolveAndDestroy does the forward step during
 * elimination and frees blocks as the back substitution finishes with them.
 */
#include "factorization/factorized_lq_blocks.h"

#include <new>

#include "foundation/messages.h"

namespace {

const char *const classText = "QorFactorizedLQMatrixBlocks class\n";

void ReportNoRoom(const char *operation) {
  QorFatalError("%s%s%s%s", classText, errorMessages[QOR_NO_ROOM_IN_HEAP], qorKindFunction,
                operation);
}

// The solves' size errors put a blank before the operation's name.
void ReportSolve(QorMessage message, const char *operation) {
  QorFatalError("%s%s%s %s", classText, errorMessages[message], qorKindFunction, operation);
}

}  // namespace

// Set-up

void QorFactorizedLQMatrixBlocks::Initialize(int variables, int blocks) {
  // Each initialization draws a new number from the shared counter. numBlocks stays 0 until every
  // allocation has succeeded, so a failure leaves an empty grid with no tables.
  objectNumber = createdObjects.fetch_add(1, std::memory_order_relaxed) + 1;
  blockState = available;
  numBlocks = 0;
  numVariables = variables;
  // Zero or negative blocks give an empty grid that still keeps the variable count.
  if (blocks <= 0) return;
  if (variables < blocks) {
    QorFatalError("%snumDiagonalMatrices > NumVariables", classText);
    numVariables = 0;
    return;
  }
  // Both tables have blocks + 1 entries for 1-based indexing; the () value-initializes every head
  // to null, which is an empty row.
  heads.reset(new (std::nothrow) Link[static_cast<size_t>(blocks) + 1]());
  lq.reset(new (std::nothrow) QorFactorizedLQ[static_cast<size_t>(blocks) + 1]);
  ChangeDimensions(blocks, &rowSizes);
  if (!heads || !lq || rowSizes.Size() != blocks) {
    heads.reset();
    lq.reset();
    ReportNoRoom("Initialize");
    return;
  }
  numBlocks = blocks;
}

void QorFactorizedLQMatrixBlocks::Reinitialize(int variables, int blocks) {
  // Initialize draws a fresh number, so the counter is stepped back and the old number restored:
  // reinitializing counts no new object.
  const int number = objectNumber;
  lq.reset();
  DeleteAllBlocks();
  Initialize(variables, blocks);
  createdObjects.fetch_sub(1, std::memory_order_relaxed);
  objectNumber = number;
}

void QorFactorizedLQMatrixBlocks::DeleteAllBlocks() {
  // Each row's chain is released through its head before the head table itself goes.
  if (heads)
    for (int i = 1; i <= numBlocks; ++i) heads[i].reset();
  heads.reset();
}

QorFactorizedLQMatrixBlocks &QorFactorizedLQMatrixBlocks::operator=(const QorMatrixBlocks &B) {
  Assign(B, false, 0.0);
  return *this;
}

void QorFactorizedLQMatrixBlocks::AssignScaledPlusIdentity(double c, const QorMatrixBlocks &B) {
  Assign(B, true, c);
}

void QorFactorizedLQMatrixBlocks::Assign(const QorMatrixBlocks &B, bool scaled, double c) {
  // This drops every earlier block and LQ factorization, and the state returns to available.
  Reinitialize(B.numVariables, B.numBlocks);
  for (int i = 1; i <= numBlocks; ++i) {
    const QorMatrixBlockNode *first = B.FirstInRow(i);
    // The row size comes from the first block of the row; a row with no block in B keeps the value
    // rowSizes already held there.
    if (first != nullptr) rowSizes[i] = first->block.Rows();
    for (const QorMatrixBlockNode *node = first; node != nullptr; node = node->next.get()) {
      // The block is copied because InsertNode takes the storage of what it is given.
      QorMatrix A = node->block;
      if (scaled) {
        Product(c, &A);
        // Example: c = 2 and a 2 x 2 diagonal block [1 3; 0 4] give [3 6; 0 9].
        if (node->column == i)
          for (int d = 1; d <= A.Rows() && d <= A.Columns(); ++d) A[d][d] += 1.0;
      }
      // An allocation failure ends the copy, leaving only the earlier blocks in place.
      if (!InsertNode(i, node->column, &A, "operator =")) return;
    }
  }
}

// The block lists

QorFactorizedLQMatrixBlocks::Link *QorFactorizedLQMatrixBlocks::Place(int i, int j) {
  Link *place = &heads[i];
  while (*place && (*place)->column < j) place = &(*place)->next;
  return place;
}

QorMatrixBlockNode *QorFactorizedLQMatrixBlocks::Find(int i, int j) {
  if (!heads) return nullptr;
  QorMatrixBlockNode *node = Place(i, j)->get();
  // Place may stop at a larger column, so the column must match exactly.
  return node != nullptr && node->column == j ? node : nullptr;
}

bool QorFactorizedLQMatrixBlocks::InsertNode(int i, int j, QorMatrix *A, const char *operation) {
  Link node(new (std::nothrow) QorMatrixBlockNode);
  if (!node) {
    ReportNoRoom(operation);
    return false;
  }
  node->column = j;
  ExchangeStorage(&node->block, A);
  Link *place = Place(i, j);
  // The new node is spliced in front of whatever the link held. Duplicates are not checked here:
  // Insert checks with Find, and EliminateBelow inserts only where Find found nothing.
  node->next = std::move(*place);
  *place = std::move(node);
  return true;
}

void QorFactorizedLQMatrixBlocks::Insert(int i, int j, QorMatrix *A) {
  // A grid that is factorized or destroyed refuses insertion.
  if (blockState != available) {
    QorFatalError("%s Matrices are not available", classText);
    return;
  }
  if (!InGrid(i, j)) {
    QorFatalError("%s%s", classText, errorMessages[QOR_INDEX_OUT_OF_RANGE]);
    return;
  }
  if (Find(i, j) != nullptr) {
    QorFatalError("%sSubQorMatrix already existing row %d column %d", classText, i, j);
    return;
  }
  // The row count is read before InsertNode empties A; the row's size becomes that of the last
  // block inserted in it.
  const int rows = A->Rows();
  if (InsertNode(i, j, A, "Insert")) rowSizes[i] = rows;
}

QorMatrix *QorFactorizedLQMatrixBlocks::operator()(int i, int j) {
  if (!InGrid(i, j)) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "()");
    return nullptr;
  }
  QorMatrixBlockNode *node = Find(i, j);
  return node != nullptr ? &node->block : nullptr;
}

int QorFactorizedLQMatrixBlocks::BlockExists(int i, int j) {
  if (!InGrid(i, j)) {
    QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "()");
    return 0;
  }
  return Find(i, j) != nullptr;
}

void QorFactorizedLQMatrixBlocks::DeleteBlock(int i, int j) {
  if (!InGrid(i, j) || Find(i, j) == nullptr) return;
  // Moving the successor into the link frees the removed node and keeps the rest of the chain.
  Link *place = Place(i, j);
  *place = std::move((*place)->next);
}

int QorFactorizedLQMatrixBlocks::CountBlocks() const {
  int count = 0;
  if (heads)
    for (int i = 1; i <= numBlocks; ++i)
      for (const QorMatrixBlockNode *node = heads[i].get(); node; node = node->next.get()) ++count;
  return count;
}

// Solves

bool QorFactorizedLQMatrixBlocks::ShapesFit(const char *operation) const {
  // The sum is kept in a long long so that many large row sizes cannot overflow before the
  // comparison.
  long long total = 0;
  bool fit = numBlocks > 0;
  for (int i = 1; i <= numBlocks; ++i) {
    total += rowSizes[i];
    fit = fit && rowSizes[i] >= 1;
  }
  fit = fit && total == numVariables;
  // Example: row sizes 2 and 3 with numVariables 5 accept a block (1, 2) only if it is 2 x 3.
  for (int i = 1; fit && i <= numBlocks; ++i)
    for (const QorMatrixBlockNode *node = heads[i].get(); fit && node; node = node->next.get())
      fit = node->block.Rows() == rowSizes[i] && node->block.Columns() == rowSizes[node->column];
  if (!fit) ReportSolve(QOR_DIMENSION_CHECK_FAILURE, operation);
  return fit;
}

std::vector<QorVector> QorFactorizedLQMatrixBlocks::Pieces(const QorVector &b) const {
  // Entry 0 stays empty. For row sizes 2 and 3, piece 1 takes b[1..2] and piece 2 takes b[3..5].
  std::vector<QorVector> pieces(static_cast<size_t>(numBlocks) + 1);
  int p = 1;
  for (int i = 1; i <= numBlocks; ++i) {
    pieces[i].GetQorVector(rowSizes[i], p, b);
    p += rowSizes[i];
  }
  return pieces;
}

void QorFactorizedLQMatrixBlocks::Join(const std::vector<QorVector> &pieces, QorVector *bx) const {
  int p = 1;
  for (int i = 1; i <= numBlocks; ++i) {
    bx->SetQorVector(p, pieces[i]);
    p += rowSizes[i];
  }
}

bool QorFactorizedLQMatrixBlocks::HandOverDiagonal(int i) {
  QorMatrixBlockNode *diagonal = Find(i, i);
  if (diagonal == nullptr) {
    QorFatalError("%s SubQorMatrix %d %d not defined", classText, i, i);
    return false;
  }
  // The diagonal node stays in its list with empty storage, so Find(i, i) still gives the start of
  // the blocks to the right of the diagonal.
  ReplaceQorMatrixWithQorFactorized(&diagonal->block, &lq[i]);
  return true;
}

// Block (k, i) becomes (A_ki A_ii^-1)^T, and every block (k, j) right of the diagonal loses
// (A_ki A_ii^-1) A_ij, created as its negative where it was absent.
void QorFactorizedLQMatrixBlocks::EliminateBelow(int i, int k, QorMatrixBlockNode *multiplier) {
  // Transposing first lets the solve with A_ii turn A_ki^T into (A_ki A_ii^-1)^T in place.
  TransposeInPlace(&multiplier->block);
  TransposeSolve(&lq[i], &multiplier->block);
  QorMatrix update;
  // The list is column-sorted, so the nodes after the diagonal are exactly the blocks right of it.
  for (QorMatrixBlockNode *node = Find(i, i)->next.get(); node; node = node->next.get()) {
    // TProduct of the stored transpose gives A_ki A_ii^-1 A_ij.
    TProduct(multiplier->block, node->block, &update);
    QorMatrixBlockNode *target = Find(k, node->column);
    if (target != nullptr) {
      Difference(&target->block, update);
    } else {
      Negation(update, &update);
      InsertNode(k, node->column, &update, "Solve");
    }
  }
}

bool QorFactorizedLQMatrixBlocks::Eliminate(std::vector<QorVector> *pieces) {
  QorVector t;
  // The last diagonal block has nothing below it, so it is only handed over after the loop.
  for (int i = 1; i < numBlocks; ++i) {
    if (!HandOverDiagonal(i)) return false;
    for (int k = i + 1; k <= numBlocks; ++k) {
      QorMatrixBlockNode *multiplier = Find(k, i);
      if (multiplier == nullptr) continue;
      EliminateBelow(i, k, multiplier);
      // Without pieces, the multiplier stays in place for ForwardSubstitution to apply to every
      // later right-hand side.
      if (pieces == nullptr) continue;
      // b_k loses A_ki A_ii^-1 b_i, the same step ForwardSubstitution takes; after it the
      // multiplier is no longer needed.
      TProduct(multiplier->block, (*pieces)[i], &t);
      (*pieces)[k] -= t;
      DeleteBlock(k, i);
    }
  }
  if (!HandOverDiagonal(numBlocks)) return false;
  return true;
}

void QorFactorizedLQMatrixBlocks::ForwardSubstitution(std::vector<QorVector> *pieces) {
  QorVector t;
  // Rows are done top down, and each row's sub-diagonal blocks come first in its list, so every
  // piece used is already final.
  for (int i = 1; i <= numBlocks; ++i)
    for (const QorMatrixBlockNode *node = heads[i].get(); node && node->column < i;
         node = node->next.get()) {
      TProduct(node->block, (*pieces)[node->column], &t);
      (*pieces)[i] -= t;
    }
}

void QorFactorizedLQMatrixBlocks::BackSubstitution(std::vector<QorVector> *pieces, bool destroy) {
  QorVector t;
  for (int d = numBlocks; d >= 1; --d) {
    // Rows go bottom up, so the pieces of later block rows are already solved when row d is
    // reached.
    for (QorMatrixBlockNode *node = Find(d, d)->next.get(); node;) {
      Product(node->block, (*pieces)[node->column], &t);
      (*pieces)[d] -= t;
      // The column is saved and the node left before DeleteBlock frees it.
      const int column = node->column;
      node = node->next.get();
      if (destroy) DeleteBlock(d, column);
    }
    Solve(&lq[d], &(*pieces)[d]);
    if (destroy) MakeEmpty(&lq[d]);
  }
}

void Solve(QorFactorizedLQMatrixBlocks &F, QorVector *bx) {
  if (F.blockState == QorFactorizedLQMatrixBlocks::destroyed) {
    QorFatalError("%sMatrices are not available for Solve", classText);
    return;
  }
  if (bx->Size() != F.numVariables || F.numBlocks <= 0) {
    ReportSolve(QOR_INDEX_OUT_OF_RANGE, "Solve");
    return;
  }
  // The state becomes factorized only when both the shape check and the elimination succeed.
  if (F.blockState == QorFactorizedLQMatrixBlocks::available) {
    if (!F.ShapesFit("Solve") || !F.Eliminate(nullptr)) return;
    F.blockState = QorFactorizedLQMatrixBlocks::factorized;
  }
  std::vector<QorVector> pieces = F.Pieces(*bx);
  F.ForwardSubstitution(&pieces);
  F.BackSubstitution(&pieces, false);
  F.Join(pieces, bx);
}

void SolveAndDestroy(QorFactorizedLQMatrixBlocks &F, QorVector *bx) {
  if (bx->Size() != F.numVariables || F.numBlocks <= 0) {
    ReportSolve(QOR_INDEX_OUT_OF_RANGE, "SolveAndDestroy");
    return;
  }
  // Only an available grid is accepted, so a factorized grid cannot be solved destructively.
  if (F.blockState != QorFactorizedLQMatrixBlocks::available) {
    QorFatalError("%sMatrices are not available for SolveAndDestroy", classText);
    return;
  }
  if (!F.ShapesFit("SolveAndDestroy")) return;
  std::vector<QorVector> pieces = F.Pieces(*bx);
  if (!F.Eliminate(&pieces)) return;
  F.BackSubstitution(&pieces, true);
  // The diagonal nodes left empty by the hand-over are freed here together with the heads.
  F.DeleteAllBlocks();
  F.blockState = QorFactorizedLQMatrixBlocks::destroyed;
  F.Join(pieces, bx);
}

// Results

double QorFactorizedLQMatrixBlocks::ConditionNumber() {
  if (blockState != factorized) {
    QorShowWarning(
        "\nThe QorFactorizedMatrixBlocksGauss has to be factored\nbefore using "
        "ConditionNumber");
    return 1.0;
  }
  double sum = 0.0;
  // Example: blocks of 2 and 3 rows with condition numbers 10 and 30 and numVariables 5 give 5 x
  // (5 + 10) = 75.
  for (int i = 1; i <= numBlocks; ++i) sum += lq[i].ConditionNumber() / lq[i].Rows();
  return numVariables * sum;
}

void QorFactorizedLQMatrixBlocks::GetDiagonal(QorVector *v) {
  // Before the factorization there is no L, and zeros would read as dependent equations.
  QorVector all(blockState == factorized ? numVariables : 0);
  QorVector d;
  int p = 1;
  if (blockState == factorized)
    for (int i = 1; i <= numBlocks; ++i) {
      lq[i].GetDiagonal(&d);
      all.SetQorVector(p, d);
      p += d.Size();
    }
  ExchangeStorage(v, &all);
}

void QorFactorizedLQMatrixBlocks::QorPrint() {
  QorPrintMessage("\nQorFactorizedLQMatrixBlocks No. %d", objectNumber);
  if (blockState == destroyed) {
    QorPrintMessage("\nMatrices destroyed");
    return;
  }
  if (blockState == factorized) QorPrintMessage("\nMatrices factorized");
  // The block pattern marks a present diagonal block with x, any other present block with + and an
  // absent one with a dot.
  for (int i = 1; i <= numBlocks; ++i) {
    QorPrintMessage("\n");
    for (int j = 1; j <= numBlocks; ++j)
      QorPrintMessage("%s", Find(i, j) == nullptr ? "." : i == j ? "x" : "+");
  }
  // A factorized grid prints only its pattern, since its diagonal blocks are empty and its other
  // blocks no longer hold the original A.
  if (blockState == factorized) return;
  QorWaitKey();
  for (int i = 1; i <= numBlocks; ++i)
    for (QorMatrixBlockNode *node = heads[i].get(); node; node = node->next.get()) {
      QorPrintMessage("\n\nQorMatrix A[%d][%d]", i, node->column);
      node->block.QorPrint();
    }
}
