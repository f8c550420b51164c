// A library's tests may look at the drawing stack they run on.
#include "platform/ui/render/FontSet.h"
