#pragma once
#include "NivoraWidgetExtension/SimpleEntry.h"
#include "platform/ui/View.h"
