#include <sys/stat.h>

#include <vector>

#include "platform/net/HTTPClient.h"
