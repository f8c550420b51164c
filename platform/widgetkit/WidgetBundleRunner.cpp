#include "platform/widgetkit/WidgetBundleRunner.h"

#include <CLI/CLI.hpp>
#include <future>
#include <iostream>

#include "platform/foundation/DeviceOptions.h"

namespace platform {
namespace {

std::string dump(const json::Json& value) {
  return value.dump(-1, ' ', false, json::Json::error_handler_t::replace);
}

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

struct RequestOptions {
  std::string kind;
  std::string family = "systemSmall";
};

// Serves one provider request. Completions may come from another thread; the host waits.
int serve(const WidgetBundle& bundle, Request request, const RequestOptions& options,
          std::ostream& out, std::ostream& err) {
  const std::optional<WidgetFamily> family = widgetFamilyNamed(options.family);
  if (!family) {
    err << "--family: unknown widget family: " << options.family << "\n";
    return 2;
  }
  for (const WidgetConfiguration& widget : bundle.body()) {
    const auto* config = std::get_if<StaticConfiguration>(&widget.configuration);
    if (config == nullptr || config->kind() != options.kind) continue;
    const auto& families = config->families();
    if (std::find(families.begin(), families.end(), *family) == families.end()) {
      err << "widget " << options.kind << " does not support the family " << options.family << "\n";
      return 1;
    }
    if (!config->provider()) {
      err << "widget " << options.kind << " has no timeline provider in this build\n";
      return 1;
    }
    const AnyTimelineProvider& provider = *config->provider();
    TimelineProviderContext context{*family, request != Request::timeline};
    json::Json document = {{"kind", options.kind}, {"family", options.family}};
    if (request == Request::placeholder) {
      document["entries"] = json::Json::array({entryJson(provider.placeholder(context))});
    } else if (request == Request::snapshot) {
      std::promise<AnyTimelineEntry> done;
      provider.getSnapshot(context, [&done](AnyTimelineEntry e) { done.set_value(std::move(e)); });
      document["entries"] = json::Json::array({entryJson(done.get_future().get())});
    } else {
      std::promise<Timeline<AnyTimelineEntry>> done;
      provider.getTimeline(context,
                           [&done](Timeline<AnyTimelineEntry> t) { done.set_value(std::move(t)); });
      const Timeline<AnyTimelineEntry> timeline = done.get_future().get();
      json::Json entries = json::Json::array();
      for (const auto& entry : timeline.entries) entries.push_back(entryJson(entry));
      document["entries"] = std::move(entries);
      document["policy"] = policyJson(timeline.policy);
    }
    out << dump(document) << "\n";
    return 0;
  }
  err << "no home-screen widget of kind " << options.kind << "\n";
  return 1;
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
  CLI::App app{"Runs the widget extension's bundle as the phone OS would", "NivoraWidgetExtension"};
  app.fallthrough();
  app.require_subcommand(1);
  DeviceOptions device;
  app.add_option("--now", device.now, "the clock's instant (ISO-8601)");
  app.add_option("--time-zone", device.timeZone, "the device's time zone (IANA id)");
  app.add_option("--locale", device.locale, "the device's locale, such as en_GB");

  CLI::App* catalogue = app.add_subcommand("catalogue", "list the widgets in bundle order");
  RequestOptions request;
  std::vector<std::pair<CLI::App*, Request>> requests;
  for (auto [name, kind] :
       {std::pair{"placeholder", Request::placeholder}, std::pair{"snapshot", Request::snapshot},
        std::pair{"timeline", Request::timeline}}) {
    CLI::App* sub =
        app.add_subcommand(name, std::string("ask a widget's provider for its ") + name);
    sub->add_option("--kind", request.kind, "the widget's kind")->required();
    sub->add_option("--family", request.family, "systemSmall or systemMedium");
    requests.emplace_back(sub, kind);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    out << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    err << app.get_name() << ": " << e.what() << "\n";
    return 2;
  }

  Expected<DeviceSettings> settings = applyDeviceOptions(device, Device::current());
  if (!settings) {
    err << app.get_name() << ": " << settings.error() << "\n";
    return 2;
  }
  Device::configure(std::move(*settings));

  if (catalogue->parsed()) {
    out << dump(catalogueJson(bundle)) << "\n";
    return 0;
  }
  for (const auto& [sub, kind] : requests)
    if (sub->parsed()) return serve(bundle, kind, request, out, err);
  return 2;
}

int runWidgetBundle(const WidgetBundle& bundle, int argc, const char* const* argv) {
  return runWidgetBundle(bundle, argc, argv, std::cout, std::cerr);
}

}  // namespace platform
