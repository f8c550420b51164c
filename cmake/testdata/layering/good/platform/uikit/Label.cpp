#include "platform/uikit/Label.h"

#include "platform/ui/Drawing.h"
#include "platform/uikit/internal/LayoutEngine.h"
