#include "platform/uikit/internal/LayoutEngine.h"
