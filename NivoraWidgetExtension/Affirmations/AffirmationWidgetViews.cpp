#include "NivoraWidgetExtension/Affirmations/AffirmationWidgetViews.h"

#include "NivoraUI/Style/FontFace.h"
#include "NivoraUI/Style/UIColorHex.h"
#include "NivoraWidgetExtension/Localization.h"

namespace nivora {
namespace {

using namespace platform::ui;

constexpr const char* kWidgetURL = "widget://affirmation";

View affirmationText(const std::string& text, double fontSize, double minimumScale) {
  return Text(text)
      .lineLimit(5)
      .minimumScaleFactor(minimumScale)
      .font(Font::custom(std::string(FontFace::roobertSemiBold), fontSize))
      .multilineTextAlignment(TextAlignment::center)
      .padding(EdgeSet::vertical())
      .foregroundColor(Color::white())
      .id("text");
}

// The frame both sizes share around their inner stack.
View commonFrame(View inner, View background) {
  return VStack(HorizontalAlignment::center, {std::move(inner)})
      .frame(FrameLimits{.maxWidth = kInfinity, .maxHeight = kInfinity})
      .ignoresSafeArea()
      .font(Font::headline())
      .background(std::move(background))
      .widgetURL(kWidgetURL)
      .containerBackground(Color::black());
}

}  // namespace

View AffirmationSmallWidgetView(const AffirmationWidgetViewModel& m) {
  // Russian runs long: it may shrink further before it is cut.
  const double minimumScale = standardSavedLanguageCode() == "ru" ? 0.8 : 0.9;
  View badge = HStack(VerticalAlignment::center, 0,
                      {Image("wi_app_icon").padding(EdgeSet::of(Edge::top), 5).id("badge")})
                   .frame(20, 20);
  View textRow = HStack(VerticalAlignment::top, 0, {affirmationText(m.text(), 14, minimumScale)});
  View inner = VStack(HorizontalAlignment::center, -5, {std::move(badge), std::move(textRow)})
                   .padding(15)
                   .background(Color::clear());
  View background = View(ColorValue(UIColorFromHex(m.widgetColor(), 1)))
                        .id("background")
                        .containerBackground(Color::black());
  return commonFrame(std::move(inner), std::move(background));
}

View AffirmationMediumWidgetView(const AffirmationWidgetViewModel& m) {
  View textRow = HStack(VerticalAlignment::top, 0, {affirmationText(m.text(), 17, 0.8)})
                     .padding(EdgeSet::horizontal(), 15);
  View inner = VStack(HorizontalAlignment::center, -1,
                      {Image("wi_app_icon").id("badge"), std::move(textRow)})
                   .padding(EdgeSet::of(Edge::bottom), 2)
                   .background(Color::clear());
  const AffirmationImage image = m.image();
  View picture = image ? Image(image) : Image("Widget_Affirmation_Stub");
  const LinearGradient gradient{
      Gradient::colors({UIColorFromHex(m.color(), 1), UIColorFromHex(m.colorTo(), 1)}),
      UnitPoint::top(), UnitPoint::bottom()};
  View background = picture.resizable()
                        .aspectRatio(ContentMode::fill)
                        .id("picture")
                        .background(View(gradient).ignoresSafeArea())
                        .containerBackground(Color::black());
  return commonFrame(std::move(inner), std::move(background));
}

View AffirmationWidgetView(std::shared_ptr<const AffirmationWidgetViewModel> viewModel) {
  return EnvironmentReader([viewModel](const Environment& environment) {
    switch (environment.widgetFamily) {
      case WidgetFamily::systemSmall:
        return AffirmationSmallWidgetView(*viewModel);
      case WidgetFamily::systemMedium:
        return AffirmationMediumWidgetView(*viewModel);
      default:
        return EmptyView().containerBackground(Color::black());
    }
  });
}

View NivoraAffirmationsWidgetEntryView(const SimpleEntry& entry) {
  std::shared_ptr<const AffirmationWidgetViewModel> model =
      entry.viewModel ? entry.viewModel->affirmationViewModel() : nullptr;
  if (!model) model = std::make_shared<StubsAffirmationViewModelImp>();
  return AffirmationWidgetView(std::move(model));
}

}  // namespace nivora
