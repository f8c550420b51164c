#include "platform/uikit/Label.h"

#include "platform/ui/render/FontTextMeasurer.h"
// The toolkit reaches its own internals, but not the solver's.
#include "platform/uikit/internal/LayoutEngine.h"
#include "platform/uikit/solver/internal/Row.h"
