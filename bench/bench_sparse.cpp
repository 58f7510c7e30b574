// The sparse Gauss factorization plus one solve, and the sparse matrix-vector product, on the
// five-point Laplacian of a k x k grid (n = k^2 unknowns, about 5 n elements). When the
// benchmarks were built with UMFPACK (ORVANUM_BENCH_UMFPACK), each iteration also factors and
// solves the same system with it. Arguments: k, then 0 for one thread or 1 for all the
// runtime's threads. Counters: the least wall time of the iterations for each (library_ms,
// umfpack_ms) and their ratio, the same for the process's processor time (*_cpu_ms,
// cpu_ratio: steadier on a shared machine), and the library's elimination rate at its least
// wall time (the multiply-adds of the updates and the divisions of the multipliers, GFlop/s).
//
// The heap keeps what the iterations free, so that each iteration reuses the memory of the
// last instead of having it mapped afresh: first-touch page faults would otherwise dominate
// both sides on a virtual machine. GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000:
// glibc.malloc.mmap_threshold=33554432 does the same for a program built without this main.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <omp.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <vector>

#include "blas_reference.h"
#include "orvanum.h"
#include "support/random_data.h"

#ifdef ORVANUM_BENCH_UMFPACK
#include <umfpack.h>
#endif

const QorProgramProfile qorProgramProfile = qorProfileOpenMP;

// Reads the factors for the flop count.
class QorFactorizedSparseGaussAccess {
 public:
  static const QorMatrixSparse &Upper(const QorFactorizedSparseGauss &F) { return F.matrix; }
  static const QorMatrixSparse &Lower(const QorFactorizedSparseGauss &F) { return F.L; }
};

namespace {

const int allThreads = omp_get_max_threads();

QorMatrixSparse Laplacian(int k) {
  QorMatrixSparse A(k * k, k * k);
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      int i = r * k + c + 1;
      if (r > 0) A(i, i - k) = -1.0;
      if (c > 0) A(i, i - 1) = -1.0;
      A(i, i) = 4.0;
      if (c < k - 1) A(i, i + 1) = -1.0;
      if (r < k - 1) A(i, i + k) = -1.0;
    }
  return A;
}

// Step i divides once per multiplier of column i, and applies row i of U after its first
// element to each row it eliminates.
double EliminationFlops(const QorFactorizedSparseGauss &F) {
  const QorMatrixSparse &U = QorFactorizedSparseGaussAccess::Upper(F);
  const QorMatrixSparse &L = QorFactorizedSparseGaussAccess::Lower(F);
  std::vector<double> multipliers(static_cast<size_t>(U.Rows()) + 1);
  for (int i = 1; i <= L.Rows(); ++i)
    for (const QorSparseElement *e = L.GetRowHead(i); e; e = e->next)
      if (e->value != 0.0) multipliers[e->column] += 1.0;
  double flops = 0.0;
  for (int i = 1; i <= U.Rows(); ++i) {
    int length = 0;
    for (const QorSparseElement *e = U.GetRowHead(i); e; e = e->next) ++length;
    flops += multipliers[i] * (1.0 + 2.0 * std::max(length - 1, 0));
  }
  return flops;
}

// The same system in UMFPACK's compressed columns.
struct ReferenceSystem {
  int n = 0;
  std::vector<int> starts, rows;
  std::vector<double> values;
};

ReferenceSystem ReferenceSystemOf(const QorMatrixSparse &A) {
  ReferenceSystem S;
  S.n = A.Rows();
  S.starts.assign(static_cast<size_t>(S.n) + 1, 0);
  for (int i = 1; i <= S.n; ++i)
    for (const QorSparseElement *e = A.GetRowHead(i); e; e = e->next) ++S.starts[e->column];
  for (int j = 1; j <= S.n; ++j) S.starts[j] += S.starts[j - 1];
  S.rows.resize(S.starts[S.n]);
  S.values.resize(S.starts[S.n]);
  std::vector<int> next(S.starts.begin(), S.starts.end() - 1);
  for (int i = 1; i <= S.n; ++i)
    for (const QorSparseElement *e = A.GetRowHead(i); e; e = e->next) {
      const int slot = next[e->column - 1]++;
      S.rows[slot] = i - 1;
      S.values[slot] = e->value;
    }
  return S;
}

#ifdef ORVANUM_BENCH_UMFPACK
// Symbolic and numeric factorization and one solve, x = A^-1 b.
void ReferenceFactorAndSolve(const ReferenceSystem &S, const QorVector &b, QorVector *x) {
  void *symbolic = nullptr, *numeric = nullptr;
  umfpack_di_symbolic(S.n, S.n, S.starts.data(), S.rows.data(), S.values.data(), &symbolic, nullptr,
                      nullptr);
  umfpack_di_numeric(S.starts.data(), S.rows.data(), S.values.data(), symbolic, &numeric, nullptr,
                     nullptr);
  umfpack_di_solve(UMFPACK_A, S.starts.data(), S.rows.data(), S.values.data(),
                   x->FirstElementAddress(), b.FirstElementAddress(), numeric, nullptr, nullptr);
  umfpack_di_free_numeric(&numeric);
  umfpack_di_free_symbolic(&symbolic);
}
#endif

double ProcessorSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + 1e-9 * now.tv_nsec;
}

// The least wall and processor times of the calls so far.
struct LeastTimes {
  double wall = std::numeric_limits<double>::infinity(), processor = wall;

  template <class Work>
  double Time(Work work) {
    const double start = ProcessorSeconds();
    const double seconds = SecondsOf(work);
    wall = std::min(wall, seconds);
    processor = std::min(processor, ProcessorSeconds() - start);
    return seconds;
  }
};

// Ordering, factorization and one solve of a fresh copy each time.
void SparseGaussFactorAndSolve(benchmark::State &state) {
  const int k = static_cast<int>(state.range(0));
  const int threads = state.range(1) != 0 ? allThreads : 1;
  qorParallel = threads > 1 ? 1 : 0;
  SetReferenceThreads(threads);
  const QorMatrixSparse A = Laplacian(k);
  const ReferenceSystem S = ReferenceSystemOf(A);
  const QorVector b = RandomVector(k * k, 7);
  QorVector reference(k * k);
  LeastTimes mine, theirs;
  double flops = 0.0;
  int stored = 0;
  for (auto _ : state) {
    QorFactorizedSparseGauss F(A);
    QorVector x = b;
    state.SetIterationTime(mine.Time([&] { Solve(F, &x); }));
    benchmark::DoNotOptimize(x.Elements());
    if (stored == 0) {
      stored = F.CountStoredElements();
      flops = EliminationFlops(F);
    }
#ifdef ORVANUM_BENCH_UMFPACK
    theirs.Time([&] { ReferenceFactorAndSolve(S, b, &reference); });
#endif
  }
  state.counters["threads"] = threads;
  state.counters["n"] = k * k;
  state.counters["factor_elements"] = stored;
  state.counters["library_ms"] = 1e3 * mine.wall;
  state.counters["library_cpu_ms"] = 1e3 * mine.processor;
  state.counters["gflops"] = 1e-9 * flops / mine.wall;
  if (theirs.wall < std::numeric_limits<double>::infinity()) {
    state.counters["umfpack_ms"] = 1e3 * theirs.wall;
    state.counters["umfpack_cpu_ms"] = 1e3 * theirs.processor;
    state.counters["ratio"] = mine.wall / theirs.wall;
    state.counters["cpu_ratio"] = mine.processor / theirs.processor;
  }
}

void SparseProduct(benchmark::State &state) {
  const int k = static_cast<int>(state.range(0));
  const QorMatrixSparse A = Laplacian(k);
  const QorVector x = RandomVector(k * k, 3);
  QorVector y;
  for (auto _ : state) {
    Product(A, x, &y);
    benchmark::DoNotOptimize(y.Elements());
  }
  state.counters["n"] = k * k;
}

BENCHMARK(SparseGaussFactorAndSolve)
    ->ArgsProduct({{30, 60, 100, 200}, {0, 1}})
    ->ArgNames({"k", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SparseProduct)->Arg(30)->Arg(60)->Arg(100)->ArgName("k")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
