// The block product kernel under the dense matrix products and the blocked Gauss elimination:
// C = C + A B (or C - A B) over a block of C, each element receiving its terms one after the
// other in increasing term order, a term skipped where its coefficient A(i, l) is 0 (unless every
// term is asked for: a zero times an infinity is not 0), with no
// fused multiply-add and no reassociation. The kernel packs panels of A and B for the cache and
// keeps tiles of C in vector registers of the width the machine offers (vector_paths.h); the
// order of every element's operations is the same on each, so the results are bitwise those of
// the plain loop
//   for i, for l with A(i, l) != 0, for j: C(i, j) = C(i, j) + B(l, j) A(i, l)
// whatever the machine, the tiling and the number of threads.
#ifndef ORVANUM_FOUNDATION_BLOCK_PRODUCT_H
#define ORVANUM_FOUNDATION_BLOCK_PRODUCT_H

// A factor of a block product, through its row pointers (0-based elements): element (i, l) is
// rows[i][l], or rows[l][i] when transposed.
struct QorBlockOperand {
  const double *const *rows;
  bool transposed;
};

// For i < m, j < n: C(i, j) = C(i, j) + B(l, j) A(i, l) for l = 0 .. k-1 in turn (subtract:
// C(i, j) - A(i, l) B(l, j)), a term skipped where A(i, l) == 0 unless everyTerm; C(i, j) is
// c[i][j]. C overlaps neither A nor B. The rows of C are split among a team of at most `threads`
// threads (QorTeamThreads, QorSplit); the results do not depend on it.
void QorBlockProduct(int m, int n, int k, QorBlockOperand A, QorBlockOperand B, double *const *c,
                     bool subtract, int threads, bool everyTerm = false);

#endif
