#pragma once
// Reaches up: the low floor may not see the high one.
#include "high/high.h"
