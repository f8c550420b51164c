#include "platform/uikit/Label.h"

#include "platform/ui/Drawing.h"
