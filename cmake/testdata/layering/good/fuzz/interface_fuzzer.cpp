#include "platform/uikit/LayoutLog.h"
