#include <curl/curl.h>
#include <sys/stat.h>

#include <vector>

#include "platform/uikit/internal/LayoutEngine.h"
