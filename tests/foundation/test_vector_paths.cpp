#include <fstream>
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

// The sets the processor has and the system lets programs use, as the system reports them.
std::string CpuFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line))
    if (line.rfind("flags", 0) == 0) return line + " ";
  return "";
}

// The paths the machine runs are the sets the system reports, the widest taken by default.
TEST_F(VectorPathsTest, PathsAreTheSetsTheSystemReports) {
  const std::string flags = CpuFlags();
  if (flags.empty()) GTEST_SKIP() << "the system does not report the processor's sets";
  const bool avx2 = flags.find(" avx2 ") != std::string::npos;
  const bool avx512 = flags.find(" avx512f ") != std::string::npos;
  EXPECT_EQ(QorVectorPathCount(), avx512 ? 3 : avx2 ? 2 : 1) << setNames[QorVectorPathCount() - 1];
  EXPECT_EQ(QorVectorPath(), QorVectorPathCount() - 1);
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
