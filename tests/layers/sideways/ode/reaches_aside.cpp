// Reaches a folder of its own floor.
#include "sparse/beside.h"
