#include <omp.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/block_product.h"
#include "support/qor_test.h"

namespace {

class BlockProductTest : public QorThreadsTest {
 protected:
  void TearDown() override {
    QorSelectVectorPath(QorVectorPathCount() - 1);
    QorThreadsTest::TearDown();
  }
};

const double infinity = std::numeric_limits<double>::infinity();

// A rows x columns block in rows of its own, with row pointers; the rows are apart in memory,
// as the exchanged rows of an elimination are.
class Block {
 public:
  Block(int rows, int columns) : columns_(columns), storage_(rows) {
    for (auto &row : storage_) row.assign(columns + 3, 0.0);
    Point();
  }
  Block(const Block &other) : columns_(other.columns_), storage_(other.storage_) { Point(); }
  Block &operator=(const Block &) = delete;

  double *operator[](int i) { return pointers_[i]; }
  const double *operator[](int i) const { return pointers_[i]; }
  double *const *Rows() { return pointers_.data(); }
  const double *const *Rows() const { return const_cast<const double *const *>(pointers_.data()); }
  int RowCount() const { return static_cast<int>(storage_.size()); }

  // Every element, with the guard elements on both sides of each row.
  bool SameBits(const Block &other) const {
    for (int i = 0; i < RowCount(); ++i)
      if (std::memcmp(storage_[i].data(), other.storage_[i].data(),
                      sizeof(double) * (columns_ + 3)) != 0)
        return false;
    return true;
  }

 private:
  void Point() {
    for (auto &row : storage_) pointers_.push_back(row.data() + 1);
  }

  int columns_;
  std::vector<std::vector<double>> storage_;
  std::vector<double *> pointers_;
};

// Uniform in (-1, 1); with zeroShare > 0 that share of the elements is +0 or -0.
Block Random(int rows, int columns, unsigned seed, double zeroShare = 0.0) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0), share(0.0, 1.0);
  Block B(rows, columns);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      const double x = uniform(generator);
      B[i][j] = share(generator) < zeroShare ? std::copysign(0.0, x) : x;
    }
  return B;
}

// The definition, one term after the other: the exact oracle.
void PlainProduct(int m, int n, int k, const Block &A, bool transposedA, const Block &B,
                  bool transposedB, Block *C, bool subtract, bool everyTerm = false) {
  for (int i = 0; i < m; ++i)
    for (int l = 0; l < k; ++l) {
      const double a = transposedA ? A[l][i] : A[i][l];
      if (a == 0.0 && !everyTerm) continue;
      for (int j = 0; j < n; ++j) {
        const double b = transposedB ? B[j][l] : B[l][j];
        (*C)[i][j] = subtract ? (*C)[i][j] - a * b : (*C)[i][j] + b * a;
      }
    }
}

struct Shape {
  int m, n, k;
};

// Sizes on both sides of the tiles and panels (tiles of 4 or 8 rows and 4, 12 or 24 columns;
// 256 terms, 192 rows and 2016 columns per panel), square and very unequal.
const Shape shapes[] = {{1, 1, 1},    {7, 7, 7},     {63, 64, 65},   {65, 63, 64}, {64, 65, 63},
                        {257, 65, 7}, {7, 257, 300}, {200, 30, 513}, {9, 2100, 5}, {257, 257, 257}};

struct Case {
  Shape shape;
  bool transposedA, transposedB, subtract;
  double zeroShare;
};

std::string Describe(const Case &c, int path, int threads, bool parallel) {
  return std::to_string(c.shape.m) + "x" + std::to_string(c.shape.n) + "x" +
         std::to_string(c.shape.k) + (c.transposedA ? " A^T" : "") + (c.transposedB ? " B^T" : "") +
         (c.subtract ? " subtract" : " add") + " zeros " + std::to_string(c.zeroShare) + " path " +
         std::to_string(path) + " threads " + std::to_string(threads) +
         (parallel ? " parallel" : " serial");
}

// Every instruction-set path, thread count and tiling gives the plain loop's bits: dense
// coefficients (the register tiles), coefficients with zeros of both signs (the rows that skip
// them), C starting from nonzero values.
TEST_F(BlockProductTest, EveryPathGivesThePlainLoopsBits) {
  std::vector<Case> cases;
  unsigned seed = 1;
  for (const Shape &s : shapes)
    for (bool transposedA : {false, true})
      for (bool transposedB : {false, true})
        for (bool subtract : {false, true})
          for (double zeroShare : {0.0, 0.0005, 0.05})
            cases.push_back({s, transposedA, transposedB, subtract, zeroShare});
  for (const Case &c : cases) {
    const auto [m, n, k] = c.shape;
    const Block A =
        c.transposedA ? Random(k, m, seed, c.zeroShare) : Random(m, k, seed, c.zeroShare);
    const Block B = c.transposedB ? Random(n, k, seed + 1) : Random(k, n, seed + 1);
    const Block start = Random(m, n, seed + 2);
    seed += 3;
    Block expected = start;
    PlainProduct(m, n, k, A, c.transposedA, B, c.transposedB, &expected, c.subtract);
    const bool large = static_cast<long long>(m) * n * k > 1000000;
    for (int path = 0; path < QorVectorPathCount(); ++path) {
      QorSelectVectorPath(path);
      for (int threads : {1, 2, 3, 8}) {
        if (large && threads == 2) continue;
        omp_set_num_threads(threads);
        for (bool parallel : {false, true}) {
          if (parallel == false && threads > 1) continue;
          Block C = start;
          QorBlockProduct(m, n, k, {A.Rows(), c.transposedA}, {B.Rows(), c.transposedB}, C.Rows(),
                          c.subtract, parallel ? threads : 1);
          EXPECT_TRUE(C.SameBits(expected)) << Describe(c, path, threads, parallel);
        }
      }
    }
  }
}

// Where the plain loop skips a term, so does the kernel: a zero coefficient never meets an
// infinite or NaN element of B, and a -0 in C stays -0 where every term is skipped (adding a
// +0 product would make it +0).
TEST_F(BlockProductTest, ZeroCoefficientsSkipTheirTerms) {
  for (int path = 0; path < QorVectorPathCount(); ++path) {
    QorSelectVectorPath(path);
    for (int size : {5, 70}) {
      Block A = Random(size, size, 3), B = Random(size, size, 4), C(size, size);
      for (int i = 0; i < size; ++i) {
        A[i][1] = 0.0;
        A[0][i] = i % 2 ? 0.0 : -0.0;
        B[1][i] = i % 2 ? infinity : std::nan("");
        C[0][i] = -0.0;
      }
      Block expected = C;
      PlainProduct(size, size, size, A, false, B, false, &expected, false);
      QorBlockProduct(size, size, size, {A.Rows(), false}, {B.Rows(), false}, C.Rows(), false, 4);
      EXPECT_TRUE(C.SameBits(expected)) << "path " << path << " size " << size;
      EXPECT_TRUE(std::isfinite(C[size - 1][size - 1]));
      EXPECT_TRUE(std::signbit(C[0][size - 1]));
    }
  }
}

// Asked for every term, the kernel adds the zero coefficients' terms too, on the tiles and on
// the plain loop of small products: 0 times an infinity or NaN of B gives NaN, and a +0 product
// turns a -0 of C into +0.
TEST_F(BlockProductTest, EveryTermKeepsTheZeroCoefficients) {
  for (int path = 0; path < QorVectorPathCount(); ++path) {
    QorSelectVectorPath(path);
    for (int size : {5, 70})
      for (bool transposedB : {false, true}) {
        Block A = Random(size, size, 3, 0.05), B = Random(size, size, 4), C(size, size);
        for (int i = 0; i < size; ++i) {
          A[i][1] = 0.0;
          A[0][i] = i % 2 ? 0.0 : -0.0;
          (transposedB ? B[i][1] : B[1][i]) = i % 2 ? infinity : std::nan("");
          C[0][i] = -0.0;
          C[2][i] = i % 3 ? -0.0 : C[2][i];
        }
        Block expected = C;
        PlainProduct(size, size, size, A, false, B, transposedB, &expected, false, true);
        QorBlockProduct(size, size, size, {A.Rows(), false}, {B.Rows(), transposedB}, C.Rows(),
                        false, 4, true);
        EXPECT_TRUE(C.SameBits(expected)) << "path " << path << " size " << size;
        EXPECT_TRUE(std::isnan(C[size - 1][size - 1]));
      }
  }
}

// Empty blocks change nothing.
TEST_F(BlockProductTest, EmptyDimensionsLeaveTheResultAlone) {
  Block A = Random(3, 3, 5), B = Random(3, 3, 6), C = Random(3, 3, 7);
  const Block before = C;
  QorBlockProduct(0, 3, 3, {A.Rows(), false}, {B.Rows(), false}, C.Rows(), false, 4);
  QorBlockProduct(3, 0, 3, {A.Rows(), false}, {B.Rows(), false}, C.Rows(), false, 4);
  QorBlockProduct(3, 3, 0, {A.Rows(), false}, {B.Rows(), false}, C.Rows(), true, 4);
  EXPECT_TRUE(C.SameBits(before));
}

}  // namespace
