#pragma once
#include <sqlite3.h>

#include "platform/ui/internal/Describe.h"
