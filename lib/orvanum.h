// Everything a program of the library needs: include this one header.
#ifndef ORVANUM_H
#define ORVANUM_H

#include "factorization/factorized.h"
#include "factorization/factorized_gauss.h"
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
#include "minimization/integral_gauss.h"
#include "minimization/minimization_mono.h"
#include "minimization/minimization_mono_very_robust.h"
#include "minimization/minimization_multi_very_robust.h"
#include "minimization/minimization_robust.h"
#include "nonlinear/function_root.h"
#include "nonlinear/interpolation_point.h"

#endif
