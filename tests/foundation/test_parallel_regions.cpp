// Where the library opens parallel regions: never with qorParallel 0, and with it 1 only for work
// that pays for one. Each operation that can share its work runs just below and just above its
// cut-off; the results are bitwise those of the serial branch for every thread count.
#include <omp.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/parallel_regions.h"
#include "support/qor_test.h"
#include "support/random_data.h"
#include "support/standard_functions.h"
#include "support/symmetric_data.h"

namespace {

class ParallelRegionsTest : public QorThreadsTest {
 protected:
  void SetUp() override {
    QorThreadsTest::SetUp();
    if (!ParallelRegionsCounted()) GTEST_SKIP() << "regions are not counted under this runtime";
  }
};

bool SameBits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

std::vector<double> Elements(const QorVector &v) {
  return std::vector<double>(v.FirstElementAddress(), v.FirstElementAddress() + v.Size());
}

std::vector<double> Elements(const QorMatrix &A) { return Values(A); }

std::vector<double> Elements(const QorMatrixBand &A) {
  std::vector<double> values;
  for (int i = 1; i <= A.Rows(); ++i)
    for (int j = A.FirstColumn(i); j <= A.LastColumn(i); ++j) values.push_back(A[i][j]);
  return values;
}

// The user's functions are cheap; their cost is pinned where the test needs it high.

// A stiff chain of eight components, each fed by the one before.
void StiffChain(QorVector &y, double, QorVector &f) {
  for (int i = 1; i <= y.Size(); ++i)
    f[i] = -std::pow(10.0, i % 4) * y[i] + (i > 1 ? y[i - 1] * y[i - 1] : 1.0);
}

double NearSingular(double t) { return 1 / std::sqrt(t + 1e-3); }

constexpr int broydenSize = 10, chainSize = 8, nodes = 15;

// The per-evaluation cost that puts a batch of `count` evaluations just below or just above the
// cut-off.
double PinnedCost(int count, bool above) { return qorTeamSeconds / count * (above ? 1.1 : 0.9); }

// One operation: its results for the size (or pinned cost) below or above its cut-off.
struct Operation {
  const char *name;
  std::function<std::vector<double>(bool above)> run;
};

using VectorProduct = void (*)(const QorMatrix &, const QorVector &, QorVector *);
using MatrixProduct = void (*)(const QorMatrix &, const QorMatrix &, QorMatrix *);

// A product with random factors of order `below`, or one more above the cut-off.
std::function<std::vector<double>(bool)> Square(VectorProduct product, int below, unsigned seed) {
  return [=](bool above) {
    const int n = above ? below + 1 : below;
    QorVector y;
    product(RandomMatrix(n, seed), RandomVector(n, seed + 1), &y);
    return Elements(y);
  };
}

std::function<std::vector<double>(bool)> Square(MatrixProduct product, int below, unsigned seed) {
  return [=](bool above) {
    const int n = above ? below + 1 : below;
    QorMatrix C;
    product(RandomMatrix(n, seed), RandomMatrix(n, seed + 1), &C);
    return Elements(C);
  };
}

// A factorization of make(n, seed) of order `below`, or one more above the cut-off, and one
// solve with it.
template <class Factorized, class Matrix>
std::function<std::vector<double>(bool)> FactorAndSolve(Matrix (*make)(int, unsigned), int below,
                                                        unsigned seed) {
  return [=](bool above) {
    const int n = above ? below + 1 : below;
    Factorized factorized(make(n, seed));
    QorVector x;
    Solve(factorized, RandomVector(n, seed + 1), &x);
    return Elements(x);
  };
}

std::vector<Operation> Operations() {
  // Sizes whose element operations lie just either side of qorTeamOperations = 2e6.
  static_assert(qorTeamOperations == 2000000, "the sizes below are chosen for this cut-off");
  auto side = [](bool above, int below) { return above ? below + 1 : below; };
  return {
      {"A x, 1414^2 and 1415^2 elements", Square(static_cast<VectorProduct>(Product), 1414, 1)},
      {"A^T x", Square(static_cast<VectorProduct>(TProduct), 1414, 3)},
      {"A B, 125^3 and 126^3 terms", Square(static_cast<MatrixProduct>(Product), 125, 5)},
      {"A^T B", Square(static_cast<MatrixProduct>(TProduct), 125, 7)},
      {"A B^T", Square(static_cast<MatrixProduct>(ProductT), 125, 9)},
      // Band widths 21: a dense row meets 21 elements of each band row.
      {"dense times band, 95 and 96 rows of 1000 x 21",
       [=](bool above) {
         QorMatrix C;
         Product(RandomRectangularMatrix(side(above, 95), 1000, 11), RandomBand(1000, 10, 10, 12),
                 &C);
         return Elements(C);
       }},
      {"band times dense, 95 and 96 columns",
       [=](bool above) {
         QorMatrix C;
         Product(RandomBand(1000, 10, 10, 13), RandomRectangularMatrix(1000, side(above, 95), 14),
                 &C);
         return Elements(C);
       }},
      {"band times band, n 4535 and 4536 times 21 x 21",
       [=](bool above) {
         const int n = side(above, 4535);
         QorMatrixBand C;
         Product(RandomBand(n, 10, 10, 15), RandomBand(n, 10, 10, 16), &C);
         return Elements(C);
       }},
      // The first panel of 64 steps leaves n - 64 rows, each taking 64 terms over n - 64
      // columns: 176^2 x 64 and 177^2 x 64 updates.
      {"Gauss, n 240 and 241", FactorAndSolve<QorFactorizedGauss>(RandomMatrix, 240, 17)},
      // The middle panel of 48 columns takes the most terms: 409 and 410 rows leave 2.0e6 less
      // 128 and 2.0e6 plus 9088 multiply-adds.
      {"Cholesky, n 409 and 410",
       FactorAndSolve<QorFactorizedCholesky>(RandomPositiveDefinite, 409, 19)},
      // The first panel's 32 reflections, a sum term and an update each, on the 161 and 162
      // columns right of it: 2 x 32 x 193 x 161 and 2 x 32 x 194 x 162 operations.
      {"QR, n 193 and 194", FactorAndSolve<QorFactorizedQR>(RandomMatrix, 193, 21)},
      {"nonlinear system, Jacobian of 10 evaluations",
       [](bool above) {
         QorVector x0(broydenSize);
         x0 = -1.;
         QorNonLinearSystem solver(x0, BroydenBanded);
         solver.EvaluationCost().Pin(PinnedCost(broydenSize, above));
         solver(10000);
         return Elements(solver.GetX());
       }},
      {"stiff ODE, Jacobian of 8 evaluations",
       [](bool above) {
         QorVector y0(chainSize);
         y0 = 1.;
         QorOdeStiff ode;
         ode(y0, 0, StiffChain);
         ode.EvaluationCost().Pin(PinnedCost(chainSize, above));
         ode.SolveCost().Pin(0);
         return Elements(ode(2.0));
       }},
      {"quadrature, 15 nodes",
       [](bool above) {
         QorIntegralGauss quadrature(NearSingular, -1);
         quadrature.EvaluationCost().Pin(PinnedCost(nodes, above));
         return std::vector<double>{quadrature(0, 1), double(quadrature.GetFunctionCalls())};
       }},
  };
}

TEST_F(ParallelRegionsTest, RegionsOpenOnlyAboveTheCutOffAndNeverChangeResults) {
  for (const Operation &operation : Operations())
    for (bool above : {false, true}) {
      SCOPED_TRACE(std::string(operation.name) + (above ? ", above" : ", below"));
      qorParallel = 0;
      omp_set_num_threads(4);
      std::vector<double> serial;
      EXPECT_EQ(RegionsOpenedBy([&] { serial = operation.run(above); }), 0);
      qorParallel = 1;
      for (int threads : {1, 2, 3, 8}) {
        omp_set_num_threads(threads);
        std::vector<double> shared;
        const long long regions = RegionsOpenedBy([&] { shared = operation.run(above); });
        EXPECT_TRUE(SameBits(shared, serial)) << threads << " threads";
        if (above && threads > 1)
          EXPECT_GE(regions, 1) << threads << " threads";
        else
          EXPECT_EQ(regions, 0) << threads << " threads";
      }
    }
  EXPECT_EQ(Output(), "");
}

double Quadratic(QorVector &x) {
  double f = 1;
  for (int i = 1; i <= x.Size(); ++i) f += (x[i] - 1) * (x[i] - 1);
  return f;
}

// The set-ups that read the thread count open no region for it, nor do small problems.
TEST_F(ParallelRegionsTest, ReadingTheThreadCountOpensNoRegion) {
  omp_set_num_threads(3);
  EXPECT_EQ(RegionsOpenedBy([] { EXPECT_EQ(QorThreadCount(), 3); }), 0);
  EXPECT_EQ(RegionsOpenedBy([] {
              QorVector x0(broydenSize);
              x0 = -1.;
              QorNonLinearSystem solver(x0, BroydenBanded);
              EXPECT_EQ(solver.GetNumThreads(), 3);
              QorIntegralGauss quadrature(NearSingular, -1);
              quadrature(0, 1);
              EXPECT_EQ(quadrature.GetThreads(), 3);
              QorVector y0(4), d(4), v(3);
              QorVectorInt r(3), c(3);
              for (int i = 1; i <= 3; ++i) r[i] = i + 1, c[i] = i;
              QorMatrixSparseSymmetricLocked G;
              G(&d, &r, &c, &v);
              QorMinimizationLargeSparseNewton minimizer;
              minimizer(&y0, &G, Quadratic);
              minimizer();
            }),
            0);
}

int busyMicroseconds = 0;

// Costs at least busyMicroseconds of wall-clock time, whatever the machine's load.
double Busy(double t) {
  const double start = QorClockSeconds();
  while (QorClockSeconds() - start < busyMicroseconds * 1e-6) {
  }
  return NearSingular(t);
}

// Unpinned, the cost is measured: a cheap integrand stays on the calling thread over all its
// subintervals, one of 300 microseconds a node shares its nodes from the second subinterval on.
TEST_F(ParallelRegionsTest, TheMeasuredCostOfTheIntegrandDecides) {
  omp_set_num_threads(4);
  struct Case {
    int microseconds;
    bool regions;
  } cases[] = {{0, false}, {300, true}};
  for (const Case &c : cases) {
    busyMicroseconds = c.microseconds;
    QorIntegralGauss quadrature(Busy, -1);
    double value = 0;
    const long long regions = RegionsOpenedBy([&] { value = quadrature(0, 0.01); });
    EXPECT_GT(quadrature.GetFunctionCalls(), 2 * nodes);
    EXPECT_EQ(regions > 0, c.regions) << c.microseconds << " microseconds";
    EXPECT_NEAR(value, 2 * (std::sqrt(0.011) - std::sqrt(0.001)), 1e-12);
  }
}

}  // namespace
