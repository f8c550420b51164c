/*
 * Turns a view model into the widget's view tree. The outermost view waits for the environment to
 * tell the widget family, picks a layout, and adds the link and background that both layouts
 * share. The small layout puts the planets beside the pager button at the bottom; the medium one
 * lays its texts over an arc that carries the planets. The arc's measures are computed in one step
 * from the offered size and the progress, and the drawing code works from that result. Closures
 * capture copies, so they do not rely on the caller's model staying alive.
 */
#include "NivoraWidgetExtension/Transits/TransitsWidgetViews.h"

#include <algorithm>
#include <cmath>

#include "NivoraUI/Style/FontFace.h"
#include "NivoraUI/Style/UIColorGradient.h"
#include "NivoraUI/Style/UIColorHex.h"
#include "NivoraWidgetExtension/Transits/NextTransitIntent.h"
#include "platform/foundation/TextCase.h"

namespace nivora {
namespace {

using namespace platform::ui;

Font face(std::string_view name, double size) { return Font::custom(std::string(name), size); }

ColorValue hex(std::string_view text) { return UIColorFromHex(text, 1); }

ColorValue orangePrimary() { return UIColorGradient::raidialOrangePrimary(); }
ColorValue orangeSecondary() { return UIColorGradient::radialOrangeSecondary(); }

// The reference design's width and its measures, in points.
constexpr double kDesignWidth = 338;
// The arc and glow measures hold at the design width and are multiplied by the scale before use.
// Planet pictures, fonts and paddings are not scaled.
constexpr double kArcDiameter = 519.842;
// Height of the arc's top above the bottom edge of the view.
constexpr double kBaseLineInset = 52.765;
// Split evenly about the vertical, so the marker runs from −19° to +19°.
constexpr double kMarkerSweep = 38;  // degrees from progress 0 to 1
// Measured clockwise from 3 o'clock, where straight up is −90; the arc therefore ends 41° to the
// right of the top, beyond the marker's last position at 19°.
constexpr double kArcEndDegrees = -49;
constexpr double kGlowWidth = 737.752;
constexpr double kGlowHeight = 840.198;
// Offsets of the glow's centre from the top left corner of the square around the arc circle, not
// from the circle's centre.
constexpr double kGlowOffsetX = 260.412;
constexpr double kGlowOffsetY = 391.11;
constexpr double kGlowInnerRadius = 129.478;
// At scale 1 this puts the top of the text 52.765 − 23.765 = 29 points above the bottom edge.
constexpr double kRemainingBelowBaseLine = 23.765;
constexpr double kPlanetSide = 28;
constexpr double kSmallPadding = 16;

double radians(double degrees) { return degrees * M_PI / 180; }

}  // namespace

TransitArcGeometry TransitArcGeometry::of(Size size, double progress) {
  TransitArcGeometry g{};
  g.scale = size.width / kDesignWidth;
  const double s = g.scale;
  g.radius = 0.5 * kArcDiameter * s;
  g.baseLine = size.height - kBaseLineInset * s;
  // One radius below the base line, so the top of the circle touches that line.
  g.center = {size.width / 2, g.baseLine + g.radius};
  // Progress outside 0...1 is held at the ends: 0 or less gives −19°, 1 or more +19°. In between,
  // 0.5 is straight up and 0.75 gives 0.25 × 38 = 9.5°.
  g.markerDegrees =
      progress <= 0 ? -kMarkerSweep / 2 : (std::min(progress, 1.0) - 0.5) * kMarkerSweep;
  const double theta = radians(g.markerDegrees);
  // The angle is taken from the vertical, so sine gives x and cosine gives y, subtracted because y
  // grows downwards. The radius is less by s, half the stroke's width, which puts the marker on
  // the middle of the stroke and the stroke's outer edge on the full radius.
  g.marker = {g.center.x + (g.radius - s) * std::sin(theta),
              g.center.y - (g.radius - s) * std::cos(theta)};
  g.glowSize = {kGlowWidth * s, kGlowHeight * s};
  g.glowCenter = {g.center.x - g.radius + kGlowOffsetX * s,
                  g.center.y - g.radius + kGlowOffsetY * s};
  g.innerRingRadius = kGlowInnerRadius * s;
  g.remainingTop = g.baseLine + kRemainingBelowBaseLine * s;
  return g;
}

// The gradient runs from secondary to primary, the reverse of the arc's stroke.
View TransitCaptionText(const std::string& text) {
  return Text(platform::uppercased(text))
      .font(face(FontFace::roobertRegular, 10))
      .foregroundStyle(LinearGradient{Gradient::colors({orangeSecondary(), orangePrimary()}),
                                      UnitPoint::leading(), UnitPoint::trailing()})
      .lineLimit(1);
}

// resizable() has to come before the frame, or the picture would keep its own size inside it.
View TransitPlanetImage(const std::string& assetName) {
  return Image(assetName)
      .resizable()
      .interpolation(Interpolation::high)
      .aspectRatio(ContentMode::fit)
      .frame(kPlanetSide, kPlanetSide);
}

std::vector<std::string> TransitPlanetsShown(const std::vector<std::string>& assetNames,
                                             double overlap, double room) {
  // Each picture after the first adds its side less the overlap.
  const double step = kPlanetSide - overlap;
  // Starting at one keeps the first picture even when the room is narrower than it.
  size_t fit = 1;
  // A step of zero or less would spoil the division, so then just the first picture counts. The
  // 1e-9 saves an exact fit from rounding error, and the cap keeps the cast within range. With an
  // overlap of 8 and 338 points of room, 310 / 20 = 15.5 gives 1 + 15 = 16 pictures, 328 points
  // wide.
  if (room > kPlanetSide && step > 0)
    fit += static_cast<size_t>(std::min((room - kPlanetSide) / step + 1e-9, 1e6));
  // The smaller of the two counts keeps the range inside the list; an empty list gives an empty
  // result.
  return {assetNames.begin(),
          assetNames.begin() + static_cast<std::ptrdiff_t>(std::min(fit, assetNames.size()))};
}

View TransitPlanetsRow(const std::vector<std::string>& assetNames, double overlap) {
  std::vector<View> images;
  images.reserve(assetNames.size());
  // Ids come from the position, so a name that occurs twice still gives two distinct views.
  for (size_t i = 0; i < assetNames.size(); ++i)
    images.push_back(TransitPlanetImage(assetNames[i]).id("planet" + std::to_string(i)));
  // The overlap is made by negative spacing between the pictures.
  return HStack(VerticalAlignment::center, -overlap, std::move(images));
}

View TransitPagerButton(const std::string& text) {
  // The order of modifiers matters: padding and height come before the background, so the capsule
  // is drawn around the padded, 28 point high label and not just around the text.
  View label =
      HStack(VerticalAlignment::center, 2,
             {Text(text)
                  .font(face(FontFace::roobertSemiBold, 12))
                  .tracking(0.5)
                  .foregroundColor(Color::white())
                  .lineLimit(1),
              Image("widget_pager_chevron").resizable().frame(12, 12)})
          .padding(EdgeSet::of(Edge::leading), 10)
          .padding(EdgeSet::of(Edge::trailing), 6)
          .frame(std::nullopt, 28)
          .background(Capsule(RoundedCornerStyle::continuous).fill(Color::white().opacity(0.05)));
  // The button carries the intent's name instead of a callback, so the name given here must be the
  // one the intent is known by.
  return Button(std::string(NextTransitIntent::name), std::move(label)).fixedSize().id("pager");
}

View TransitArcView(const std::vector<std::string>& planetAssetNames, double progress,
                    const std::string& remainingText) {
  return GeometryReader([planetAssetNames, progress, remainingText](Size size) {
    const TransitArcGeometry g = TransitArcGeometry::of(size, progress);
    // The row is centred on the marker; no more of it than the view is wide can show.
    const double s = g.scale;

    // Two circles about the same centre in one path. Filled by the even-odd rule as the glow's
    // mask, they leave just the band between them; with the nonzero rule the inner disc could be
    // filled as well.
    Path ring;
    ring.addEllipse({g.center.x - g.radius, g.center.y - g.radius, 2 * g.radius, 2 * g.radius});
    ring.addEllipse({g.center.x - g.innerRingRadius, g.center.y - g.innerRingRadius,
                     2 * g.innerRingRadius, 2 * g.innerRingRadius});
    const ColorValue grey = hex("#6F727B");
    // The gradient stays clear up to 0.897 of its radius and reaches full grey at the rim. The
    // mask is applied after the glow is positioned, because the ring's path is in the coordinates
    // of the whole view.
    View glow = View(EllipticalGradient{Gradient{{{grey.opacity(0), 0.897}, {grey, 1}}},
                                        UnitPoint::center(), 0, 0.5})
                    .frame(g.glowSize.width, g.glowSize.height)
                    .position(g.glowCenter.x, g.glowCenter.y)
                    .mask(PathShape(ring).fill(Color::black(), FillStyle{FillRule::evenOdd}))
                    .id("glow");

    // Subtracting 90 turns an angle from the vertical into one from 3 o'clock. The stroke covers
    // what is still ahead of the marker, so it shrinks with progress: from −109° to −49° at 0,
    // from −71° to −49° at 1.
    Path arcPath;
    arcPath.addArc(g.center, g.radius - s, Angle::degrees(g.markerDegrees - 90),
                   Angle::degrees(kArcEndDegrees), false);
    View arc = PathShape(arcPath)
                   .stroke(LinearGradient{Gradient::colors({orangePrimary(), orangeSecondary()}),
                                          UnitPoint::leading(), UnitPoint::trailing()},
                           StrokeStyle{2 * s, LineCap::round, LineJoin::miter, 10, {}})
                   .id("arc");

    // Rotation comes before the position, so the row turns about its own centre and then moves to
    // the marker, tilted along the circle there. The 8 is passed twice and must agree, or the
    // count would not match the spacing.
    View planets = TransitPlanetsRow(TransitPlanetsShown(planetAssetNames, 8, size.width), 8)
                       .id("planets")
                       .rotationEffect(Angle::degrees(g.markerDegrees))
                       .position(g.marker.x, g.marker.y);

    // A frame as wide as the view centres the text, and the offset then moves it down from the top
    // edge.
    View remaining = Text(platform::uppercased(remainingText))
                         .font(face(FontFace::roobertSemiBold, 11))
                         .foregroundColor(hex("#ACACAC"))
                         .lineLimit(1)
                         .id("remaining")
                         .frame(size.width, std::nullopt)
                         .offset(0, g.remainingTop);

    // Later views lie on top, so the planets cover the start of the arc. The top leading alignment
    // is what makes the text's offset count from the view's top.
    return ZStack(Alignment::topLeading(),
                  {std::move(glow), std::move(arc), std::move(planets), std::move(remaining)});
  });
}

namespace {

// The grey subtitle of both sizes: two lines, shrinking to 80 % before it is cut.
View subtitleText(const std::string& text, double size) {
  return Text(text)
      .font(face(FontFace::roobertRegular, size))
      .foregroundColor(hex("#ACACAC"))
      .lineLimit(2)
      .minimumScaleFactor(0.8)
      .id("subtitle");
}

}  // namespace

namespace {

// The small layout in a widget `width` points wide.
View smallLayout(const TransitsWidgetViewModel& m, double width) {
  View titleBlock = VStack(
      HorizontalAlignment::leading, 2,
      {TransitCaptionText(m.tillText).id("till"), Text(m.title)
                                                      .font(face(FontFace::roobertSemiBold, 17))
                                                      .tracking(-0.5)
                                                      .foregroundColor(Color::white())
                                                      .lineLimit(2)
                                                      .id("title")});
  View textBlock =
      VStack(HorizontalAlignment::leading, 6, {std::move(titleBlock), subtitleText(m.subtitle, 13)})
          .frame(FrameLimits{.maxWidth = kInfinity}, Alignment::leading());
  // The number of pictures is limited by the width inside both paddings. The spacer takes what is
  // left and pushes the button to the trailing edge.
  View bottomRow =
      HStack(VerticalAlignment::center, 0,
             {TransitPlanetsRow(
                  TransitPlanetsShown(m.planetAssetNames, 10.27, width - 2 * kSmallPadding), 10.27)
                  .id("planets"),
              Spacer(0), TransitPagerButton(m.pagerText)});
  // The spacer takes the spare height, holding the texts at the top and the planets' row at the
  // bottom.
  return VStack(HorizontalAlignment::leading, 0,
                {std::move(textBlock), Spacer(0), std::move(bottomRow)})
      .padding(kSmallPadding)
      .frame(FrameLimits{.maxWidth = kInfinity, .maxHeight = kInfinity});
}

}  // namespace

View TransitsSmallWidgetView(const TransitsWidgetViewModel& m) {
  // The layout fills the widget, so reading its size first moves nothing.
  return GeometryReader([m](Size size) { return smallLayout(m, size.width); });
}

View TransitsMediumWidgetView(const TransitsWidgetViewModel& m) {
  // Taking the full width makes the title block push the pager button to the trailing edge,
  // however short the title is.
  View titleBlock = VStack(HorizontalAlignment::leading, 2,
                           {TransitCaptionText(m.tillText).id("till"),
                            Text(m.title)
                                .font(face(FontFace::roobertSemiBold, 18))
                                .foregroundColor(Color::white())
                                .lineLimit(1)
                                .id("title")})
                        .frame(FrameLimits{.maxWidth = kInfinity}, Alignment::leading())
                        .id("titleBlock");
  View header =
      HStack(VerticalAlignment::top, 6, {std::move(titleBlock), TransitPagerButton(m.pagerText)});
  View column =
      VStack(HorizontalAlignment::leading, 4, {std::move(header), subtitleText(m.subtitle, 15)})
          .padding(16);
  // The column comes second so that its texts and button lie over the arc view, which fills the
  // same space.
  return ZStack(Alignment::topLeading(),
                {TransitArcView(m.planetAssetNames, m.progress, m.remainingText).id("arcView"),
                 std::move(column)})
      .frame(FrameLimits{.maxWidth = kInfinity, .maxHeight = kInfinity});
}

View TransitsWidgetView(const TransitsWidgetViewModel& viewModel) {
  // The family is known just when the environment is read, so the choice sits inside the reader.
  // The link and background are attached outside it and apply whichever layout is chosen.
  return Group({EnvironmentReader([viewModel](const Environment& environment) {
           return environment.widgetFamily == WidgetFamily::systemMedium
                      ? TransitsMediumWidgetView(viewModel)
                      : TransitsSmallWidgetView(viewModel);
         })})
      .widgetURL(viewModel.deeplinkURL.absoluteString())
      .containerBackground(LinearGradient{Gradient::colors({hex("#1B1D21"), hex("#16181D")}),
                                          UnitPoint::top(), UnitPoint::bottom()});
}

// The entry's date is not used: what is shown comes from the view model alone.
View TransitsWidgetEntryView(const TransitsWidgetEntry& entry) {
  return TransitsWidgetView(entry.viewModel);
}

}  // namespace nivora
