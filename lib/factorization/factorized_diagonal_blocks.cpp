/*
 * Stores a square system cut into diagonal blocks, each kept in the array of its kind (scalar,
 * factored dense, band, sparse, symmetric, left or right triangular), together with each block's
 * sparse coupling rows, and solves it by block Gauss-Seidel. Initialize sizes every array to
 * blocks + 1 entries, used from index 1. SetDiagonalBlock stores a block with its coupling rows
 * and fixes its kind. ReplaceDiagonalBlock changes the block alone and keeps both its kind and its
 * size. Solve first checks that every block is set and that the block sizes fill the system, then
 * sweeps the blocks in order, reusing the stored start vector as its first iterate.
 */
#include "factorization/factorized_diagonal_blocks.h"

#include <new>

#include "foundation/messages.h"
#include "matrix/triangular_solve.h"

namespace {

const char *const classText = "QorFactorizedDiagonalBlocksAndSparse class\n";

// A sparse block wider than this on either side is factored as sparse, else as a band.
constexpr int largestBandWidth = 99;

// Each caller still returns false after this report, so no check here depends on the fatal report
// ending the run.
void ReportIndex() { QorFatalError("%s%s", classText, errorMessages[QOR_INDEX_OUT_OF_RANGE]); }

// A diagonal block must be square; reported otherwise.
bool Square(int rows, int columns) {
  if (rows == columns) return true;
  ReportIndex();
  return false;
}

void ReportDifferentKind() {
  QorFatalError("%sImpossible to Insert a different element", classText);
}

// Indexed by the stored kind, in the order of BlockKind (0..7). Each text takes the block number
// as its %d.
const char *KindText(int kind) {
  static const char *const texts[] = {
      "\n %d Undefined",     "\n %d double",      "\n %d GENERIC_MATRIX", "\n %d BAND_MATRIX",
      "\n %d SPARSE_MATRIX", "\n %d LEFT_MATRIX", "\n %d RIGHT_MATRIX",   "\n %d SYMMETRIC_MATRIX"};
  return texts[kind];
}

template <class T>
std::unique_ptr<T[]> NewArray(int n) {
  // One element more than asked, so that indices 1..n can be used directly. The elements are
  // value-initialized, so a new kinds array starts all undefined (0). A failed allocation gives
  // null, which AllocateArrays checks.
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(n) + 1]());
}

}  // namespace

// Set-up

QorFactorizedDiagonalBlocksAndSparse::QorFactorizedDiagonalBlocksAndSparse() { Initialize(0, 0); }

QorFactorizedDiagonalBlocksAndSparse::QorFactorizedDiagonalBlocksAndSparse(int variables,
                                                                           int blocks) {
  Initialize(variables, blocks);
}

void QorFactorizedDiagonalBlocksAndSparse::Initialize(int numVariables, int numBlocks) {
  // Every call takes a fresh number, re-initializations included; ChangeDimensions undoes this
  // count.
  objectNumber = createdObjects.fetch_add(1, std::memory_order_relaxed) + 1;
  // Released before the checks, so a rejected call leaves an object with no blocks.
  Deinitialize();
  // Each block needs at least one variable, so, for example, 5 blocks over 4 variables cannot fit.
  if (numBlocks > numVariables) {
    ReportIndex();
    return;
  }
  variables = numVariables > 0 ? numVariables : 0;
  // One sweep per variable at most; 500 variables allow 500 sweeps.
  maximumIterations = variables;
  absoluteTolerance = 1e-10;
  relativeTolerance = 1e-6;
  iterations = 0;
  // With no blocks no arrays are made, and ReadyToSolve later refuses to solve.
  if (numBlocks <= 0) return;
  blocks = numBlocks;
  if (!AllocateArrays()) {
    Deinitialize();
    QorFatalError("%s%s%sInitialize", classText, errorMessages[QOR_NO_ROOM_IN_HEAP],
                  qorKindFunction);
  }
}

bool QorFactorizedDiagonalBlocksAndSparse::AllocateArrays() {
  kinds = NewArray<int>(blocks);
  scalars = NewArray<double>(blocks);
  generic = NewArray<QorFactorizedGauss>(blocks);
  symmetric = NewArray<QorFactorizedSymmetric>(blocks);
  band = NewArray<QorFactorizedBandGauss>(blocks);
  sparse = NewArray<QorFactorizedSparseGauss>(blocks);
  left = NewArray<QorMatrixLeft>(blocks);
  right = NewArray<QorMatrixRight>(blocks);
  coupling = NewArray<QorMatrixSparse>(blocks);
  // The object counts as allocated only if all nine arrays exist; Initialize releases any partial
  // set.
  return kinds && scalars && generic && symmetric && band && sparse && left && right && coupling;
}

void QorFactorizedDiagonalBlocksAndSparse::Deinitialize() {
  kinds.reset();
  scalars.reset();
  generic.reset();
  symmetric.reset();
  band.reset();
  sparse.reset();
  left.reset();
  right.reset();
  coupling.reset();
  blocks = 0;
  variables = 0;
  maximumIterations = 0;
  // Tolerances and the start vector are left as they are.
  iterations = 0;
}

// A start vector of the old size would not fit the new system, so it goes with the blocks.
void ChangeDimensions(int variables, int blocks, QorFactorizedDiagonalBlocksAndSparse *F) {
  // Initialize draws a new number and raises the counter. The counter is lowered again and the old
  // number restored, so resizing is not counted as a new object.
  const int number = F->objectNumber;
  MakeEmpty(&F->startX);
  F->Initialize(variables, blocks);
  QorFactorizedDiagonalBlocksAndSparse::createdObjects.fetch_sub(1, std::memory_order_relaxed);
  F->objectNumber = number;
}

QorFactorizedDiagonalBlocksAndSparse::BlockKind QorFactorizedDiagonalBlocksAndSparse::GetBlockKind(
    int k) const {
  // An out-of-range k gives undefined instead of a report.
  return k >= 1 && k <= blocks ? static_cast<BlockKind>(kinds[k]) : undefined;
}

void QorFactorizedDiagonalBlocksAndSparse::SetStartX(QorVector *x) {
  if (x->Size() != variables) {
    QorFatalError("%s%sSetStartX", classText, errorMessages[QOR_INDEX_OUT_OF_RANGE]);
    return;
  }
  // x gets back the previously stored start vector.
  ExchangeStorage(&startX, x);
}

// Insertion. The kind is checked before the shapes, so that putting a block of another kind
// where one is stored is named as such whatever the size of the new block.

bool QorFactorizedDiagonalBlocksAndSparse::Insertable(int k, BlockKind kind,
                                                      const QorMatrixSparse &C, int order) {
  if (k < 1 || k > blocks) {
    ReportIndex();
    return false;
  }
  if (kinds[k] != undefined && kinds[k] != kind) {
    ReportDifferentKind();
    return false;
  }
  // The block size is later read from the coupling row count, so here C's rows must equal the
  // block's order.
  if (C.Rows() != order || C.Columns() != variables) {
    ReportIndex();
    return false;
  }
  return true;
}

bool QorFactorizedDiagonalBlocksAndSparse::Replaceable(int k, BlockKind kind, BlockKind other,
                                                       int order) {
  if (k < 1 || k > blocks) {
    ReportIndex();
    return false;
  }
  // Two accepted kinds let a sparse replacement land on a band or a sparse slot.
  if (kinds[k] != kind && kinds[k] != other) {
    ReportDifferentKind();
    return false;
  }
  // The block is checked against the coupling rows already stored, since those are kept.
  if (order != BlockSize(k)) {
    ReportIndex();
    return false;
  }
  return true;
}

bool QorFactorizedDiagonalBlocksAndSparse::ScalarAccepted(int k, double d) {
  // A zero scalar would be divided by in SolveBlock.
  if (d != 0.0) return true;
  QorFatalError("%sSingular Matrix %d", classText, k);
  return false;
}

void QorFactorizedDiagonalBlocksAndSparse::StoreCoupling(int k, BlockKind kind,
                                                         QorMatrixSparse *C) {
  ExchangeStorage(&coupling[k], C);
  kinds[k] = kind;
}

// A sparse block replacing one of the other sparse kind releases the object it leaves.
void QorFactorizedDiagonalBlocksAndSparse::StoreSparse(int k, QorMatrixSparse *A) {
  int lower = 0;
  int upper = 0;
  A->GetBandWidths(&lower, &upper);
  // For example, lower width 3 with upper width 120 is stored as sparse, while widths of 99 and 99
  // are stored as band.
  if (lower > largestBandWidth || upper > largestBandWidth) {
    MakeEmpty(&band[k]);
    ReplaceQorMatrixWithQorFactorized(A, &sparse[k]);
    kinds[k] = sparseBlock;
  } else {
    ChangeDimensions(0, 0, &sparse[k]);
    ReplaceQorMatrixWithQorFactorized(A, &band[k]);
    kinds[k] = bandBlock;
  }
}

void QorFactorizedDiagonalBlocksAndSparse::SetDiagonalBlock(int k, double d, QorMatrixSparse *C) {
  // A scalar block has order 1, so C must be 1 × variables. The index is checked before the value.
  if (!Insertable(k, scalarBlock, *C, 1) || !ScalarAccepted(k, d)) return;
  scalars[k] = d;
  StoreCoupling(k, scalarBlock, C);
}

void QorFactorizedDiagonalBlocksAndSparse::SetDiagonalBlock(int k, QorMatrix *A,
                                                            QorMatrixSparse *C) {
  if (!Square(A->Rows(), A->Columns()) || !Insertable(k, genericBlock, *C, A->Rows())) return;
  ReplaceQorMatrixWithQorFactorized(A, &generic[k]);
  StoreCoupling(k, genericBlock, C);
}

void QorFactorizedDiagonalBlocksAndSparse::SetDiagonalBlock(int k, QorMatrixLeft *L,
                                                            QorMatrixSparse *C) {
  // Triangular blocks have no squareness check; their order is taken from their row count.
  if (!Insertable(k, leftBlock, *C, L->Rows())) return;
  ExchangeStorage(&left[k], L);
  StoreCoupling(k, leftBlock, C);
}

void QorFactorizedDiagonalBlocksAndSparse::SetDiagonalBlock(int k, QorMatrixRight *R,
                                                            QorMatrixSparse *C) {
  if (!Insertable(k, rightBlock, *C, R->Rows())) return;
  ExchangeStorage(&right[k], R);
  StoreCoupling(k, rightBlock, C);
}

void QorFactorizedDiagonalBlocksAndSparse::SetDiagonalBlock(int k, QorMatrixSymmetric *S,
                                                            QorMatrixSparse *C) {
  if (!Insertable(k, symmetricBlock, *C, S->Rows())) return;
  ReplaceQorMatrixWithQorFactorized(S, &symmetric[k]);
  StoreCoupling(k, symmetricBlock, C);
}

void QorFactorizedDiagonalBlocksAndSparse::SetDiagonalBlock(int k, QorFactorizedBandGauss *G,
                                                            QorMatrixSparse *C) {
  if (!Square(G->Rows(), G->Columns()) || !Insertable(k, bandBlock, *C, G->Rows())) return;
  band[k] = *G;
  // The caller's object is emptied, so only this slot holds the factor.
  MakeEmpty(G);
  StoreCoupling(k, bandBlock, C);
}

void QorFactorizedDiagonalBlocksAndSparse::SetDiagonalBlock(int k, QorMatrixBand *B,
                                                            QorMatrixSparse *C) {
  if (!Square(B->Rows(), B->Columns()) || !Insertable(k, bandBlock, *C, B->Rows())) return;
  ReplaceQorMatrixWithQorFactorized(B, &band[k]);
  StoreCoupling(k, bandBlock, C);
}

// A sparse block may go where a band block stands: both kinds are sparse input.
void QorFactorizedDiagonalBlocksAndSparse::SetDiagonalBlock(int k, QorMatrixSparse *A,
                                                            QorMatrixSparse *C) {
  if (!Square(A->Rows(), A->Columns())) return;
  // A slot already holding a band block passes as band, so Insertable accepts it. StoreSparse then
  // picks the actual kind from the band widths, and may turn it into a sparse block.
  const BlockKind kind = k >= 1 && k <= blocks && kinds[k] == bandBlock ? bandBlock : sparseBlock;
  if (!Insertable(k, kind, *C, A->Rows())) return;
  StoreSparse(k, A);
  // StoreSparse has already set the kind, so only the coupling is exchanged here, not through
  // StoreCoupling.
  ExchangeStorage(&coupling[k], C);
}

// Replacement

void QorFactorizedDiagonalBlocksAndSparse::ReplaceDiagonalBlock(int k, double d) {
  if (!Replaceable(k, scalarBlock, scalarBlock, 1) || !ScalarAccepted(k, d)) return;
  scalars[k] = d;
}

void QorFactorizedDiagonalBlocksAndSparse::ReplaceDiagonalBlock(int k, QorMatrix *A) {
  if (Square(A->Rows(), A->Columns()) && Replaceable(k, genericBlock, genericBlock, A->Rows()))
    ReplaceQorMatrixWithQorFactorized(A, &generic[k]);
}

void QorFactorizedDiagonalBlocksAndSparse::ReplaceDiagonalBlock(int k, QorMatrixLeft *L) {
  if (Replaceable(k, leftBlock, leftBlock, L->Rows())) ExchangeStorage(&left[k], L);
}

void QorFactorizedDiagonalBlocksAndSparse::ReplaceDiagonalBlock(int k, QorMatrixRight *R) {
  if (Replaceable(k, rightBlock, rightBlock, R->Rows())) ExchangeStorage(&right[k], R);
}

void QorFactorizedDiagonalBlocksAndSparse::ReplaceDiagonalBlock(int k, QorMatrixSymmetric *S) {
  if (Replaceable(k, symmetricBlock, symmetricBlock, S->Rows()))
    ReplaceQorMatrixWithQorFactorized(S, &symmetric[k]);
}

void QorFactorizedDiagonalBlocksAndSparse::ReplaceDiagonalBlock(int k, QorFactorizedBandGauss *G) {
  if (!Square(G->Rows(), G->Columns()) || !Replaceable(k, bandBlock, bandBlock, G->Rows())) return;
  band[k] = *G;
  MakeEmpty(G);
}

void QorFactorizedDiagonalBlocksAndSparse::ReplaceDiagonalBlock(int k, QorMatrixBand *B) {
  if (Square(B->Rows(), B->Columns()) && Replaceable(k, bandBlock, bandBlock, B->Rows()))
    ReplaceQorMatrixWithQorFactorized(B, &band[k]);
}

void QorFactorizedDiagonalBlocksAndSparse::ReplaceDiagonalBlock(int k, QorMatrixSparse *A) {
  // StoreSparse may change the slot between band and sparse.
  if (Square(A->Rows(), A->Columns()) && Replaceable(k, bandBlock, sparseBlock, A->Rows()))
    StoreSparse(k, A);
}

// Solve

bool QorFactorizedDiagonalBlocksAndSparse::ReadyToSolve(const QorVector &b) {
  // blocks == 0 also catches an object that has not been initialized.
  if (b.Size() != variables || blocks == 0) {
    ReportIndex();
    return false;
  }
  long long total = 0;
  for (int k = 1; k <= blocks; ++k) {
    if (kinds[k] == undefined) {
      QorFatalError("%sDiagonal Matrix %d is not initialized", classText, k);
      return false;
    }
    // BlockSize is the row count of the coupling rows. Sizes 2, 1 and 4 give 7, which must equal
    // variables.
    total += BlockSize(k);
  }
  // The pieces of b and of the iterate are read by the block sizes, which must fill the system.
  if (total != variables) {
    ReportIndex();
    return false;
  }
  return true;
}

void QorFactorizedDiagonalBlocksAndSparse::SolveBlock(int k, QorVector *r) {
  // There is no undefined case; ReadyToSolve has already rejected such blocks.
  switch (kinds[k]) {
    case scalarBlock:
      (*r)[1] /= scalars[k];
      break;
    case genericBlock:
      Solve(&generic[k], r);
      break;
    case bandBlock:
      Solve(&band[k], r);
      break;
    case sparseBlock:
      Solve(sparse[k], r);
      break;
    case leftBlock:
      Solve(left[k], r);
      break;
    case rightBlock:
      Solve(right[k], r);
      break;
    case symmetricBlock:
      Solve(&symmetric[k], r);
      break;
  }
}

// q is updated in place, so the coupling product for block k sees the new values of blocks 1..k-1
// and the old values of the later blocks. Blocks of sizes 2, 1 and 4 read b and write q from
// positions 1, 3 and 4.
void QorFactorizedDiagonalBlocksAndSparse::Sweep(const QorVector &b, QorVector *q) {
  QorVector r;
  QorVector coupled;
  int p = 1;
  for (int k = 1; k <= blocks; ++k) {
    const int n = BlockSize(k);
    r.GetQorVector(n, p, b);
    Product(coupling[k], *q, &coupled);
    // r = b_k - C_k q, where C_k is the coupling rows of block k.
    r -= coupled;
    SolveBlock(k, &r);
    q->SetQorVector(p, r);
    p += n;
  }
}

void Solve(QorFactorizedDiagonalBlocksAndSparse &F, QorVector *bx) {
  if (!F.ReadyToSolve(*bx)) return;
  // With no start vector set, one of the system's size is made.
  if (F.startX.Size() == 0) ChangeDimensions(F.variables, &F.startX);
  QorVector q = F.startX;
  int i = 1;
  for (; i <= F.maximumIterations; ++i) {
    F.Sweep(*bx, &q);
    // startX holds the previous iterate, so this is the change made by the last sweep.
    const double change = (q - F.startX).Norm2();
    // For example, with ‖q‖ = 100 the sweeps stop once the change is below 1e-6 × 100 + 1e-10.
    if (q.Norm2() * F.relativeTolerance + F.absoluteTolerance > change) break;
    // On convergence the loop breaks before this line, so startX keeps the iterate before the
    // last. The next Solve starts from there.
    F.startX = q;
  }
  // This is the sweep that converged, or maximumIterations + 1 when none did.
  F.iterations = i;
  // The last iterate is returned either way; a system the sweeps cannot solve is said so.
  if (i > F.maximumIterations)
    QorShowWarning("%sSolve has not converged in %d iterations", classText, F.maximumIterations);
  *bx = q;
}

// Print-out

void QorFactorizedDiagonalBlocksAndSparse::QorPrint() {
  QorPrintMessage("\nQorFactorizedDiagonalBlocksAndSparse No. %d", objectNumber);
  QorPrintMessage("\nNumber of Variables %d", variables);
  QorPrintMessage("\nNumber of Diagonal Matrices %d", blocks);
  if (blocks == 0) return;
  QorPrintMessage("\nDiagonal matrices type\n");
  // The kind selects the text, and k fills its %d.
  for (int k = 1; k <= blocks; ++k) QorPrintMessage(KindText(kinds[k]), k);
}
