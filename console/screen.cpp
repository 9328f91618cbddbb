#include "console/output.h"
