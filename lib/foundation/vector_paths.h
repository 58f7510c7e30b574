// The vector instruction sets the kernels choose among at run time: 0 SSE2 (every x86-64),
// 1 AVX2, 2 AVX-512. A kernel is written once over a vector type and compiled for each set
// through target attributes, so the default build stays portable; every path performs the
// same scalar operations per element, so the choice never changes a result.
#ifndef ORVANUM_FOUNDATION_VECTOR_PATHS_H
#define ORVANUM_FOUNDATION_VECTOR_PATHS_H

typedef double QorVector8 __attribute__((vector_size(64)));
typedef double QorVector4 __attribute__((vector_size(32)));
typedef double QorVector2 __attribute__((vector_size(16)));

// The number of paths this machine can run (1, 2 or 3).
int QorVectorPathCount();
// The path the kernels take: the widest the machine has, unless a test or benchmark selected
// a narrower one to compare the paths' results (a request beyond the machine is clamped).
int QorVectorPath();
void QorSelectVectorPath(int path);

#endif
