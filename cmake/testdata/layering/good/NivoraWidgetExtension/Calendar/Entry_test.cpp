#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
