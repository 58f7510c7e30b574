#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "support/qor_test.h"
#include "support/random_data.h"

// Reads the factors and pivots.
class QorFactorizedSparseGaussAccess {
 public:
  static const QorMatrixSparse &Upper(const QorFactorizedSparseGauss &F) { return F.matrix; }
  static const QorMatrixSparse &Lower(const QorFactorizedSparseGauss &F) { return F.L; }
  static int Pivot(const QorFactorizedSparseGauss &F, int i) { return F.pivot[i]; }
};

namespace {

class FactorizedSparseGaussTest : public QorTest {};

const std::string gaussClass = "QorFactorizedSparseGauss class\n";
const std::string destroyed = FatalText(gaussClass + "QorMatrix Destroyed");

QorMatrixSparse Sparse(const QorMatrix &D) {
  QorMatrixSparse A;
  A = D;
  return A;
}

// A random nonsingular pattern: random couplings of about the given density on a diagonal that
// may be small, so that pivoting and ordering both matter.
QorMatrix RandomSystem(int n, double density, unsigned seed) {
  QorMatrix D = RandomSparseMatrix(n, n, density, seed);
  QorVector d = RandomVector(n, seed + 1);
  for (int i = 1; i <= n; ++i) D[i][i] = 5.0 * n * density * d[i] + (d[i] < 0 ? -1.0 : 1.0);
  return D;
}

// The five-point Laplacian on a k x k grid.
QorMatrixSparse Laplacian(int k) {
  QorMatrixSparse A(k * k, k * k);
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      int i = r * k + c + 1;
      A(i, i) = 4.0;
      if (c > 0) A(i, i - 1) = -1.0;
      if (c < k - 1) A(i, i + 1) = -1.0;
      if (r > 0) A(i, i - k) = -1.0;
      if (r < k - 1) A(i, i + k) = -1.0;
    }
  return A;
}

// ||A x - b|| / (||A|| ||x||), infinity norms, A^T when transposed.
double ResidualRatio(const QorMatrix &A, const QorVector &x, const QorVector &b,
                     bool transposed = false) {
  QorVector r;
  if (transposed)
    TProduct(A, x, &r);
  else
    Product(A, x, &r);
  r -= b;
  double norm = 0.0;
  for (int i = 1; i <= A.Rows(); ++i) {
    double sum = 0.0;
    for (int j = 1; j <= A.Columns(); ++j) sum += std::fabs(transposed ? A[j][i] : A[i][j]);
    norm = std::max(norm, sum);
  }
  return r.NormInfinity() / (norm * x.NormInfinity());
}

// The multipliers are kept in single precision, which limits the solves to about 1e-6; the
// one-shot solve keeps double multipliers.
TEST_F(FactorizedSparseGaussTest, SolvesAgreeWithTheDenseSolution) {
  for (auto [n, density] : std::vector<std::tuple<int, double>>{
           {1, 1.0}, {2, 1.0}, {5, 0.4}, {12, 0.25}, {30, 0.1}, {60, 0.08}}) {
    QorMatrix D = RandomSystem(n, density, 3 * n);
    QorVector b = RandomVector(n, n), x = b, xt = b, exact, exactT;
    Solve(D, b, &exact);
    TransposeSolve(D, b, &exactT);
    QorFactorizedSparseGauss F(Sparse(D));
    Solve(F, &x);
    TransposeSolve(F, &xt);
    EXPECT_LT(ResidualRatio(D, x, b), 1e-6) << n;
    EXPECT_LT(ResidualRatio(D, xt, b, true), 1e-6) << n;
    for (int i = 1; i <= n; ++i) {
      EXPECT_NEAR(x[i], exact[i], 1e-5 * exact.NormInfinity()) << n;
      EXPECT_NEAR(xt[i], exactT[i], 1e-5 * exactT.NormInfinity()) << n;
    }
    QorMatrix B(n, 2), BT(n, 2);
    B.SetColumn(1, b);
    B.SetColumn(2, 2.0 * b);
    BT = B;
    Solve(F, &B);
    TransposeSolve(F, &BT);
    EXPECT_EQ(B.GetColumn(1), x);
    EXPECT_EQ(BT.GetColumn(1), xt);
    EXPECT_LT(ResidualRatio(D, B.GetColumn(2), 2.0 * b), 1e-6);

    QorFactorizedSparseGauss once(Sparse(D));
    QorVector y = b;
    SolveAndDestroy(once, &y);
    EXPECT_LT(ResidualRatio(D, y, b), 1e-10) << n;
    EXPECT_EQ(std::make_tuple(once.Rows(), once.Columns(), once.GetFactoredFlag()),
              std::make_tuple(0, 0, 0));

    QorFactorizedSparseGauss plain(Sparse(D));
    plain.NonOrdering();
    QorVector z = b;
    Solve(plain, &z);
    EXPECT_LT(ResidualRatio(D, z, b), 1e-6) << n;
  }
  EXPECT_EQ(TakeOutput(), "");
}

// A dominant random system with its rows shuffled, and a tiny element put on every diagonal
// position: well conditioned, but the natural order offers a negligible pivot at every step.
QorMatrix ShuffledSystem(int n, double density, unsigned seed) {
  QorMatrix D = RandomSystem(n, density, seed), S(n, n);
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  QorVector tiny = RandomVector(n, seed + 2);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) S[i][j] = D[order[i - 1]][j];
    S[i][i] += 1e-9 * tiny[i];
  }
  return S;
}

// The one-shot solve pivots as the factorization does: its scaled residual stays at the level
// of a backward stable solve, and the solution that of the dense solve.
TEST_F(FactorizedSparseGaussTest, TheOneShotSolveIsStableOnBadlyOrderedSystems) {
  qorParallel = 0;  // the dense reference solves are too small to share
  struct Case {
    int n;
    double density;
    bool shuffled, ordered;
  };
  for (Case c :
       {Case{60, 0.08, false, true}, Case{60, 0.08, true, true}, Case{60, 0.08, true, false},
        Case{400, 0.01, false, true}, Case{400, 0.01, true, true}, Case{400, 0.01, true, false}}) {
    const unsigned seed = 7 * c.n + (c.shuffled ? 1 : 0);
    QorMatrix D =
        c.shuffled ? ShuffledSystem(c.n, c.density, seed) : RandomSystem(c.n, c.density, seed);
    QorVector b = RandomVector(c.n, seed + 3), x = b, exact;
    Solve(D, b, &exact);
    QorFactorizedSparseGauss F(Sparse(D));
    if (!c.ordered) F.NonOrdering();
    SolveAndDestroy(F, &x);
    const double scaled = ResidualRatio(D, x, b) / (c.n * 2.220446049250313e-16);
    EXPECT_LT(scaled, 30.0) << c.n << ' ' << c.shuffled << ' ' << c.ordered;
    QorVector error = x - exact;
    EXPECT_LT(error.NormInfinity(), 1e-11 * exact.NormInfinity())
        << c.n << ' ' << c.shuffled << ' ' << c.ordered;
  }
  // A negligible leading element: the second row must take the pivot. The solution is
  // x1 = 1 / (1 - 3e-14), x2 = 2 - x1.
  QorFactorizedSparseGauss F(2, 2);
  F.NonOrdering();
  F(1, 1) = 3e-14;
  F(1, 2) = F(2, 1) = F(2, 2) = 1.0;
  QorVector x(2, 1.0, 2.0);
  SolveAndDestroy(F, &x);
  const double x1 = 1.0 / (1.0 - 3e-14);
  EXPECT_NEAR(x[1], x1, 4e-16);
  EXPECT_NEAR(x[2], 2.0 - x1, 4e-16);
  EXPECT_EQ(TakeOutput(), "");
}

// The elimination as first built, on plain rows: the oracle whose factors, pivots and
// solutions the library must give bit for bit. With y it is the one-shot form, which acts on y
// and keeps no multipliers.
struct PlainEntry {
  int column;
  double value;
};
using PlainRow = std::vector<PlainEntry>;

struct PlainFactors {
  std::vector<PlainRow> upper, lower;
  std::vector<int> pivot;
  int failedStep = 0;
};

double PlainMeasure(const PlainRow &row) {
  double sum = 0.0;
  for (const PlainEntry &e : row) sum += std::fabs(e.value);
  return sum == 0.0 ? 0.0 : std::fabs(row[0].value) / sum;
}

// row + m times the pivot row after its first element.
PlainRow PlainUpdate(const PlainRow &row, const PlainRow &pivotRow, double m, double drop) {
  PlainRow merged;
  size_t t = 0;
  for (size_t a = 1; a < pivotRow.size(); ++a) {
    const int c = pivotRow[a].column;
    for (; t < row.size() && row[t].column < c; ++t) merged.push_back(row[t]);
    if (t < row.size() && row[t].column == c) {
      const double v = row[t].value + m * pivotRow[a].value;
      if (std::fabs(v) > std::fabs(row[t].value) * drop) merged.push_back({c, v});
      ++t;
    } else {
      merged.push_back({c, m * pivotRow[a].value});
    }
  }
  merged.insert(merged.end(), row.begin() + t, row.end());
  return merged;
}

PlainFactors PlainElimination(const QorMatrixSparse &A, QorVector *y) {
  const int n = A.Rows();
  const bool keepL = y == nullptr;
  const double drop = keepL ? 1.1920928955078125e-6 : 2.220446049250313e-15;
  PlainFactors F;
  F.upper.resize(n + 1);
  F.lower.resize(n + 1);
  F.pivot.assign(n + 1, 0);
  for (int i = 1; i <= n; ++i)
    for (const QorSparseElement *e = A.GetRowHead(i); e; e = e->next)
      F.upper[i].push_back({e->column, e->value});
  auto startsIn = [&](int j, int i) { return !F.upper[j].empty() && F.upper[j][0].column == i; };
  for (int i = 1; i < n; ++i) {
    int best = i;
    double e = !F.upper[i].empty() && F.upper[i][0].column <= i ? PlainMeasure(F.upper[i]) : 0.0;
    for (int j = i + 1; j <= n; ++j)
      if (startsIn(j, i) && 0.9 * PlainMeasure(F.upper[j]) > e) {
        best = j;
        e = PlainMeasure(F.upper[j]);
      }
    F.pivot[i] = best;
    std::swap(F.upper[i], F.upper[best]);
    std::swap(F.lower[i], F.lower[best]);
    if (y) std::swap((*y)[i], (*y)[best]);
    bool singular = F.upper[i].empty() || F.upper[i][0].value == 0.0;
    for (int j = i + 1; j <= n; ++j) singular = singular || F.upper[j].empty();
    if (singular) {
      F.failedStep = i;
      return F;
    }
    const PlainRow pivotRow = F.upper[i];
    const double f = pivotRow[0].value;
    for (int j = i + 1; j <= n; ++j) {
      if (!startsIn(j, i)) continue;
      const double g = F.upper[j][0].value, m = -(g / f);
      F.upper[j].erase(F.upper[j].begin());
      bool update = g != 0.0;
      if (keepL) {
        F.lower[j].push_back({i, ClampToFloat(g / f)});
        update = g / f != 0.0;
      } else if (update) {
        (*y)[j] += m * (*y)[i];
      }
      if (update) F.upper[j] = PlainUpdate(F.upper[j], pivotRow, m, drop);
    }
  }
  if (n >= 1) F.pivot[n] = n;
  return F;
}

uint64_t Bits(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// The first row that differs in a column or in a value's bits, or 0.
int FirstDifferentRow(const QorMatrixSparse &A, const std::vector<PlainRow> &rows) {
  for (int i = 1; i < static_cast<int>(rows.size()); ++i) {
    const QorSparseElement *e = A.GetRowHead(i);
    for (const PlainEntry &p : rows[i]) {
      if (!e || e->column != p.column || Bits(e->value) != Bits(p.value)) return i;
      e = e->next;
    }
    if (e) return i;
  }
  return 0;
}

QorMatrixSparse SparseOf(const std::vector<PlainRow> &rows) {
  const int n = static_cast<int>(rows.size()) - 1;
  QorMatrixSparse A(n, n);
  for (int i = 1; i <= n; ++i)
    for (const PlainEntry &e : rows[i]) A(i, e.column) = e.value;
  return A;
}

bool SameBits(const QorVector &x, const QorVector &y) {
  if (x.Size() != y.Size()) return false;
  for (int i = 1; i <= x.Size(); ++i)
    if (Bits(x[i]) != Bits(y[i])) return false;
  return true;
}

QorVector InRowOrder(const QorVector &b, const QorVectorInt *rowPos) {
  QorVector y = b;
  if (rowPos)
    for (int i = 1; i <= b.Size(); ++i) y[(*rowPos)[i]] = b[i];
  return y;
}

QorVector FromColumnOrder(const QorVector &y, const QorVectorInt *colPos) {
  QorVector x = y;
  if (colPos)
    for (int i = 1; i <= y.Size(); ++i) x[i] = y[(*colPos)[i]];
  return x;
}

// The solve steps of the factorization on the oracle's factors (the positions are null
// without ordering).
QorVector PlainSolve(const PlainFactors &P, const QorVectorInt *rowPos, const QorVectorInt *colPos,
                     const QorVector &b) {
  QorVector y = InRowOrder(b, rowPos);
  for (int i = 1; i <= y.Size(); ++i) std::swap(y[i], y[P.pivot[i]]);
  SparseOf(P.lower).SolveUnitLeft(&y, 0);
  SparseOf(P.upper).SolveRight(&y);
  return FromColumnOrder(y, colPos);
}

struct BitwiseCase {
  const char *name;
  QorMatrixSparse A;
  bool ordered;
};

// The five-point pattern of a k x k grid with random values.
QorMatrixSparse RandomGrid(int k, unsigned seed) {
  QorMatrixSparse A = Laplacian(k);
  QorVector v = RandomVector(A.CountStoredElements(), seed);
  int t = 0;
  for (int i = 1; i <= A.Rows(); ++i)
    for (QorSparseElement *e = A.GetRowHead(i); e; e = e->next) e->value = v[++t];
  return A;
}

// Rows 2 and 3 of four are the same: one of them empties at step 2, and step 3 finds it.
QorMatrixSparse DependentRows() {
  QorMatrixSparse A(4, 4);
  A(1, 1) = 2.0, A(1, 2) = 1.0, A(1, 4) = 1.0;
  A(2, 1) = 1.0, A(2, 2) = 3.0, A(2, 3) = 1.0;
  A(3, 1) = 1.0, A(3, 2) = 3.0, A(3, 3) = 1.0;
  A(4, 3) = 1.0, A(4, 4) = 5.0;
  return A;
}

// The last two rows become equal at the last step: the row that empties there goes unseen
// until the back substitution.
QorMatrixSparse LastRowsDependent() {
  QorMatrixSparse A(3, 3);
  A(1, 1) = 4.0, A(1, 2) = 1.0;
  A(2, 2) = 2.0, A(2, 3) = 1.0;
  A(3, 2) = 2.0, A(3, 3) = 1.0;
  return A;
}

// Elements stored with the value 0: a zero leading element, a zero in the way of an update.
QorMatrixSparse StoredZeros(int n, unsigned seed) {
  QorMatrixSparse A = Sparse(RandomSystem(n, 0.3, seed));
  for (int i = 2; i <= n; i += 3) A(i, (i * 7) % n + 1) = 0.0;
  A(n, 1) = 0.0;
  return A;
}

std::vector<BitwiseCase> BitwiseCases() {
  std::vector<BitwiseCase> cases;
  for (bool ordered : {true, false}) {
    for (auto [n, density] : std::vector<std::tuple<int, double>>{
             {1, 1.0}, {2, 1.0}, {7, 0.4}, {33, 0.12}, {150, 0.03}})
      cases.push_back({"random", Sparse(RandomSystem(n, density, 11 * n)), ordered});
    for (int n : {20, 45}) {
      QorMatrix D = RandomSparseMatrix(n, n, 0.25, n);
      for (int i = 1; i <= n; i += 2) D[i][i] = 3.0;
      cases.push_back({"integers", Sparse(D), ordered});
    }
    // Values 1 to 3: many measures that lie close to 0.9 times another, so that a sum of
    // magnitudes off by any amount changes a pivot.
    for (unsigned seed = 1; seed <= 12; ++seed) {
      QorMatrix D = RandomSparseMatrix(24, 24, 0.3, seed);
      for (int i = 1; i <= 24; ++i) {
        for (int j = 1; j <= 24; ++j)
          if (D[i][j] != 0.0)
            D[i][j] = std::copysign(1.0 + std::fmod(std::fabs(D[i][j]), 3.0), D[i][j]);
        D[i][i] = 2.0;
      }
      cases.push_back({"small integers", Sparse(D), ordered});
    }
    cases.push_back({"shuffled", Sparse(ShuffledSystem(60, 0.08, 5)), ordered});
    cases.push_back({"shuffled", Sparse(ShuffledSystem(150, 0.03, 6)), ordered});
    cases.push_back({"grid", Laplacian(ordered ? 12 : 5), ordered});
    cases.push_back({"random grid", RandomGrid(ordered ? 11 : 6, 4), ordered});
    cases.push_back({"stored zeros", StoredZeros(17, 3), ordered});
    cases.push_back({"dependent rows", DependentRows(), ordered});
    cases.push_back({"last rows dependent", LastRowsDependent(), ordered});
  }
  cases.push_back({"grid", Laplacian(20), true});
  // Singular by structure: rows 3 and 4 the same, row 3 empty, column 5 empty (a row empties
  // at the last step).
  QorMatrixSparse twins(5, 5), emptyRow(5, 5), emptyColumn(5, 5);
  for (int i = 1; i <= 5; ++i) {
    twins(i, i) = emptyRow(i, i) = 2.0;
    twins(i, i % 5 + 1) = emptyRow(i, i % 5 + 1) = 1.0;
    emptyColumn(i, 1) = i;
    emptyColumn(i, i % 3 + 2) = 1.0;
  }
  twins.ClearRow(4);
  twins(4, 3) = 2.0, twins(4, 4) = 1.0;
  emptyRow.ClearRow(3);
  cases.push_back({"twins", twins, false});
  cases.push_back({"empty row", emptyRow, false});
  cases.push_back({"empty column", emptyColumn, false});
  return cases;
}

// What the plain elimination gives for a case: the factors, and the solutions of both solves
// for one right-hand side.
struct PlainOutcome {
  QorVectorInt rowPos, colPos;
  PlainFactors factors, once;
  QorVector b, solution, onceSolution;
};

PlainOutcome PlainOutcomeOf(const BitwiseCase &c) {
  PlainOutcome o;
  const int n = c.A.Rows();
  QorMatrixSparse B = c.A;
  if (c.ordered) c.A.GetOrderedQorMatrixSparse(&B, &o.rowPos, &o.colPos);
  const QorVectorInt *rows = c.ordered ? &o.rowPos : nullptr;
  const QorVectorInt *columns = c.ordered ? &o.colPos : nullptr;
  o.factors = PlainElimination(B, nullptr);
  o.b = RandomVector(n, n + 1);
  if (o.factors.failedStep == 0) o.solution = PlainSolve(o.factors, rows, columns, o.b);
  QorVector y = InRowOrder(o.b, rows);
  o.once = PlainElimination(B, &y);
  if (o.once.failedStep == 0) SparseOf(o.once.upper).SolveRight(&y);
  o.onceSolution = o.once.failedStep == 0 ? FromColumnOrder(y, columns) : o.b;
  return o;
}

// The library's factorization and one-shot solve of the case against the plain outcome, bit
// for bit.
void ExpectPlainBits(const BitwiseCase &c, const PlainOutcome &o, const std::string &what) {
  using Access = QorFactorizedSparseGaussAccess;
  const int steps = o.factors.failedStep ? o.factors.failedStep : c.A.Rows();
  QorFactorizedSparseGauss F(c.A);
  if (!c.ordered) F.NonOrdering();
  EXPECT_EQ(F.PrepOnlySolve(), o.factors.failedStep == 0) << what;
  EXPECT_EQ(FirstDifferentRow(Access::Upper(F), o.factors.upper), 0) << what;
  EXPECT_EQ(FirstDifferentRow(Access::Lower(F), o.factors.lower), 0) << what;
  for (int i = 1; i <= steps; ++i) EXPECT_EQ(Access::Pivot(F, i), o.factors.pivot[i]) << what;
  if (o.factors.failedStep == 0) {
    QorVector x = o.b;
    Solve(F, &x);
    EXPECT_TRUE(SameBits(x, o.solution)) << what;
  }
  QorFactorizedSparseGauss G(c.A);
  if (!c.ordered) G.NonOrdering();
  QorVector x = o.b;
  SolveAndDestroy(G, &x);
  EXPECT_TRUE(SameBits(x, o.onceSolution)) << what;
}

std::string CaseName(const BitwiseCase &c) {
  return std::string(c.name) + " n " + std::to_string(c.A.Rows()) +
         (c.ordered ? " ordered" : " not ordered");
}

// The factors, pivots and solutions are those of the elimination as first built, bit for bit,
// in the factorization and in the one-shot solve, singular matrices included, on every
// instruction set of the machine.
TEST_F(FactorizedSparseGaussTest, TheEliminationKeepsEveryBitOfThePlainOne) {
  for (const BitwiseCase &c : BitwiseCases()) {
    const PlainOutcome o = PlainOutcomeOf(c);
    for (int path = 0; path < QorVectorPathCount(); ++path) {
      QorSelectVectorPath(path);
      const std::string what = CaseName(c) + " path " + std::to_string(path);
      ExpectPlainBits(c, o, what);
      EXPECT_EQ(TakeOutput().find("Singular matrix") != std::string::npos,
                o.factors.failedStep != 0 || o.once.failedStep != 0)
          << what;
    }
  }
  QorSelectVectorPath(QorVectorPathCount() - 1);
}

class FactorizedSparseGaussThreadsTest : public QorThreadsTest {};

// The same bits with any number of threads, in parallel or not, a singular matrix included.
TEST_F(FactorizedSparseGaussThreadsTest, ThreadsKeepEveryBitOfThePlainElimination) {
  QorMatrixSparse twins = RandomGrid(24, 9);
  twins.ClearRow(301);
  for (const QorSparseElement *e = twins.GetRowHead(300); e; e = e->next)
    twins(301, e->column) = e->value;
  const std::vector<BitwiseCase> cases = {{"grid", Laplacian(24), true},
                                          {"random grid", RandomGrid(24, 8), true},
                                          {"random grid", RandomGrid(24, 8), false},
                                          {"twin rows", twins, false}};
  for (const BitwiseCase &c : cases) {
    const PlainOutcome o = PlainOutcomeOf(c);
    for (int parallel : {0, 1})
      for (int threads : {1, 2, 3, 8}) {
        qorParallel = parallel;
        omp_set_num_threads(threads);
        const std::string what = CaseName(c) + " parallel " + std::to_string(parallel) +
                                 " threads " + std::to_string(threads);
        ExpectPlainBits(c, o, what);
        EXPECT_EQ(TakeOutput().find("Singular matrix") != std::string::npos,
                  o.factors.failedStep != 0 || o.once.failedStep != 0)
            << what;
      }
  }
}

TEST_F(FactorizedSparseGaussTest, TheLaplacianOfAGridIsSolvedAccurately) {
  QorMatrixSparse A = Laplacian(12);
  int n = A.Rows();
  QorVector b = RandomVector(n, 5), x = b, y;
  QorMatrix D(n, n);
  for (int i = 1; i <= n; ++i)
    for (const QorSparseElement *e = A.GetRowHead(i); e; e = e->next) D[i][e->column] = e->value;
  QorFactorizedSparseGauss F(A);
  Solve(F, &x);
  EXPECT_LT(ResidualRatio(D, x, b), 1e-6);
  Product(A, x, &y);
  EXPECT_GE(F.GetCorrectDigits(), 5);
  // The factors hold at least the matrix and at most its band (k on each side of the diagonal).
  EXPECT_GE(F.CountStoredElements(), A.CountStoredElements());
  EXPECT_LE(F.CountStoredElements(), n * (2 * 12 + 1));
}

TEST_F(FactorizedSparseGaussTest, TheIdentityNeedsNoExchangeAndIsExact) {
  QorFactorizedSparseGauss F(4, 4);
  for (int i = 1; i <= 4; ++i) F(i, i) = 1.0;
  QorVector b(4, 1.0, -2.0, 3.5, 0.25), x = b;
  Solve(F, &x);
  EXPECT_EQ(x, b);
  int index = -1;
  double value = -1.0;
  EXPECT_EQ(F.CheckAccuracy(&index, &value), 0.0);
  EXPECT_EQ(std::make_tuple(index, value, F.GetCorrectDigits()), std::make_tuple(1, 1.0, 16));
  EXPECT_EQ(F.CountStoredElements(), 4);  // U is the identity, L has nothing
}

// Without ordering, the pivot row of each step shows as the first row of U.
TEST_F(FactorizedSparseGaussTest, PivotRowsMustWinByMoreThanTheThreshold) {
  struct Case {
    double c, d;  // row 2; row 1 is (1, 1) with measure 0.5
    bool exchanged;
  };
  for (Case k : {Case{0.55, 0.45, false}, Case{0.6, 0.4, true}, Case{0.5, 0.5, false}}) {
    QorFactorizedSparseGauss F(2, 2);
    F.NonOrdering();
    F(1, 1) = F(1, 2) = 1.0;
    F(2, 1) = k.c;
    F(2, 2) = k.d;
    QorVector x(2, 1.0, 1.0);
    Solve(F, &x);
    TakeOutput();
    F.QorPrint();
    std::string grid = TakeOutput();
    std::string firstRow = grid.substr(grid.find("columns 2\n") + 10);
    firstRow = firstRow.substr(0, firstRow.find('\n'));
    EXPECT_EQ(firstRow.find("1.00000000000000e+00") == std::string::npos, k.exchanged) << k.c;
  }
  // Row 1 starts in column 2: its measure counts as 0 and row 2 takes the pivot.
  QorFactorizedSparseGauss F(2, 2);
  F.NonOrdering();
  F(1, 2) = 1.0;
  F(2, 1) = 1.0;
  F(2, 2) = 1.0;
  QorVector x(2, 3.0, 5.0);
  Solve(F, &x);
  EXPECT_EQ(Values(x), (std::vector<double>{2.0, 3.0}));
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(FactorizedSparseGaussTest, CountsAndTheAccuracyCheckFollowTheFactorization) {
  QorFactorizedSparseGauss F(4, 4);
  F.NonOrdering();
  for (int i = 1; i <= 4; ++i) {
    F(i, i) = 4.0;
    if (i > 1) F(i, i - 1) = -1.0;
    if (i < 4) F(i, i + 1) = -1.0;
  }
  EXPECT_EQ(F.CountStoredElements(), 10);
  EXPECT_TRUE(F.PrepOnlySolve());
  EXPECT_EQ(F.CountStoredElements(), 10);  // U: 4 + 3, L: 3
  double first = F.CheckAccuracy(nullptr, nullptr);
  EXPECT_EQ(F.CheckAccuracy(nullptr, nullptr), first);
  EXPECT_LT(F.GetMaxDeviation(), 1e-5);
  F.PrintElementPositions();
  EXPECT_EQ(TakeOutput(),
            "\n4 4\n1 1\n1 2\n2 2\n2 3\n3 3\n3 4\n4 4"
            "\n\n*** Left Matrix ***\n4 4\n2 1\n3 2\n4 3");
  QorVector x(4, 1.0, 2.0, 3.0, 4.0), y;
  Product(F, x, &y);
  EXPECT_EQ(TakeOutput(), destroyed);
  F(1, 1) = 2.0;
  F.RemoveElement(1, 1);
  F.ClearRow(1);
  EXPECT_EQ(TakeOutput(), destroyed + destroyed + destroyed);
  SolveAndDestroy(F, &x);
  EXPECT_EQ(TakeOutput(), FatalText(gaussClass + "QorMatrix Destroyed\nFunction: SolveAndDestroy"));

  QorFactorizedSparseGauss G(2, 2);
  G(1, 1) = 2.0;
  G(2, 2) = 3.0;
  G(1, 2) = 1.0;
  QorVector u(2, 1.0, 1.0);
  EXPECT_EQ(Values(G * u), (std::vector<double>{3.0, 3.0}));
  QorSparseFreeList list;
  G.MoveElementsToFreeList(&list.head);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(G.CountStoredElements(), 0);
  G.InsertStoredElement(1, 1, 5.0, &list.head);
  EXPECT_EQ(list.Count(), 2);
  G.InsertStoredElement(3, 1, 5.0, &list.head);
  EXPECT_EQ(TakeOutput(), FatalText(gaussClass + "\nDimension check failure\n\nOperator: ()"));
}

// A refilled matrix with the kept order: its elements are put in that order before factoring,
// so that the solution is that of the new matrix.
TEST_F(FactorizedSparseGaussTest, NonReorderingReusesTheOrderForANewMatrix) {
  QorMatrix D1 = RandomSystem(25, 0.15, 1), D2 = D1;
  for (int i = 1; i <= 25; ++i)
    for (int j = 1; j <= 25; ++j)
      if (D2[i][j] != 0.0) D2[i][j] = D2[i][j] * (1.0 + 0.1 * ((i + j) % 3));
  QorFactorizedSparseGauss F(Sparse(D1));
  QorVector b = RandomVector(25, 2), x = b;
  Solve(F, &x);
  EXPECT_LT(ResidualRatio(D1, x, b), 1e-6);
  QorSparseFreeList list;
  int factors = F.CountStoredElements();
  F.MoveElementsToFreeList(&list.head);
  EXPECT_EQ(list.Count(), factors);
  for (int i = 1; i <= 25; ++i)
    for (int j = 1; j <= 25; ++j)
      if (D2[i][j] != 0.0) F.InsertStoredElement(i, j, D2[i][j], &list.head);
  EXPECT_EQ(list.Count() + F.CountStoredElements(), factors) << "the refill took from the list";
  F.NonReordering();
  x = b;
  Solve(F, &x);
  EXPECT_LT(ResidualRatio(D2, x, b), 1e-6);
  EXPECT_EQ(TakeOutput(), "");

  QorFactorizedSparseGauss fresh(3, 3);
  fresh.NonReordering();
  EXPECT_EQ(TakeOutput(), FatalText(gaussClass + "Matrix not ordered\nFunction: NonReordering"));
  fresh.NonOrdering();
  fresh.NonReordering();
  QorFactorizedSparseGauss G(Sparse(D1));
  QorVector c = b;
  Solve(G, &c);
  G.NonOrdering();
  EXPECT_EQ(TakeOutput(),
            FatalText(gaussClass + "Matrix not ordered\nFunction: NonReordering") +
                FatalText(gaussClass + "Matrix already ordered\nFunction: NonOrdering"));
}

TEST_F(FactorizedSparseGaussTest, SingularAndMisshapenMatricesAreRefused) {
  QorFactorizedSparseGauss twins(3, 3);
  twins(1, 1) = twins(1, 2) = 1.0;
  twins(2, 1) = twins(2, 2) = 1.0;
  twins(3, 3) = 1.0;
  twins.NonOrdering();
  QorVector b(3, 1.0, 1.0, 1.0);
  Solve(twins, &b);
  EXPECT_EQ(TakeOutput(), FatalText("Singular matrix"));
  Solve(twins, &b);
  EXPECT_EQ(TakeOutput(), FatalText(gaussClass + "QorMatrix Destroyed\nFunction: PrepOnlySolve"));

  QorFactorizedSparseGauss emptyRow(3, 3);
  emptyRow.NonOrdering();
  emptyRow(1, 1) = emptyRow(2, 2) = 1.0;
  Solve(emptyRow, &b);
  EXPECT_EQ(TakeOutput(), FatalText("Singular matrix"));

  QorFactorizedSparseGauss wide(2, 3);
  EXPECT_EQ(TakeOutput(),
            FatalText(gaussClass + "\nDimension check failure\n\nFunction: Initialize"));
  QorVector two(2);
  Solve(wide, &two);
  EXPECT_EQ(TakeOutput(),
            FatalText(gaussClass + "\nDimension check failure\n\nFunction: PrepOnlySolve"));
  QorFactorizedSparseGauss F(2, 2);
  Solve(F, &b);
  ChangeDimensions(2, 3, &F);
  QorMatrixSparse tall(3, 2);
  ReplaceQorMatrixWithQorFactorized(&tall, &F);
  QorFactorizedSparseGauss copy(F);
  EXPECT_EQ(TakeOutput(),
            FatalText(gaussClass + "\nDimension check failure\n\nFunction: Solve") +
                FatalText(gaussClass + "\nDimension check failure\n\nFunction: ChangeDimensions") +
                FatalText(gaussClass + "\nDimension check failure\n" +
                          "\nFunction: ReplaceQorMatrixWithQorFactorized") +
                FatalText("\n" + gaussClass + "Uses copy-initializer constructor\n" +
                          " QorFactorizedSparseGauss N. " + std::to_string(F.GetObjectNumber())));
}

TEST_F(FactorizedSparseGaussTest, TakeOverAndFilesBringTheMatrixIn) {
  QorMatrix D = RandomSystem(10, 0.3, 8);
  QorMatrixSparse A = Sparse(D);
  ScratchFile file("sparse_gauss.txt");
  A.Save(file.Name());
  QorFactorizedSparseGauss fromFile(file.Name()), taken;
  int number = taken.GetObjectNumber();
  ReplaceQorMatrixWithQorFactorized(&A, &taken);
  EXPECT_EQ(std::make_tuple(A.Rows(), A.Columns(), A.CountStoredElements()),
            std::make_tuple(0, 0, 0));
  EXPECT_EQ(taken.GetObjectNumber(), number);
  QorVector b = RandomVector(10, 1), x = b, y = b;
  Solve(fromFile, &x);
  Solve(taken, &y);
  EXPECT_LT(ResidualRatio(D, x, b), 1e-6);
  EXPECT_LT(ResidualRatio(D, y, b), 1e-6);
  EXPECT_EQ(TakeOutput(), "");
  file.Write(" 2 2\n1 1 1.0\n2 2");
  QorFactorizedSparseGauss truncated(file.Name());
  QorFactorizedSparseGauss missing("no_such_sparse_gauss.txt");
  file.Write("");
  QorFactorizedSparseGauss empty(file.Name());
  EXPECT_EQ(TakeOutput(),
            FatalText(gaussClass + "\nCan't read FILE\n" + file.Name() + "\nConstructor: FILE") +
                FatalText(gaussClass + "\nCan't open FILE\nno_such_sparse_gauss.txt" +
                          "\nConstructor: FILE") +
                FatalText(gaussClass + " EOF"));
}

}  // namespace
