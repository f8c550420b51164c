#pragma once
// The calendar widget's views: pure functions from an entry (and the widget family in the
// environment) to a view tree. Tapping anywhere opens "widget://calendar".

#include <memory>
#include <string>

#include "NivoraWidgetExtension/SimpleEntry.h"
#include "platform/ui/View.h"

namespace nivora {

// The content of the calendar widget: the entry's calendar view model, or the sample for the
// current instant when it has none, on the black widget container.
platform::ui::View NivoraCalendarWidgetEntryView(const SimpleEntry& entry);

// Chooses the small or medium layout by the widget family of the environment; an empty view on
// black for any other family.
platform::ui::View CalendarWidgetView(std::shared_ptr<const CalendarWidgetViewModel> viewModel);

platform::ui::View CalendarSmallWidgetView(const CalendarWidgetViewModel& viewModel);
platform::ui::View CalendarMediumWidgetView(const CalendarWidgetViewModel& viewModel);

// The zodiac glyph: the picture, resizable, filling a 16×16 frame.
platform::ui::View ZodiacView(const std::string& zodiacImage);

}  // namespace nivora
