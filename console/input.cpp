#include "console/input.h"
