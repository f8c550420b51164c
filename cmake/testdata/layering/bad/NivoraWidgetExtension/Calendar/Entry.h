#pragma once
#include "NivoraWidgetExtension/Affirmations/AffirmationWidgetViewModel.h"
#include "platform/ui/render/Renderer.h"
