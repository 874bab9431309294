#include "sivolt.h"
