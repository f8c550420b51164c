#pragma once
// The transits widget's views: pure functions from a view model (and the widget family in the
// environment) to a view tree. Tapping the pager button runs NextTransitIntent; tapping anywhere
// else opens the view model's deep link.

#include <string>
#include <vector>

#include "NivoraWidgetExtension/Transits/TransitsWidgetViewModel.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace nivora {

// The content of the transits widget for an entry.
platform::ui::View TransitsWidgetEntryView(const TransitsWidgetEntry& entry);

// The medium layout for the medium family, the small one for every other; the deep link and the
// dark gradient container.
platform::ui::View TransitsWidgetView(const TransitsWidgetViewModel& viewModel);
platform::ui::View TransitsSmallWidgetView(const TransitsWidgetViewModel& viewModel);
platform::ui::View TransitsMediumWidgetView(const TransitsWidgetViewModel& viewModel);

// Components.
platform::ui::View TransitCaptionText(const std::string& text);
platform::ui::View TransitPlanetImage(const std::string& assetName);
// Pictures side by side, each overlapping the one before by `overlap` points (ids "planet0"...).
platform::ui::View TransitPlanetsRow(const std::vector<std::string>& assetNames, double overlap);
// The leading names of a row whose pictures fit whole in `room` points (at least the first):
// the rest could not show, so the views neither build nor lay them out, however long the list.
std::vector<std::string> TransitPlanetsShown(const std::vector<std::string>& assetNames,
                                             double overlap, double room);
// The capsule with the pager text and chevron; at its ideal size wherever it is placed.
platform::ui::View TransitPagerButton(const std::string& text);

// Where the arc view draws in a space of `size` (points, y down, angles clockwise from 3 o'clock).
struct TransitArcGeometry {
  double scale;                    // s = width / 338
  double radius;                   // R, of the arc circle
  double baseLine;                 // b
  platform::ui::Point center;      // C, below the view
  double markerDegrees;            // θ, from straight up, positive to the right
  platform::ui::Point marker;      // P, on the circle of radius R − s
  platform::ui::Point glowCenter;  // centre of the glow's frame
  platform::ui::Size glowSize;
  double innerRingRadius;  // the glow shows between this and R
  double remainingTop;     // top edge of the remaining-time text

  static TransitArcGeometry of(platform::ui::Size size, double progress);
};

// The progress arc with the planets riding on its marker and the time left under it, filling the
// space it is offered.
platform::ui::View TransitArcView(const std::vector<std::string>& planetAssetNames, double progress,
                                  const std::string& remainingText);

}  // namespace nivora
