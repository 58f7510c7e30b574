// Everything a program of the library needs: include this one header.
#ifndef ORVANUM_H
#define ORVANUM_H

#include "factorization/factorized.h"
#include "factorization/factorized_gauss.h"
#include "factorization/matrix_solve.h"
#include "foundation/array_kernels.h"
#include "foundation/base_class.h"
#include "foundation/exception_handling.h"
#include "foundation/machine.h"
#include "foundation/messages.h"
#include "foundation/platform.h"
#include "foundation/program_profile.h"
#include "foundation/utilities.h"
#include "foundation/vector.h"
#include "foundation/vector_int.h"
#include "interpolation/cubic.h"
#include "matrix/matrix.h"
#include "matrix/matrix_diagonal.h"
#include "matrix/matrix_left.h"
#include "matrix/matrix_right.h"
#include "matrix/matrix_symmetric.h"
#include "matrix/matrix_triangular.h"
#include "matrix/packed_triangle.h"
#include "matrix/triangular_solve.h"
#include "minimization/minimization_mono_very_robust.h"
#include "minimization/minimization_multi_very_robust.h"
#include "minimization/minimization_robust.h"
#include "sparse/matrix_sparse_symmetric.h"

#endif
