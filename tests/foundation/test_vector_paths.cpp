#include <string>

#include "foundation/vector_paths.h"
#include "support/qor_test.h"

namespace {

class VectorPathsTest : public QorTest {
 protected:
  void TearDown() override {
    QorSelectVectorPath(QorVectorPathCount() - 1);
    QorTest::TearDown();
  }
};

const char *const setNames[] = {"SSE2", "AVX2", "AVX-512"};

// The lanes of the vector type a kernel is compiled for, summed in a vector of that width, so
// that each path runs instructions of its own set.
struct Lanes {
  template <class V>
  [[gnu::always_inline]] static inline int Run(int one) {
    const V ones = V{} + static_cast<double>(one);
    int lanes = 0;
    for (unsigned i = 0; i < sizeof(V) / sizeof(double); ++i) lanes += static_cast<int>(ones[i]);
    return lanes;
  }
};

// The paths the machine runs are those its processor reports, read here on its own.
TEST_F(VectorPathsTest, PathsAreTheSetsTheProcessorReports) {
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2"), avx512 = __builtin_cpu_supports("avx512f");
  EXPECT_EQ(QorVectorPathCount(), avx512 ? 3 : avx2 ? 2 : 1);
  EXPECT_EQ(QorVectorPath(), QorVectorPathCount() - 1);
}

// Every kernel has a form for each set, and the bitwise tests run each form the machine can
// run; the forms it cannot run are named here, so that a run on an older machine says what
// went untested.
TEST_F(VectorPathsTest, EverySetRunsOnThisMachine) {
  std::string missing;
  for (int path = QorVectorPathCount(); path < 3; ++path)
    missing += std::string(missing.empty() ? "" : ", ") + setNames[path];
  if (!missing.empty()) GTEST_SKIP() << "instruction sets this machine cannot run: " << missing;
}

// A selected path is the one the kernels take, a request beyond the machine's paths clamped to
// them, and a kernel then runs on vectors of that path's width.
TEST_F(VectorPathsTest, KernelsRunOnTheSelectedPath) {
  const int widths[] = {2, 4, 8};
  for (int request = -2; request < 5; ++request) {
    const int path = request < 0                      ? 0
                     : request < QorVectorPathCount() ? request
                                                      : QorVectorPathCount() - 1;
    SCOPED_TRACE(request);
    QorSelectVectorPath(request);
    EXPECT_EQ(QorVectorPath(), path);
    EXPECT_EQ(QorOnVectorPath<Lanes>(1), widths[path]);
    EXPECT_EQ((QorVectorPathKernel<Lanes, int>()(1)), widths[path]);
  }
}

}  // namespace
