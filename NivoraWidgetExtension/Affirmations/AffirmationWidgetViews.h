#pragma once
// The affirmations widget's views: pure functions from an entry (and the widget family in the
// environment) to a view tree. Both sizes draw to the widget's edges; tapping anywhere opens
// "widget://affirmation".

#include <memory>

#include "NivoraWidgetExtension/Affirmations/AffirmationWidgetViewModel.h"
#include "NivoraWidgetExtension/SimpleEntry.h"
#include "platform/ui/View.h"

namespace nivora {

// The entry's affirmation view model, or the stub when it has none, on the black container.
platform::ui::View NivoraAffirmationsWidgetEntryView(const SimpleEntry& entry);

// The small or medium layout by the widget family of the environment; an empty view on black for
// any other family.
platform::ui::View AffirmationWidgetView(
    std::shared_ptr<const AffirmationWidgetViewModel> viewModel);

// The text on the record's widget colour.
platform::ui::View AffirmationSmallWidgetView(const AffirmationWidgetViewModel& viewModel);
// The text over the picture (or the stub picture), itself over the record's gradient.
platform::ui::View AffirmationMediumWidgetView(const AffirmationWidgetViewModel& viewModel);

}  // namespace nivora
