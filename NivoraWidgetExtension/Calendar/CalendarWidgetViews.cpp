#include "NivoraWidgetExtension/Calendar/CalendarWidgetViews.h"

#include "NivoraUI/Style/FontFace.h"
#include "NivoraUI/Style/UIColorHex.h"
#include "NivoraWidgetExtension/Localization.h"
#include "platform/foundation/Device.h"

namespace nivora {
namespace {

using namespace platform::ui;

ColorValue night() { return UIColorFromHex("181C27", 1); }
ColorValue white() { return UIColorFromHex("FFFFFF", 1); }
ColorValue gold() { return UIColorFromHex("C5994A", 1); }

// The sizes that differ between the two layouts.
struct Metrics {
  double padding;        // P, all four edges
  double valueFontSize;  // V
  double moonSide;       // S
  double moonRowHeight;  // H
};
constexpr Metrics kSmall{10, 12, 70, 60};
constexpr Metrics kMedium{15, 16, 84, 70};

View whiteDisc(View content) {
  return content.frame(24, 24).background(white()).clipShape(
      RoundedRectangle(12, RoundedCornerStyle::continuous));
}

View dayBadge(const CalendarWidgetViewModel& m) {
  return whiteDisc(Text(m.moonDayText())
                       .frame(24, 24)
                       .font(Font::custom(std::string(FontFace::roobertSemiBold), 14))
                       .foregroundColor(night()));
}

View planetIcon(const CalendarWidgetViewModel& m) {
  return Image(m.weekdayPlanetImageName()).resizable().aspectRatio(ContentMode::fill).frame(24, 24);
}

View zodiacBadge(const CalendarWidgetViewModel& m) {
  return whiteDisc(ZodiacView(m.zodiacImageName()));
}

View valueLine(const std::string& text, const Metrics& metrics) {
  return Text(text)
      .font(Font::custom(std::string(FontFace::roobertSemiBold), metrics.valueFontSize))
      .foregroundColor(white());
}

View labelLine(const std::string& text) {
  return Text(text)
      .font(Font::custom(std::string(FontFace::roobertMedium), 10))
      .foregroundColor(gold());
}

View leftCell(View icon, View firstLine, View secondLine) {
  return HStack(VerticalAlignment::center, 10,
                {std::move(icon), VStack(HorizontalAlignment::leading, 0,
                                         {std::move(firstLine), std::move(secondLine)})});
}

// Row 1's left cell: the day badge beside the phase's first and last words.
View phaseCell(const CalendarWidgetViewModel& m, const Metrics& metrics) {
  return leftCell(dayBadge(m), valueLine(m.phaseTitleFirstWord(), metrics),
                  labelLine(m.phaseTitleLastWord()))
      .id("phase");
}

// Row 3's left cell: the planet icon beside the weekday and the planet's name.
View weekdayCell(const CalendarWidgetViewModel& m, const Metrics& metrics) {
  return leftCell(planetIcon(m), labelLine(m.weekdayName()),
                  valueLine(m.weekdayPlanetName(), metrics))
      .id("weekday");
}

View moonRow(const CalendarWidgetViewModel& m, const Metrics& metrics) {
  return HStack(VerticalAlignment::center, 0,
                {Image(m.moonPhaseImageName())
                     .resizable()
                     .aspectRatio(ContentMode::fill)
                     .frame(metrics.moonSide, metrics.moonSide)
                     .id("moon")
                     .frame(std::nullopt, metrics.moonRowHeight)})
      .background(Image("widget_calendar_ellipse"));
}

// The frame both layouts share, around their three rows.
View commonFrame(View row1, View row2, View row3, const Metrics& metrics) {
  return VStack(HorizontalAlignment::center,
                {VStack(HorizontalAlignment::center, 5,
                        {std::move(row1), std::move(row2), std::move(row3)})
                     .padding(metrics.padding)
                     .background(View(night()).ignoresSafeArea())})
      .frame(FrameLimits{.maxWidth = kInfinity, .maxHeight = kInfinity})
      .ignoresSafeArea()
      .background(View(night()).ignoresSafeArea())
      .widgetURL("widget://calendar");
}

}  // namespace

View ZodiacView(const std::string& zodiacImage) {
  return VStack(HorizontalAlignment::center,
                {Image(zodiacImage).resizable().aspectRatio(ContentMode::fill).frame(16, 16)});
}

View CalendarSmallWidgetView(const CalendarWidgetViewModel& m) {
  const Metrics& metrics = kSmall;
  View row1 = HStack(VerticalAlignment::center, 0,
                     {phaseCell(m, metrics), Spacer(),
                      HStack(VerticalAlignment::center, 10, {zodiacBadge(m).id("zodiacBadge")})})
                  .padding(EdgeSet::of(Edge::bottom), 8);
  View row3 = HStack(VerticalAlignment::center, 0, {weekdayCell(m, metrics), Spacer()})
                  .padding(EdgeSet::of(Edge::top), 8);
  return commonFrame(std::move(row1), moonRow(m, metrics), std::move(row3), metrics);
}

View CalendarMediumWidgetView(const CalendarWidgetViewModel& m) {
  const Metrics& metrics = kMedium;
  View appMark = Image("wi2_app_icon")
                     .resizable()
                     .aspectRatio(ContentMode::fit)
                     .frame(48, 48)
                     .frame(std::nullopt, 24)
                     .offset(10, 0)
                     .id("appMark");
  View row1 = HStack(VerticalAlignment::center, 0,
                     {phaseCell(m, metrics), Spacer(),
                      HStack(VerticalAlignment::center, 10, {std::move(appMark)})})
                  .padding(EdgeSet::of(Edge::top), 20);
  View zodiacPair = VStack(HorizontalAlignment::trailing, 0,
                           {labelLine(localized("moon_in", savedLanguageCode())),
                            valueLine(m.zodiacName(), metrics)})
                        .id("zodiacPair");
  View row3 = HStack(VerticalAlignment::center, 0,
                     {weekdayCell(m, metrics), Spacer(),
                      HStack(VerticalAlignment::center, 10,
                             {std::move(zodiacPair), zodiacBadge(m).id("zodiacBadge")})})
                  .padding(EdgeSet::of(Edge::bottom), 20);
  return commonFrame(std::move(row1), moonRow(m, metrics), std::move(row3), metrics);
}

View CalendarWidgetView(std::shared_ptr<const CalendarWidgetViewModel> viewModel) {
  return EnvironmentReader([viewModel](const Environment& environment) {
    switch (environment.widgetFamily) {
      case WidgetFamily::systemSmall:
        return CalendarSmallWidgetView(*viewModel);
      case WidgetFamily::systemMedium:
        return CalendarMediumWidgetView(*viewModel);
      default:
        return EmptyView().containerBackground(Color::black());
    }
  });
}

View NivoraCalendarWidgetEntryView(const SimpleEntry& entry) {
  std::shared_ptr<const CalendarWidgetViewModel> model =
      entry.viewModel ? entry.viewModel->calendarViewModel() : nullptr;
  if (!model) model = std::make_shared<StubsCalendarViewModelImp>(platform::Device::now());
  return CalendarWidgetView(std::move(model)).containerBackground(Color::black());
}

}  // namespace nivora
