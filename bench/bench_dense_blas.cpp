// The dense kernels beside an optimized BLAS/LAPACK in the same run: the four matrix products,
// the two matrix-vector products, the Gauss factorization with one solve and its band form, the
// inner-product Cholesky factorization with one solve and the QR least squares.
// Arguments: n, then 0 for one thread (library and reference) or 1 for all the runtime's threads.
// The "ratio" counter is the library's time over the reference's.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <vector>

#include "blas_reference.h"
#include "orvanum.h"
#include "support/random_data.h"
#include "support/symmetric_data.h"

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

namespace {

// The runtime's thread count before anything set it: an OpenMP build of the reference sets the
// runtime's count along with its own.
const int allThreads = omp_get_max_threads();

void Setup(benchmark::State &state) {
  const int threads = state.range(1) != 0 ? allThreads : 1;
  qorParallel = threads > 1 ? 1 : 0;
  SetReferenceThreads(threads);
  state.counters["threads"] = threads;
}

// Which factors are transposed, as in Product, TProduct, ProductT and TProductT.
template <bool transposeA, bool transposeB>
void MatrixProduct(benchmark::State &state) {
  Setup(state);
  const int n = static_cast<int>(state.range(0));
  const QorMatrix A = RandomMatrix(n, 1), B = RandomMatrix(n, 2);
  QorMatrix C, reference(n, n);
  TimeAgainstReference(
      state,
      [&] {
        if (transposeA && transposeB)
          TProductT(A, B, &C);
        else if (transposeA)
          TProduct(A, B, &C);
        else if (transposeB)
          ProductT(A, B, &C);
        else
          Product(A, B, &C);
      },
      [&] {
        // TProductT is (B A)^T: the reference gives A^T B^T directly.
        ReferenceProduct(A, transposeA, B, transposeB, &reference);
      });
  state.counters["flops"] =
      benchmark::Counter(2.0 * n * n * n, benchmark::Counter::kIsIterationInvariantRate);
}

template <bool transposeA>
void MatrixVectorProduct(benchmark::State &state) {
  Setup(state);
  const int n = static_cast<int>(state.range(0));
  const QorMatrix A = RandomMatrix(n, 1);
  const QorVector x = RandomVector(n, 2);
  QorVector y, reference(n);
  TimeAgainstReference(
      state,
      [&] {
        if (transposeA)
          TProduct(A, x, &y);
        else
          Product(A, x, &y);
      },
      [&] { ReferenceProduct(A, transposeA, x, &reference); });
}

void GaussFactorAndSolve(benchmark::State &state) {
  Setup(state);
  const int n = static_cast<int>(state.range(0));
  const QorMatrix A = RandomMatrix(n, 12345);
  const QorVector b = RandomVector(n, 54321);
  QorFactorizedGauss F;
  QorVector x, reference;
  TimeAgainstReference(
      state,
      [&] {
        F.SetQorMatrix(A);
        Solve(&F, b, &x);
      },
      [&] {
        reference = b;
        ReferenceFactorAndSolve(A, &reference);
      });
}

// The band Gauss factorization with one solve, n = 100000, the width on each side as argument.
void BandGaussFactorAndSolve(benchmark::State &state) {
  Setup(state);
  const int n = 100000, width = static_cast<int>(state.range(0));
  const QorMatrixBand A = RandomBand(n, width, width, 12345);
  const QorVector b = RandomVector(n, 54321);
  const ReferenceBand band = ReferenceBandOf(A, width, width);
  QorFactorizedBandGauss F;
  QorVector x, reference;
  TimeAgainstReference(
      state,
      [&] {
        F = A;
        Solve(&F, b, &x);
      },
      [&] {
        reference = b;
        ReferenceBandFactorAndSolve(band, &reference);
      });
}

// The factorization of a copy of the matrix in place plus one solve, beside dpotrf + dpotrs.
void CholeskyFactorAndSolve(benchmark::State &state) {
  Setup(state);
  const int n = static_cast<int>(state.range(0));
  const QorMatrixSymmetric S = RandomPositiveDefinite(n, 12345);
  const std::vector<double> symmetric = ReferenceSymmetricOf(S);
  const QorVector b = RandomVector(n, 54321);
  QorFactorizedCholesky F;
  QorVector x, reference;
  TimeAgainstReference(
      state,
      [&] {
        F.SetQorMatrixSymmetric(S);
        Solve(&F, b, &x);
      },
      [&] {
        reference = b;
        ReferenceCholeskyFactorAndSolve(symmetric, &reference);
      });
}

// A 2000 x 500 least-squares problem: a copy of A handed to the factorization, factored in place,
// and one solve; beside dgels.
void QRLeastSquares(benchmark::State &state) {
  Setup(state);
  const int rows = 2000, columns = 500;
  const QorMatrix A = RandomRectangularMatrix(rows, columns, 12345);
  const QorVector b = RandomVector(rows, 54321);
  std::vector<double> work;
  QorVector x, reference;
  TimeAgainstReference(
      state,
      [&] {
        QorMatrix copy(A);
        QorFactorizedQR F;
        ReplaceQorMatrixWithQorFactorized(&copy, &F);
        Solve(&F, b, &x);
      },
      [&] {
        reference = b;
        ReferenceLeastSquares(A, &reference, &work);
      });
}

// On a shared machine the least time of several repetitions (--benchmark_repetitions=N) is the
// one least disturbed by other work.
double Least(const std::vector<double> &values) {
  return *std::min_element(values.begin(), values.end());
}

void Sizes(benchmark::internal::Benchmark *b) {
  for (int n : {1000, 2000})
    for (int threads : {0, 1}) b->Args({n, threads});
  b->ArgNames({"n", "threads"})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
  b->ComputeStatistics("min", Least);
}

void VectorSizes(benchmark::internal::Benchmark *b) {
  for (int n : {1000, 2000})
    for (int threads : {0, 1}) b->Args({n, threads});
  b->ArgNames({"n", "threads"})->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);
  b->ComputeStatistics("min", Least);
}

BENCHMARK_TEMPLATE(MatrixProduct, false, false)->Name("Product")->Apply(Sizes);
BENCHMARK_TEMPLATE(MatrixProduct, true, false)->Name("TProduct")->Apply(Sizes);
BENCHMARK_TEMPLATE(MatrixProduct, false, true)->Name("ProductT")->Apply(Sizes);
BENCHMARK_TEMPLATE(MatrixProduct, true, true)->Name("TProductT")->Apply(Sizes);
BENCHMARK_TEMPLATE(MatrixVectorProduct, false)->Name("ProductVector")->Apply(VectorSizes);
BENCHMARK_TEMPLATE(MatrixVectorProduct, true)->Name("TProductVector")->Apply(VectorSizes);
BENCHMARK(GaussFactorAndSolve)->Apply(Sizes);
BENCHMARK(CholeskyFactorAndSolve)
    ->ArgsProduct({{500, 1000}, {0, 1}})
    ->ArgNames({"n", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->ComputeStatistics("min", Least);
BENCHMARK(QRLeastSquares)
    ->ArgsProduct({{0}, {0, 1}})
    ->ArgNames({"", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->ComputeStatistics("min", Least);
BENCHMARK(BandGaussFactorAndSolve)
    ->ArgsProduct({{5, 50, 200}, {0, 1}})
    ->ArgNames({"width", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->ComputeStatistics("min", Least);

}  // namespace

BENCHMARK_MAIN();
