// Reaches a floor above its own.
#include "matrix/matrix.h"
