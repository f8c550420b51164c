#pragma once
#include "platform/uikit/UIColor.h"
