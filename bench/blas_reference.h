// The same dense operations done by an optimized BLAS/LAPACK, when the benchmarks were built
// with one (ORVANUM_BENCH_BLAS), and the timing that sets the library beside it in one run:
// each benchmark iteration times the library, then the reference on the same data, and the
// counters give both times and their ratio.
#ifndef ORVANUM_BENCH_BLAS_REFERENCE_H
#define ORVANUM_BENCH_BLAS_REFERENCE_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "orvanum.h"

#ifdef ORVANUM_BENCH_BLAS
#include <cblas.h>

extern "C" {
void openblas_set_num_threads(int threads);
void dgetrf_(const int *m, const int *n, double *a, const int *lda, int *ipiv, int *info);
void dgetrs_(const char *trans, const int *n, const int *nrhs, const double *a, const int *lda,
             const int *ipiv, double *b, const int *ldb, int *info);
void dgbtrf_(const int *m, const int *n, const int *kl, const int *ku, double *ab, const int *ldab,
             int *ipiv, int *info);
void dgbtrs_(const char *trans, const int *n, const int *kl, const int *ku, const int *nrhs,
             const double *ab, const int *ldab, const int *ipiv, double *b, const int *ldb,
             int *info);
void dpotrf_(const char *uplo, const int *n, double *a, const int *lda, int *info);
void dpotrs_(const char *uplo, const int *n, const int *nrhs, const double *a, const int *lda,
             double *b, const int *ldb, int *info);
void dgels_(const char *trans, const int *m, const int *n, const int *nrhs, double *a,
            const int *lda, double *b, const int *ldb, double *work, const int *lwork, int *info);
}
#endif

template <class Work>
double SecondsOf(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The total and the least of the times of several runs (on a shared machine the least is the
// run least disturbed).
struct RunTimes {
  double total = 0.0, least = 0.0;
  void Add(double seconds) {
    total += seconds;
    least = least > 0.0 ? std::min(least, seconds) : seconds;
  }
};

// Runs library() as the timed work of each iteration (manual time), then reference() as many
// times; reports the mean times in milliseconds and their ratio, and the least times of the
// iterations and their ratio (on a shared machine the least disturbed). Without a reference
// only the library runs. Each runs once untimed first: a first run pays the system for the
// fresh pages of its storage (under a hypervisor about 10 us a page, 80 ms for a matrix of
// order 2000), which is no part of a kernel's speed. The reference does not run between the
// library's iterations: the threads of either still spin for a while after their work and would
// take the cores from the other's.
template <class Library, class Reference>
void TimeAgainstReference(benchmark::State &state, Library library, Reference reference) {
  library();
  RunTimes mine;
  for (auto _ : state) {
    const double seconds = SecondsOf(library);
    state.SetIterationTime(seconds);
    mine.Add(seconds);
  }
  const long long runs = static_cast<long long>(state.iterations());
  state.counters["library_ms"] = 1e3 * mine.total / static_cast<double>(runs);
  state.counters["library_least_ms"] = 1e3 * mine.least;
#ifdef ORVANUM_BENCH_BLAS
  reference();
  RunTimes theirs;
  for (long long run = 0; run < runs; ++run) theirs.Add(SecondsOf(reference));
  state.counters["blas_ms"] = 1e3 * theirs.total / static_cast<double>(runs);
  state.counters["ratio"] = mine.total / theirs.total;
  state.counters["blas_least_ms"] = 1e3 * theirs.least;
  state.counters["least_ratio"] = mine.least / theirs.least;
#else
  (void)reference;
#endif
}

// The reference's thread count: 1 for the serial runs, the runtime's count otherwise.
inline void SetReferenceThreads(int threads) {
#ifdef ORVANUM_BENCH_BLAS
  openblas_set_num_threads(threads);
#else
  (void)threads;
#endif
}

// C = op(A) op(B) of row-major matrices by dgemm; transposeA/B select A^T and B^T.
inline void ReferenceProduct(const QorMatrix &A, bool transposeA, const QorMatrix &B,
                             bool transposeB, QorMatrix *C) {
#ifdef ORVANUM_BENCH_BLAS
  const int m = transposeA ? A.Columns() : A.Rows(), k = transposeA ? A.Rows() : A.Columns();
  const int n = transposeB ? B.Rows() : B.Columns();
  cblas_dgemm(CblasRowMajor, transposeA ? CblasTrans : CblasNoTrans,
              transposeB ? CblasTrans : CblasNoTrans, m, n, k, 1.0, A.FirstElementAddress(),
              A.Columns(), B.FirstElementAddress(), B.Columns(), 0.0, C->FirstElementAddress(),
              C->Columns());
#else
  (void)A, (void)transposeA, (void)B, (void)transposeB, (void)C;
#endif
}

// y = A x or A^T x by dgemv.
inline void ReferenceProduct(const QorMatrix &A, bool transposeA, const QorVector &x,
                             QorVector *y) {
#ifdef ORVANUM_BENCH_BLAS
  cblas_dgemv(CblasRowMajor, transposeA ? CblasTrans : CblasNoTrans, A.Rows(), A.Columns(), 1.0,
              A.FirstElementAddress(), A.Columns(), x.FirstElementAddress(), 1, 0.0,
              y->FirstElementAddress(), 1);
#else
  (void)A, (void)transposeA, (void)x, (void)y;
#endif
}

// Factors a copy of the square A (row-major, so LAPACK sees A^T) and solves A x = b with the
// transposed solve: the work of dgetrf + dgetrs for one right-hand side.
inline void ReferenceFactorAndSolve(const QorMatrix &A, QorVector *b) {
#ifdef ORVANUM_BENCH_BLAS
  const int n = A.Rows(), one = 1;
  std::vector<double> a(A.FirstElementAddress(),
                        A.FirstElementAddress() + static_cast<size_t>(n) * n);
  std::vector<int> pivots(n);
  int info = 0;
  dgetrf_(&n, &n, a.data(), &n, pivots.data(), &info);
  dgetrs_("T", &n, &one, a.data(), &n, pivots.data(), b->FirstElementAddress(), &n, &info);
#else
  (void)A, (void)b;
#endif
}

// The packed lower triangle of S by rows is the upper triangle of a column-major array: a full
// n x n copy of it, for dpotrf('U').
inline std::vector<double> ReferenceSymmetricOf(const QorMatrixSymmetric &S) {
  const int n = S.Rows();
  std::vector<double> a(static_cast<size_t>(n) * n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) a[static_cast<size_t>(i - 1) * n + j - 1] = S[i][j];
  return a;
}

// dpotrf + dpotrs on a copy of the array, b solved in place.
inline void ReferenceCholeskyFactorAndSolve(const std::vector<double> &symmetric, QorVector *b) {
#ifdef ORVANUM_BENCH_BLAS
  std::vector<double> a = symmetric;
  const int n = b->Size(), one = 1;
  int info = 0;
  dpotrf_("U", &n, a.data(), &n, &info);
  dpotrs_("U", &n, &one, a.data(), &n, b->FirstElementAddress(), &n, &info);
#else
  (void)symmetric, (void)b;
#endif
}

// The least-squares solution of A x = b (rows >= columns) by dgels on a copy of A: the row-major
// block is A^T to LAPACK, so the transposed problem is asked for. b (rows elements) is
// overwritten, its first columns elements becoming x; work is dgels's workspace.
inline void ReferenceLeastSquares(const QorMatrix &A, QorVector *b, std::vector<double> *work) {
#ifdef ORVANUM_BENCH_BLAS
  const int rows = A.Rows(), columns = A.Columns(), one = 1;
  std::vector<double> a(A.FirstElementAddress(),
                        A.FirstElementAddress() + static_cast<size_t>(rows) * columns);
  int info = 0, lwork = -1;
  if (work->empty()) {
    double size = 0.0;
    dgels_("T", &columns, &rows, &one, a.data(), &columns, b->FirstElementAddress(), &rows, &size,
           &lwork, &info);
    work->resize(static_cast<size_t>(size));
  }
  lwork = static_cast<int>(work->size());
  dgels_("T", &columns, &rows, &one, a.data(), &columns, b->FirstElementAddress(), &rows,
         work->data(), &lwork, &info);
#else
  (void)A, (void)b, (void)work;
#endif
}

// The band storage LAPACK factors in place: column-major, 2 lower + upper + 1 rows.
struct ReferenceBand {
  int n, lower, upper, rows;
  std::vector<double> ab;
};

inline ReferenceBand ReferenceBandOf(const QorMatrixBand &A, int lower, int upper) {
  const int n = A.Rows(), rows = 2 * lower + upper + 1;
  ReferenceBand band{n, lower, upper, rows, std::vector<double>(static_cast<size_t>(rows) * n)};
  for (int i = 1; i <= n; ++i)
    for (int j = A.FirstColumn(i); j <= A.LastColumn(i); ++j)
      band.ab[static_cast<size_t>(j - 1) * rows + lower + upper + i - j] = A[i][j];
  return band;
}

// dgbtrf + dgbtrs on a copy of the band, b solved in place.
inline void ReferenceBandFactorAndSolve(const ReferenceBand &band, QorVector *b) {
#ifdef ORVANUM_BENCH_BLAS
  std::vector<double> ab = band.ab;
  std::vector<int> pivots(band.n);
  const int one = 1;
  int info = 0;
  dgbtrf_(&band.n, &band.n, &band.lower, &band.upper, ab.data(), &band.rows, pivots.data(), &info);
  dgbtrs_("N", &band.n, &band.lower, &band.upper, &one, ab.data(), &band.rows, pivots.data(),
          b->FirstElementAddress(), &band.n, &info);
#else
  (void)band, (void)b;
#endif
}

#endif
