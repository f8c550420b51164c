#include "NivoraUI/Style/UIColorHex.h"
#include "platform/ui/View.h"
