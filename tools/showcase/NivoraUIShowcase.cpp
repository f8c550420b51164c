#include "tools/showcase/NivoraUIShowcase.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "NivoraUI/DeviceModel.h"
#include "NivoraUI/FontsService.h"
#include "NivoraUI/GradientViews.h"
#include "NivoraUI/LayoutHelpers.h"
#include "NivoraUI/NivoraStackViews.h"
#include "NivoraUI/OnboardingTypography.h"
#include "NivoraUI/ScreenClasses.h"
#include "NivoraUI/Style/UIColorGradient.h"
#include "NivoraUI/Style/UIColorHex.h"
#include "NivoraUI/TouchViews.h"
#include "NivoraUI/VisualEffectView.h"
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DeviceOptions.h"
#include "platform/foundation/ExitStatus.h"
#include "platform/uikit/CGContext.h"
#include "platform/uikit/LayoutLog.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRendering.h"
#include "tools/common/FrameJson.h"

namespace nivora::tools {
namespace {

using platform::CGRect;
using platform::UIColor;
using platform::UIView;
using Stack = platform::UIStackView;

using platform::kCannotServe;
using platform::kMalformed;
using platform::kServed;

constexpr std::string_view kProgram = "NivoraUIShowcase";

std::shared_ptr<platform::UILabel> caption(const std::string& text) {
  auto label = UIView::make<platform::UILabel>();
  label->setText(text);
  label->setFont(FontsService::instance().roobertMediumFont(13));
  label->setTextColor(UIColorFromHex("9A9CB8", 1));
  label->setNumberOfLines(0);
  return label;
}

// A night sky with a moon and stripes: detail for the blur to soften.
std::shared_ptr<platform::UIImage> skyPicture() {
  return platform::UIImage::render(
      {320, 160}, platform::UIScreen::main().scale(), [](platform::CGContext& c) {
        auto sky =
            platform::CGGradient::make({UIColorFromHex("1B1F3B", 1), UIColorFromHex("42416D", 1)});
        c.drawLinearGradient(*sky, {0, 0}, {0, 160});
        for (int i = 0; i < 8; ++i) {
          c.fill(CGRect{20.0 + i * 38, 0, 6, 160}, UIColorFromHex("F7B64D", 0.55));
        }
        auto moon =
            platform::CGGradient::make({UIColorFromHex("FFF6DD", 1), UIColorFromHex("E8D9A8", 1)});
        platform::ui::Path disc;
        disc.addEllipse({180, 30, 100, 100});
        c.saveGState();
        c.clip(disc);
        c.drawRadialGradient(*moon, {230, 80}, 0, {230, 80}, 50);
        c.restoreGState();
      });
}

std::shared_ptr<platform::UIImage> iconPicture() {
  return platform::UIImage::render(
      {24, 24}, platform::UIScreen::main().scale(), [](platform::CGContext& c) {
        platform::ui::Path star;
        for (int i = 0; i < 10; ++i) {
          const double r = i % 2 ? 5 : 12, a = -M_PI / 2 + i * M_PI / 5;
          const platform::CGPoint p{12 + r * std::cos(a), 12 + r * std::sin(a)};
          i ? star.addLine(p) : star.move(p);
        }
        star.closeSubpath();
        c.fill(star, UIColorGradient::raidialOrangePrimary());
      });
}

struct Showcase {
  std::shared_ptr<platform::UIWindow> window;
  std::map<const UIView*, std::string> names;

  template <typename T>
  std::shared_ptr<T> named(std::shared_ptr<T> view, const std::string& name) {
    view->accessibilityIdentifier = name;
    names[view.get()] = name;
    return view;
  }
};

Showcase build(ResponsiveButton*& pressed) {
  Showcase s;
  s.window = UIView::make<platform::UIWindow>();
  auto root = s.named(UIView::make<UIView>(s.window->bounds()), "root");
  root->setBackgroundColor(UIColorFromHex("101018", 1));
  s.window->addSubview(root);

  auto column = s.named(
      UIView::make<VerticalStackView>(Stack::Distribution::fill, 18, Stack::Alignment::fill),
      "column");
  autolayout(*column);
  root->addSubview(column);
  const bool pad =
      platform::UIDevice::current().userInterfaceIdiom() == platform::UIUserInterfaceIdiom::pad;
  const double side = pad ? 120 : 20;
  bindEdges(*column, *root->safeAreaLayoutGuide(), {16, side, 0, side},
            ConstriantsToIgnore::bottom);

  auto title = s.named(UIView::make<platform::UILabel>(), "title");
  title->setAttributedText(
      OnboardingTypography::attributedTitle("Welcome to the rhythm of the moon"));
  title->setTextColor(UIColor{1, 1, 1, 1});
  title->setNumberOfLines(0);

  // The four gradient views in a row.
  auto gradients = s.named(UIView::make<HorizontalStackView>(Stack::Distribution::fillEqually, 12,
                                                             Stack::Alignment::fill),
                           "gradients");
  auto linear = s.named(UIView::make<AutoLayoutGradientView>(CGRect{}), "autoLayoutGradient");
  setNivoraCornerRadius(*linear, 14);
  linear->update(
      AutoLayoutGradientViewModel({UIColorFromHex("42416D", 1), UIColorFromHex("D3774D", 1)},
                                  {0, 1}, platform::CGPoint{0, 0}, platform::CGPoint{1, 1}));
  auto orange = s.named(UIView::make<RadialOrangeGradientView>(CGRect{}), "radialOrangeGradient");
  orange->layer()->setCornerRadius(14);
  auto badge = s.named(UIView::make<RadialGradientBadgeView>(), "radialGradientBadge");
  setNivoraCornerRadius(*badge, 14);
  auto capsule = s.named(UIView::make<RadialGradientView>(), "radialGradient");
  addArranged(*gradients, {linear, orange, badge, capsule});
  bindSize(*gradients, SizeConstraint::height(64));

  // A picture under a blur view that covers its right half, with the blur's settings.
  auto picture = s.named(UIView::make<platform::UIImageView>(skyPicture()), "picture");
  picture->setContentMode(platform::UIViewContentMode::scaleAspectFill);
  setNivoraCornerRadius(*picture, 16);
  picture->heightAnchor().equalTo(picture->widthAnchor(), 0.5)->setActive(true);
  auto blur = s.named(UIView::make<VisualEffectView>(CGRect{}), "blur");
  blur->setBlurRadius(10);
  blur->setSaturationDeltaFactor(1.4);
  blur->setColorTint(UIColor{1, 1, 1, 1});
  blur->setColorTintAlpha(0.18);
  autolayout(*blur);
  picture->addSubview(blur);
  bindEdges(*blur, *picture, {0, 0, 0, 0}, ConstriantsToIgnore::leading);
  bindSameSize(*blur, SameSideConstraint::width, *picture, 0.5);
  auto settings = caption("blur 10 · saturation 1.4 · tint white 18 % · scale 1");

  // A responsive button at rest and one caught halfway into its press.
  auto buttons = s.named(UIView::make<HorizontalStackView>(Stack::Distribution::fillEqually, 12,
                                                           Stack::Alignment::fill),
                         "buttons");
  for (const char* name : {"buttonAtRest", "buttonPressed"}) {
    auto button = s.named(UIView::make<ResponsiveButton>(), name);
    button->setTitle(std::string(name) == "buttonAtRest" ? "At rest" : "Pressed");
    button->setTitleColor(UIColorFromHex("101018", 1));
    button->titleLabel()->setFont(FontsService::instance().roobertSemiBoldFont(17));
    button->setBackgroundColor(UIColorGradient::raidialOrangePrimary());
    setNivoraCornerRadius(*button, 24);
    buttons->addArrangedSubview(button);
    pressed = button.get();
  }
  bindSize(*buttons, SizeConstraint::height(48));

  // A small image that takes touches 40 points around it, the area outlined.
  auto touchRow = s.named(UIView::make<UIView>(), "touchRow");
  autolayout(*touchRow);
  bindSize(*touchRow, SizeConstraint::height(104));
  auto area = s.named(UIView::make<UIView>(), "touchArea");
  autolayout(*area);
  setNivoraBorderWidth(*area, 1);
  setNivoraBorderColor(*area, UIColorGradient::raidialOrangePrimary());
  setNivoraCornerRadius(*area, 10);
  auto icon = s.named(UIView::make<WellTappableImageView>(iconPicture()), "wellTappableImage");
  autolayout(*icon);
  addSubviews(*touchRow, area, icon);
  bindToSuperView(*icon, PositionContraint<_HorizontalAxis>::centerX);
  bindToSuperView(*icon, PositionContraint<_VerticalAxis>::centerY);
  bindEdges(*area, *icon, {-40, -40, -40, -40});
  auto touchCaption = caption("the outline is where a touch still reaches the star");
  touchCaption->setTextAlignment(platform::NSTextAlignment::center);

  addArranged(*column, {title, gradients, picture, settings, buttons, touchRow, touchCaption});
  return s;
}

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  platform::CommandLine line("Draws one screen with every view of the toolkit module",
                             "NivoraUIShowcase");
  std::string device(platform::kDefaultDevice);
  std::optional<std::string> render;
  platform::DeviceOptions deviceOptions;
  line.program()
      .option("--device", device, "the device whose screen holds the window (default iphone-15)")
      .option("--render", render, "also draw the screen into this PNG file")
      .deviceOptions(deviceOptions);
  if (const std::optional<int> status = line.parse(argc, argv, out, err)) return *status;
  if (const auto known = platform::deviceOption(device, platform::DeviceSet::all); !known)
    return line.fail(err, kMalformed, known.error());
  if (const platform::Status configured = line.configureDevice(deviceOptions); !configured)
    return line.fail(err, platform::kMalformed, configured.error());
  // The screen comes first: the screen classes read it once, and the window takes its size.
  platform::UIScreen::select(device);
  platform::setLayoutLogSink([&err](const std::string& line) { err << line << "\n"; });

  // The device runs on a clock of the showcase's own, so the pressed button can be caught halfway.
  auto clock = std::make_shared<platform::SimulatedClock>(platform::Device::now());
  const platform::Device::Override onTheShowcaseClock(clock);
  ResponsiveButton* pressed = nullptr;
  Showcase s = build(pressed);
  s.window->layoutIfNeeded();
  platform::makeDisplayList(*s.window);  // on screen once: later changes animate
  pressed->setHighlighted(true);
  clock->advance(std::chrono::milliseconds(50));

  std::vector<platform::ui::DrawingWarning> warnings;
  if (render) {
    auto drawn = platform::renderViewPNG(*s.window, platform::UIScreen::main().scale(), *render);
    if (!drawn) return line.fail(err, kCannotServe, "--render: " + drawn.error());
    warnings = std::move(*drawn);
  }
  Json frames = Json::object();
  addFrames(
      *s.window,
      [&s](const UIView& view) -> std::optional<std::string> {
        auto name = s.names.find(&view);
        return name == s.names.end() ? std::nullopt : std::optional(name->second);
      },
      frames);
  const auto flags = Json{{"IS_IPHONE_BROW", DeviceType::IS_IPHONE_BROW()},
                          {"IS_IPHONE_BIG", DeviceType::IS_IPHONE_BIG()},
                          {"IS_IPHONE_6_OR_LESS", DeviceType::IS_IPHONE_6_OR_LESS()}};
  Json output{{"model", std::string(rawValue(deviceModel()))},
              {"screen",
               {{"width", points(ScreenSize::SCREEN_WIDTH())},
                {"height", points(ScreenSize::SCREEN_HEIGHT())},
                {"maxLength", points(ScreenSize::SCREEN_MAX_LENGTH())},
                {"scale", points(ScreenSize::screenScale())}}},
              {"idiom", platform::UIDevice::current().userInterfaceIdiom() ==
                                platform::UIUserInterfaceIdiom::pad
                            ? "pad"
                            : "phone"},
              {"flags", flags},
              {"titleFontSize", points(OnboardingTypography::titleFontSize())},
              {"frames", std::move(frames)}};
  if (!warnings.empty()) output["warnings"] = platform::ui::warningsJson(warnings);
  out << output.dump() << "\n";
  platform::setLayoutLogSink(nullptr);
  return kServed;
}

}  // namespace

int runShowcase(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  return platform::runGuarded(kProgram, err, [&] { return run(argc, argv, out, err); });
}

}  // namespace nivora::tools
