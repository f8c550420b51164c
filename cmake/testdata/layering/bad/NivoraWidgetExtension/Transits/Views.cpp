#include "NivoraUI/GradientViews.h"
#include "NivoraUI/Style/UIColorHex.h"
