// The vector instruction sets the kernels choose among at run time: 0 SSE2 (every x86-64),
// 1 AVX2, 2 AVX-512. A kernel is written once over a vector type and compiled for each set
// through target attributes, so the default build stays portable; every path performs the
// same scalar operations per element, so the choice never changes a result.
#ifndef ORVANUM_FOUNDATION_VECTOR_PATHS_H
#define ORVANUM_FOUNDATION_VECTOR_PATHS_H

#include <utility>

typedef double QorVector8 __attribute__((vector_size(64)));
typedef double QorVector4 __attribute__((vector_size(32)));
typedef double QorVector2 __attribute__((vector_size(16)));

// The number of paths this machine can run (1, 2 or 3).
int QorVectorPathCount();
// The path the kernels take: the widest the machine has, unless a test or benchmark selected
// a narrower one to compare the paths' results (a request beyond the machine is clamped).
int QorVectorPath();
void QorSelectVectorPath(int path);

// The one way a kernel takes its path. A kernel is a struct with
//   template <class V> [[gnu::always_inline]] static inline R Run(Args...);
// Run<V> is inlined into a function compiled for each set, V being the vector type of its
// width (QorVector8, QorVector4, QorVector2); a scalar loop may ignore V and leave the
// vectorizing to the compiler, which then uses the set's registers. AVX-512 has fused
// multiply-adds, and a compiler may contract a multiply and an add into one; the library is
// built with -ffp-contract=off, which forbids it, so the scalar operations stay those of the
// source on every path.
template <class Kernel, class... Args>
using QorPathResult = decltype(Kernel::template Run<QorVector2>(std::declval<Args>()...));

namespace qor_vector_paths {

template <class Kernel, class... Args>
__attribute__((target("avx512f"))) QorPathResult<Kernel, Args...> RunAvx512(Args... args) {
  return Kernel::template Run<QorVector8>(args...);
}

template <class Kernel, class... Args>
__attribute__((target("avx2"))) QorPathResult<Kernel, Args...> RunAvx2(Args... args) {
  return Kernel::template Run<QorVector4>(args...);
}

template <class Kernel, class... Args>
QorPathResult<Kernel, Args...> RunSse2(Args... args) {
  return Kernel::template Run<QorVector2>(args...);
}

}  // namespace qor_vector_paths

// The kernel compiled for the path the kernels take now, for a loop that calls a kernel on
// many short pieces to fetch once.
template <class Kernel, class... Args>
QorPathResult<Kernel, Args...> (*QorVectorPathKernel())(Args...) {
  static constexpr QorPathResult<Kernel, Args...> (*runs[])(Args...) = {
      qor_vector_paths::RunSse2<Kernel, Args...>, qor_vector_paths::RunAvx2<Kernel, Args...>,
      qor_vector_paths::RunAvx512<Kernel, Args...>};
  return runs[QorVectorPath()];
}

// Kernel::Run on the path the kernels take now.
template <class Kernel, class... Args>
QorPathResult<Kernel, Args...> QorOnVectorPath(Args... args) {
  return QorVectorPathKernel<Kernel, Args...>()(args...);
}

#endif
