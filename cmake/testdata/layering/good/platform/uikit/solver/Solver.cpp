#include "platform/uikit/solver/Solver.h"

#include "platform/uikit/solver/internal/Row.h"
