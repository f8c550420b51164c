#include "platform/uikit/Label.h"

#include "platform/ui/render/FontTextMeasurer.h"
