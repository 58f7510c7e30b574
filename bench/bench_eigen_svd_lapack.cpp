// The symmetric eigenvalues and the singular value decomposition beside LAPACK (dsyev, dgesvd)
// in the same run, when the benchmarks were built with it. Arguments: n, 0 for the values alone
// or 1 with the vectors, then 0 for one thread (library and reference) or 1 for all the
// runtime's threads. The "ratio" counter is the library's time over the reference's; with
// --benchmark_repetitions=N the "min" rows give the least of N.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <vector>

#include "blas_reference.h"
#include "orvanum.h"
#include "support/random_data.h"

#ifdef ORVANUM_BENCH_BLAS
extern "C" {
void dsyev_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
            double *work, const int *lwork, int *info);
void dgesvd_(const char *jobu, const char *jobvt, const int *m, const int *n, double *a,
             const int *lda, double *s, double *u, const int *ldu, double *vt, const int *ldvt,
             double *work, const int *lwork, int *info);
}
#endif

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

const int allThreads = omp_get_max_threads();

void Setup(benchmark::State &state) {
  const int threads = state.range(2) != 0 ? allThreads : 1;
  qorParallel = threads > 1 ? 1 : 0;
  omp_set_num_threads(threads);
  SetReferenceThreads(threads);
  state.counters["threads"] = threads;
}

// The column-major form of the matrix, the copy LAPACK works on (made in the timed work, as the
// library copies its matrix) and the results and workspace.
struct ReferenceWork {
  explicit ReferenceWork(const QorMatrix &A) : matrix(static_cast<size_t>(A.Rows()) * A.Columns()) {
    for (int i = 1; i <= A.Rows(); ++i)
      for (int j = 1; j <= A.Columns(); ++j)
        matrix[static_cast<size_t>(j - 1) * A.Rows() + i - 1] = A[i][j];
  }
  std::vector<double> matrix, a, values, u, vt, work;
};

void ReferenceSymmetricEigen(const QorMatrix &A, bool vectors, ReferenceWork *r) {
#ifdef ORVANUM_BENCH_BLAS
  const int n = A.Rows();
  r->a = r->matrix;
  r->values.resize(n);
  int info = 0, lwork = -1;
  double size = 0.0;
  const char *job = vectors ? "V" : "N";
  dsyev_(job, "L", &n, r->a.data(), &n, r->values.data(), &size, &lwork, &info);
  lwork = static_cast<int>(size);
  r->work.resize(lwork);
  dsyev_(job, "L", &n, r->a.data(), &n, r->values.data(), r->work.data(), &lwork, &info);
#else
  (void)A, (void)vectors, (void)r;
#endif
}

void ReferenceSVD(const QorMatrix &A, bool vectors, ReferenceWork *r) {
#ifdef ORVANUM_BENCH_BLAS
  const int m = A.Rows(), n = A.Columns();
  r->a = r->matrix;
  r->values.resize(n);
  r->u.resize(static_cast<size_t>(m) * n);
  r->vt.resize(static_cast<size_t>(n) * n);
  int info = 0, lwork = -1;
  double size = 0.0;
  const char *job = vectors ? "S" : "N";
  dgesvd_(job, job, &m, &n, r->a.data(), &m, r->values.data(), r->u.data(), &m, r->vt.data(), &n,
          &size, &lwork, &info);
  lwork = static_cast<int>(size);
  r->work.resize(lwork);
  dgesvd_(job, job, &m, &n, r->a.data(), &m, r->values.data(), r->u.data(), &m, r->vt.data(), &n,
          r->work.data(), &lwork, &info);
#else
  (void)A, (void)vectors, (void)r;
#endif
}

void SymmetricEigen(benchmark::State &state) {
  Setup(state);
  const int n = static_cast<int>(state.range(0));
  const bool vectors = state.range(1) != 0;
  const QorMatrix R = RandomMatrix(n, 4321);
  QorMatrixSymmetric S(n, n);
  QorMatrix A(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) S[i][j] = A[i][j] = A[j][i] = R[i][j];
  QorVector d;
  QorMatrix V;
  ReferenceWork reference(A);
  TimeAgainstReference(
      state,
      [&] {
        if (vectors)
          S.GetEigenvaluesAndEigenvectors(&d, &V);
        else
          S.GetEigenvalues(&d);
      },
      [&] { ReferenceSymmetricEigen(A, vectors, &reference); });
}

void SingularValueDecomposition(benchmark::State &state) {
  Setup(state);
  const int n = static_cast<int>(state.range(0));
  const bool vectors = state.range(1) != 0;
  const QorMatrix A = RandomMatrix(n, 1);
  QorVector s;
  QorMatrix V, U;
  ReferenceWork reference(A);
  TimeAgainstReference(
      state,
      [&] {
        QorFactorizedSVD F(A);
        if (vectors)
          F.GetSVD(&s, &V, &U);
        else
          F.GetSingularValues(&s);
      },
      [&] { ReferenceSVD(A, vectors, &reference); });
}

double Least(const std::vector<double> &values) {
  return *std::min_element(values.begin(), values.end());
}

void Sizes(benchmark::internal::Benchmark *b) {
  b->ArgsProduct({{100, 500, 1000}, {0, 1}, {0, 1}})
      ->ArgNames({"n", "vectors", "threads"})
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(2)
      ->ComputeStatistics("min", Least);
}

BENCHMARK(SymmetricEigen)->Apply(Sizes);
BENCHMARK(SingularValueDecomposition)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
