/*
 * Probes the processor once for AVX-512 and AVX2 and keeps the path a test selected; -1 means none
 * was selected, giving the widest.
 */
#include "foundation/vector_paths.h"

#include <algorithm>

int QorVectorPathCount() {
  static const int count = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return 3;
    if (__builtin_cpu_supports("avx2")) return 2;
    return 1;
  }();
  return count;
}

namespace {

int selectedPath = -1;

}  // namespace

int QorVectorPath() { return selectedPath < 0 ? QorVectorPathCount() - 1 : selectedPath; }

void QorSelectVectorPath(int path) { selectedPath = std::clamp(path, 0, QorVectorPathCount() - 1); }
