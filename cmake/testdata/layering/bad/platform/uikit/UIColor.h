#pragma once
#include "platform/ui/Color.h"
