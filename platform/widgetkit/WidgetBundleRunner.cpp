#include "platform/widgetkit/WidgetBundleRunner.h"

#include <fmt/format.h>

#include <filesystem>
#include <future>
#include <iostream>

#include "platform/foundation/CommandLine.h"
#include "platform/foundation/DeviceCatalogue.h"
#include "platform/foundation/ExitStatus.h"
#include "platform/foundation/FileContents.h"
#include "platform/ui/DeviceWidgetSizes.h"
#include "platform/ui/Drawing.h"
#include "platform/widgetkit/ActivityPresentation.h"

namespace platform {
namespace {

std::string dump(const json::Json& value) { return value.dump(); }

json::Json entryJson(const AnyTimelineEntry& entry) {
  return {{"date", toISO8601(entry.date)}, {"viewModel", entry.description}};
}

json::Json policyJson(const TimelineReloadPolicy& policy) {
  switch (policy.kind) {
    case TimelineReloadPolicy::Kind::after:
      return {{"after", toISO8601(policy.date)}};
    case TimelineReloadPolicy::Kind::atEnd:
      return {{"atEnd", true}};
    case TimelineReloadPolicy::Kind::never:
      return {{"never", true}};
  }
  return json::Json::object();
}

enum class Request { placeholder, snapshot, timeline };

constexpr std::string_view requestName(Request request) {
  switch (request) {
    case Request::placeholder:
      return "placeholder";
    case Request::snapshot:
      return "snapshot";
    case Request::timeline:
      return "timeline";
  }
  return "timeline";
}

struct RequestOptions {
  std::string kind;
  std::string family = "systemSmall";
  std::optional<std::string> renderDirectory;
  int scale = 3;
  std::string device = std::string(kDefaultDevice);
};

json::Json rectJson(const ui::Rect& rect) {
  return {{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

json::Json tapTargetsJson(const std::vector<ui::TapTarget>& tapTargets) {
  json::Json targets = json::Json::array();
  for (const ui::TapTarget& target : tapTargets) {
    json::Json item = rectJson(target.frame);
    if (!target.url.empty()) item["url"] = target.url;
    if (!target.intent.empty()) item["intent"] = target.intent;
    targets.push_back(std::move(item));
  }
  return targets;
}

// Draws one entry at the family's size on the device and says where, or why not.
Expected<json::Json> renderEntry(const AnyTimelineEntry& entry, const RequestOptions& options,
                                 WidgetFamily family, ui::Size size, const std::string& file) {
  if (!entry.content) return Error{"the widget has no view for its entries"};
  ui::Environment environment;
  environment.widgetFamily = family;
  environment.now = entry.date;
  const std::filesystem::path path = std::filesystem::path(*options.renderDirectory) / file;
  const Expected<const ui::DrawingFunctions*> drawing = ui::drawing();
  if (!drawing) return Error{drawing.error()};
  Expected<ui::LayoutResult> drawn =
      (*drawing)->renderPNG(entry.content(), size, options.scale, environment, entry.date, path);
  if (!drawn) return Error{drawn.error()};
  json::Json render = {{"file", path.string()},
                       {"width", size.width},
                       {"height", size.height},
                       {"tapTargets", tapTargetsJson(drawn->tapTargets)}};
  if (!drawn->warnings.empty()) render["warnings"] = ui::warningsJson(drawn->warnings);
  return render;
}

// Checks --scale and --device for a request that draws.
Status checkRenderOptions(int scale, const std::string& device) {
  if (Status checked = checkScale(scale); !checked) return checked;
  if (const Expected<const DeviceProfile*> known = deviceOption(device, DeviceSet::widgets); !known)
    return known.failure();
  return Status::success();
}

Status createRenderDirectory(const std::string& directory) {
  if (const Status made = currentFileSystem().createDirectories(directory); !made)
    return Error{"--render: cannot create " + directory + ": " + made.error()};
  return Status::success();
}

// Writes the reason of a failed request, one line, and gives `status`.
int failRequest(std::ostream& err, int status, const Status& failure) {
  err << failure.error() << "\n";
  return status;
}

// Serves one provider request. Completions may come from another thread; the host waits.
int serve(const WidgetBundle& bundle, Request request, const RequestOptions& options,
          std::ostream& out, std::ostream& err) {
  const std::optional<WidgetFamily> family = widgetFamilyNamed(options.family);
  if (!family) {
    err << "--family: unknown widget family: " << options.family << "\n";
    return kMalformed;
  }
  std::optional<ui::Size> size;
  if (options.renderDirectory) {
    if (const Status checked = checkRenderOptions(options.scale, options.device); !checked)
      return failRequest(err, kMalformed, checked);
  }
  for (const WidgetConfiguration& widget : bundle.body()) {
    const auto* config = std::get_if<StaticConfiguration>(&widget.configuration);
    if (config == nullptr || config->kind() != options.kind) continue;
    const auto& families = config->families();
    if (std::find(families.begin(), families.end(), *family) == families.end()) {
      err << "widget " << options.kind << " does not support the family " << options.family << "\n";
      return kCannotServe;
    }
    if (!config->provider()) {
      err << "widget " << options.kind << " has no timeline provider in this build\n";
      return kCannotServe;
    }
    const AnyTimelineProvider& provider = *config->provider();
    TimelineProviderContext context{*family, request != Request::timeline};
    std::vector<AnyTimelineEntry> entries;
    std::optional<TimelineReloadPolicy> policy;
    if (request == Request::placeholder) {
      entries.push_back(provider.placeholder(context));
    } else if (request == Request::snapshot) {
      std::promise<AnyTimelineEntry> done;
      provider.getSnapshot(context, [&done](AnyTimelineEntry e) { done.set_value(std::move(e)); });
      entries.push_back(done.get_future().get());
    } else {
      std::promise<Timeline<AnyTimelineEntry>> done;
      provider.getTimeline(context,
                           [&done](Timeline<AnyTimelineEntry> t) { done.set_value(std::move(t)); });
      Timeline<AnyTimelineEntry> timeline = done.get_future().get();
      if (timeline.failure)
        return reportFailure(err, "NivoraWidgetExtension", kCannotServe, *timeline.failure);
      entries = std::move(timeline.entries);
      policy = timeline.policy;
    }

    if (options.renderDirectory) {
      size = ui::widgetSize(options.device, *family);
      if (const Status made = createRenderDirectory(*options.renderDirectory); !made)
        return failRequest(err, kCannotServe, made);
    }
    json::Json printed = json::Json::array();
    for (size_t i = 0; i < entries.size(); ++i) {
      json::Json item = entryJson(entries[i]);
      if (size) {
        const std::string file = fmt::format("{}-{}-{}-{:02}.png", options.kind, options.family,
                                             requestName(request), i + 1);
        Expected<json::Json> render = renderEntry(entries[i], options, *family, *size, file);
        if (!render) {
          err << "--render: entry " << i + 1 << ": " << render.error() << "\n";
          return kCannotServe;
        }
        item["render"] = std::move(*render);
      }
      printed.push_back(std::move(item));
    }
    json::Json document = {{"kind", options.kind}, {"family", options.family}};
    document["entries"] = std::move(printed);
    if (policy) document["policy"] = policyJson(*policy);
    out << dump(document) << "\n";
    return kServed;
  }
  err << "no home-screen widget of kind " << options.kind << "\n";
  return kCannotServe;
}

// Performs one app intent by name: "{}" on success.
int performIntent(const WidgetBundle& bundle, const std::string& name, std::ostream& out,
                  std::ostream& err) {
  for (const AppIntentRegistration& intent : bundle.intents()) {
    if (intent.name != name) continue;
    const Status status = intent.perform ? intent.perform() : Status(Error{"nothing to perform"});
    if (!status) {
      err << "intent " << name << " failed: " << status.error() << "\n";
      return kCannotServe;
    }
    out << "{}\n";
    return kServed;
  }
  err << "no app intent named " << name << "\n";
  return kCannotServe;
}

struct ActivityOptions {
  std::string name;
  std::string attributes;
  std::string state;
  bool stale = false;
  std::optional<std::string> renderDirectory;
  int scale = 3;
  std::string device = std::string(kDefaultDevice);
};

// A record given on the command line: JSON text, or "@FILE" for a file's contents.
constexpr size_t kMaxRecordBytes = 16 * 1024 * 1024;
Expected<json::Json> readRecord(std::string_view option, const std::string& argument) {
  std::string text = argument;
  if (!argument.empty() && argument.front() == '@') {
    const std::filesystem::path file = argument.substr(1);
    Expected<std::string> contents = readFile(file, kMaxRecordBytes);
    if (!contents) return Error{fmt::format("{}: cannot read {}", option, file.string())};
    text = std::move(*contents);
  }
  // A number beyond a double fails only the member that holds it: content states skip such a
  // member, and these records are decoded, never written back.
  Expected<json::Json> value = json::parse(text, {.keepOverflowingNumbers = true});
  if (!value) return Error{fmt::format("{}: not JSON: {}", option, value.error())};
  return value;
}

// Decodes the activity's records, builds its presentations, prints what they derive and where
// each is placed, and with --render draws each into a PNG of its own.
int presentActivity(const WidgetBundle& bundle, const ActivityOptions& options, std::ostream& out,
                    std::ostream& err) {
  if (const Status checked = checkRenderOptions(options.scale, options.device); !checked)
    return failRequest(err, kMalformed, checked);
  const ActivityConfiguration* configuration = nullptr;
  std::string typeName;
  std::vector<std::string> names;
  const std::vector<WidgetConfiguration> widgets = bundle.body();
  for (const WidgetConfiguration& widget : widgets) {
    const auto* activity = std::get_if<ActivityConfiguration>(&widget.configuration);
    if (activity == nullptr) continue;
    names.push_back(activity->name());
    if (activity->name() == options.name) {
      configuration = activity;
      typeName = widget.typeName;
    }
  }
  if (configuration == nullptr) {
    err << "activity: unknown Live Activity " << options.name << " (known:";
    for (const std::string& name : names) err << " " << name;
    err << ")\n";
    return kMalformed;
  }

  Expected<json::Json> attributes = readRecord("--attributes", options.attributes);
  if (!attributes) {
    err << attributes.error() << "\n";
    return kCannotServe;
  }
  Expected<json::Json> state = readRecord("--state", options.state);
  if (!state) {
    err << state.error() << "\n";
    return kCannotServe;
  }
  Expected<ActivityContent> content = configuration->present(*attributes, *state, options.stale);
  if (!content) {
    err << options.name << ": " << content.error() << "\n";
    return kCannotServe;
  }
  if (options.renderDirectory) {
    if (const Status made = createRenderDirectory(*options.renderDirectory); !made)
      return failRequest(err, kCannotServe, made);
  }

  const Date now = Device::now();
  ui::Environment environment;
  environment.now = now;
  // Sizing the presentations needs the real fonts even when nothing is drawn.
  const Expected<const ui::DrawingFunctions*> drawing = ui::drawing();
  if (!drawing) {
    err << options.name << ": " << drawing.error() << "\n";
    return kCannotServe;
  }
  const std::shared_ptr<const ui::TextMeasurer> measurer = (*drawing)->textMeasurer();
  const std::shared_ptr<const ui::AssetSizes> assets = (*drawing)->assetSizes();
  const double screenWidth = deviceNamed(options.device)->screen.width;
  json::Json presentations = json::Json::object();
  for (ActivityPresentation presentation : kActivityPresentations) {
    const ui::View view = activityPresentationView(*content, presentation);
    const ui::Size size =
        activityPresentationSize(view, presentation, screenWidth, environment, *measurer, *assets);
    json::Json item = {{"width", size.width}, {"height", size.height}};
    if (options.renderDirectory) {
      const std::filesystem::path path =
          std::filesystem::path(*options.renderDirectory) /
          fmt::format("{}-{}.png", options.name, activityPresentationFileName(presentation));
      Expected<ui::LayoutResult> drawn =
          (*drawing)->renderPNG(view, size, options.scale, environment, now, path);
      if (!drawn) {
        err << "--render: " << activityPresentationName(presentation) << ": " << drawn.error()
            << "\n";
        return kCannotServe;
      }
      item["file"] = path.string();
      item["tapTargets"] = tapTargetsJson(drawn->tapTargets);
      if (!drawn->warnings.empty()) item["warnings"] = ui::warningsJson(drawn->warnings);
    } else {
      item["tapTargets"] =
          tapTargetsJson(ui::layout(view, size, environment, *measurer, *assets).tapTargets);
    }
    presentations[std::string(activityPresentationName(presentation))] = std::move(item);
  }

  json::Json document = {{"activity", options.name},
                         {"type", typeName},
                         {"attributesType", configuration->attributesType()},
                         {"isStale", options.stale},
                         {"attributes", content->attributes},
                         {"state", content->state},
                         {"values", content->description},
                         {"presentations", std::move(presentations)}};
  out << dump(document) << "\n";
  return kServed;
}

}  // namespace

json::Json catalogueJson(const WidgetBundle& bundle) {
  json::Json widgets = json::Json::array();
  for (const WidgetConfiguration& widget : bundle.body()) {
    json::Json item = {{"type", widget.typeName}};
    if (const auto* config = std::get_if<StaticConfiguration>(&widget.configuration)) {
      item["kind"] = config->kind();
      item["displayName"] = config->displayName();
      item["description"] = config->descriptionText();
      json::Json families = json::Json::array();
      for (WidgetFamily family : config->families())
        families.push_back(std::string(widgetFamilyName(family)));
      item["families"] = std::move(families);
      item["contentMarginsDisabled"] = config->areContentMarginsDisabled();
    } else {
      item["kind"] = nullptr;
      item["displayName"] = nullptr;
      item["description"] = nullptr;
      item["families"] = json::Json::array();
      item["contentMarginsDisabled"] = false;
    }
    widgets.push_back(std::move(item));
  }
  return {{"widgets", std::move(widgets)}};
}

int runWidgetBundle(const WidgetBundle& bundle, int argc, const char* const* argv,
                    std::ostream& out, std::ostream& err) {
  CommandLine line("Runs the widget extension's bundle as the phone OS would",
                   "NivoraWidgetExtension");
  DeviceOptions device;
  line.program().deviceOptions(device);

  CommandLine::Command& catalogue =
      line.subcommand("catalogue", "list the widgets in bundle order");
  RequestOptions request;
  std::vector<std::pair<CommandLine::Command*, Request>> requests;
  for (auto [name, kind] :
       {std::pair{"placeholder", Request::placeholder}, std::pair{"snapshot", Request::snapshot},
        std::pair{"timeline", Request::timeline}}) {
    CommandLine::Command& sub =
        line.subcommand(name, std::string("ask a widget's provider for its ") + name)
            .requiredOption("--kind", request.kind, "the widget's kind")
            .option("--family", request.family, "systemSmall or systemMedium")
            .option("--render", request.renderDirectory,
                    "draw each entry into this folder as a PNG at the family's size")
            .option("--scale", request.scale, "pixels a point for --render: 1, 2 or 3 (default 3)")
            .option("--device", request.device,
                    "the phone whose widget sizes --render uses (default iphone-15)");
    requests.emplace_back(&sub, kind);
  }

  std::string intentName;
  CommandLine::Command& intent =
      line.subcommand("intent", "perform an app intent of the bundle by name")
          .argument("name", intentName, "the intent's name, such as NextTransitIntent");

  ActivityOptions activityOptions;
  CommandLine::Command& activity =
      line.subcommand("activity", "draw a Live Activity from its attributes and content state")
          .argument("name", activityOptions.name, "moon-event or onboarding")
          .requiredOption("--attributes", activityOptions.attributes,
                          "the attributes: JSON or @FILE")
          .requiredOption("--state", activityOptions.state, "the content state: JSON or @FILE")
          .flag("--stale", activityOptions.stale, "the platform reports the content stale")
          .option("--render", activityOptions.renderDirectory,
                  "draw each presentation into this folder as a PNG")
          .option("--scale", activityOptions.scale,
                  "pixels a point for --render: 1, 2 or 3 (default 3)")
          .option("--device", activityOptions.device,
                  "the phone whose screen sizes the presentations (default iphone-15)");

  if (const std::optional<int> status = line.parse(argc, argv, out, err)) return *status;
  if (const Status configured = line.configureDevice(device); !configured)
    return line.fail(err, kMalformed, configured.error());

  if (catalogue.chosen()) {
    out << dump(catalogueJson(bundle)) << "\n";
    return kServed;
  }
  if (intent.chosen()) return performIntent(bundle, intentName, out, err);
  if (activity.chosen()) return presentActivity(bundle, activityOptions, out, err);
  for (const auto& [sub, kind] : requests)
    if (sub->chosen()) return serve(bundle, kind, request, out, err);
  return kMalformed;
}

int runWidgetBundle(const WidgetBundle& bundle, int argc, const char* const* argv) {
  return runGuarded("NivoraWidgetExtension", std::cerr,
                    [&] { return runWidgetBundle(bundle, argc, argv, std::cout, std::cerr); });
}

}  // namespace platform
