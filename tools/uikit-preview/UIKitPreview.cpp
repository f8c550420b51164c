#include "tools/uikit-preview/UIKitPreview.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NivoraUI/ToolkitInterfaceClasses.h"
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/DeviceOptions.h"
#include "platform/foundation/ExitStatus.h"
#include "platform/foundation/Json.h"
#include "platform/uikit/InterfaceFile.h"
#include "platform/uikit/LayoutLog.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRendering.h"
#include "tools/common/FrameJson.h"

namespace nivora::tools {
namespace {

using platform::kCannotServe;
using platform::kMalformed;
using platform::kServed;
using platform::oneLine;

constexpr std::string_view kProgram = "uikit-preview";

// Calls `visit` with the view, then with each view below it, in tree order.
void forEachView(platform::UIView& view, const std::function<void(platform::UIView&)>& visit) {
  visit(view);
  for (const auto& sub : view.subviews()) forEachView(*sub, visit);
}

// Sends the engine's log lines to `err` while the command runs, and back to the default after.
class EngineLog {
 public:
  explicit EngineLog(std::ostream& err) {
    platform::takeLayoutConflicts();  // earlier ones are not this file's
    platform::setLayoutLogSink([&err](const std::string& line) { err << oneLine(line) << "\n"; });
  }
  ~EngineLog() { platform::setLayoutLogSink(nullptr); }
  EngineLog(const EngineLog&) = delete;
  EngineLog& operator=(const EngineLog&) = delete;
};

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  platform::CommandLine line(
      "Lays an interface file out on a device's screen and prints the frames of its views",
      "uikit-preview");
  std::string file;
  std::string device(platform::kDefaultDevice);
  std::optional<std::string> render;
  std::optional<int> scale;
  platform::DeviceOptions deviceOptions;
  line.program()
      .argument("FILE", file, "the interface file (JSON)")
      .option("--device", device, "the device whose screen holds the window (default iphone-15)")
      .option("--render", render, "also draw the window into this PNG file")
      .option("--scale", scale, "pixels a point for --render: 1, 2 or 3 (default: the device's)")
      .deviceOptions(deviceOptions);
  if (const std::optional<int> status = line.parse(argc, argv, out, err)) return *status;

  if (const platform::Status checked = platform::checkScale(scale.value_or(1)); !checked)
    return line.fail(err, kMalformed, checked.error());
  if (const auto known = platform::deviceOption(device, platform::DeviceSet::all); !known)
    return line.fail(err, kMalformed, known.error());
  const std::optional<platform::DeviceScreen> screen = platform::deviceScreen(device);
  if (const platform::Status configured = line.configureDevice(deviceOptions); !configured)
    return line.fail(err, platform::kMalformed, configured.error());

  // The screen is chosen before any view is made: the window takes its size and safe area.
  platform::UIScreen::select(device);
  EngineLog log(err);
  // The toolkit module's classes are known to files too (its code-only ones refuse in order).
  nivora::registerToolkitInterfaceClasses();
  auto window = platform::UIView::make<platform::UIWindow>();
  auto loaded = platform::loadInterfaceFile(file, window->bounds());
  if (!loaded) return line.fail(err, kCannotServe, loaded.error());
  window->addSubview(loaded->root);
  window->layoutIfNeeded();
  if (const std::string& view = platform::lastLayoutOverflow(); !view.empty()) {
    return line.fail(
        err, kCannotServe,
        "view \"" + view +
            "\": its frame overflows (the constraints compound sizes or positions past "
            "what can be represented)");
  }

  // Drawn before anything is printed: a picture that cannot be written fails the command whole.
  std::vector<platform::ui::DrawingWarning> warnings;
  if (render) {
    auto drawn = platform::renderViewPNG(*window, scale ? *scale : screen->scale, *render);
    if (!drawn) return line.fail(err, kCannotServe, "--render: " + drawn.error());
    warnings = std::move(*drawn);
  }

  std::map<const platform::UIView*, std::string> ids;
  for (const auto& [id, view] : loaded->views) ids.emplace(view.get(), id);
  Json frames = Json::object();
  addFrames(
      *loaded->root,
      [&ids](const platform::UIView& view) -> std::optional<std::string> {
        auto id = ids.find(&view);
        return id == ids.end() ? std::nullopt : std::optional(id->second);
      },
      frames);
  Json conflicts = Json::array();
  for (std::string& conflict : platform::takeLayoutConflicts()) {
    conflicts.push_back(std::move(conflict));
  }
  Json output{{"device",
               {{"name", screen->name},
                {"width", points(screen->size.width)},
                {"height", points(screen->size.height)},
                {"scale", points(screen->scale)}}},
              {"frames", std::move(frames)},
              {"conflicts", std::move(conflicts)}};
  if (!warnings.empty()) output["warnings"] = platform::ui::warningsJson(warnings);
  // Views whose frames the constraints leave free, in tree order, as the platform's ambiguity
  // check finds them: listed only when there are some, each also named on standard error.
  std::vector<platform::UIView*> named;
  forEachView(*loaded->root, [&](platform::UIView& view) {
    if (ids.count(&view) != 0) named.push_back(&view);
  });
  const platform::AmbiguityReport report = platform::findAmbiguousViews(named);
  Json ambiguous = Json::array();
  for (const platform::AmbiguousView& found : report.views) {
    const std::string& id = ids.at(found.view);
    std::string parts;
    Json list = Json::array();
    for (std::size_t i = 0; i < found.free.size(); ++i) {
      parts += (i == 0 ? "" : i + 1 == found.free.size() ? " and " : ", ") + found.free[i];
      list.push_back(found.free[i]);
    }
    err << "Ambiguous layout: the constraints do not fix the " << parts << " of view \"" << id
        << "\"\n";
    ambiguous.push_back(Json{{"view", id}, {"free", std::move(list)}});
  }
  if (!ambiguous.empty()) output["ambiguous"] = std::move(ambiguous);
  if (report.unchecked > 0) {
    err << "Ambiguous layout: the last " << report.unchecked << " of " << named.size()
        << " views were not checked: the check stops at a bound of work\n";
    output["ambiguityUnchecked"] = static_cast<double>(report.unchecked);
  }
  out << output.dump() << "\n";
  return kServed;
}

}  // namespace

int runUIKitPreview(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  return platform::runGuarded(kProgram, err, [&] { return run(argc, argv, out, err); });
}

}  // namespace nivora::tools
