// A library's tests may look at the drawing stack they run on, and at its own internals.
#include "platform/ui/render/FontSet.h"
#include "platform/uikit/internal/LayoutEngine.h"
