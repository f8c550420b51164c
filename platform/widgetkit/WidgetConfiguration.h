#pragma once
// Widget configurations as a widget bundle declares them, and the type-erased timeline provider
// through which the host runs each home-screen widget.

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/ui/View.h"
#include "platform/widgetkit/ActivityConfiguration.h"
#include "platform/widgetkit/AppIntent.h"
#include "platform/widgetkit/Timeline.h"

namespace platform {

// One entry as the host handles it: its date, a printable description of what it shows, and its
// content: the widget's view of the entry (the family comes from the environment).
struct AnyTimelineEntry {
  Date date;
  json::Json description;
  std::function<ui::View()> content;
};

// A timeline provider seen by the host. Each completion must be called exactly once; it may be
// called on another thread (providers that download answer from a task), and the host waits.
class AnyTimelineProvider {
 public:
  virtual ~AnyTimelineProvider() = default;
  virtual AnyTimelineEntry placeholder(const TimelineProviderContext& context) const = 0;
  virtual void getSnapshot(const TimelineProviderContext& context,
                           std::function<void(AnyTimelineEntry)> completion) const = 0;
  virtual void getTimeline(const TimelineProviderContext& context,
                           std::function<void(Timeline<AnyTimelineEntry>)> completion) const = 0;
};

// A timeline configuration for one kind of home-screen widget. The modifiers mirror the
// platform's and are applied in the order they are called.
class StaticConfiguration {
 public:
  StaticConfiguration(std::string kind, std::shared_ptr<const AnyTimelineProvider> provider)
      : kind_(std::move(kind)), provider_(std::move(provider)) {}

  StaticConfiguration& configurationDisplayName(std::string name) {
    displayName_ = std::move(name);
    return *this;
  }
  StaticConfiguration& description(std::string text) {
    description_ = std::move(text);
    return *this;
  }
  StaticConfiguration& supportedFamilies(std::vector<WidgetFamily> families) {
    families_ = std::move(families);
    return *this;
  }
  StaticConfiguration& contentMarginsDisabled() {
    contentMarginsDisabled_ = true;
    return *this;
  }

  const std::string& kind() const { return kind_; }
  // Null while the widget has no provider in this build.
  const std::shared_ptr<const AnyTimelineProvider>& provider() const { return provider_; }
  const std::string& displayName() const { return displayName_; }
  const std::string& descriptionText() const { return description_; }
  const std::vector<WidgetFamily>& families() const { return families_; }
  bool areContentMarginsDisabled() const { return contentMarginsDisabled_; }

 private:
  std::string kind_;
  std::shared_ptr<const AnyTimelineProvider> provider_;
  std::string displayName_;
  std::string description_;
  std::vector<WidgetFamily> families_;
  bool contentMarginsDisabled_ = false;
};

struct WidgetConfiguration {
  std::string typeName;  // the widget's type, e.g. "NivoraCalendarWidget"
  // A home-screen widget, or a Live Activity (no kind, name or families).
  std::variant<StaticConfiguration, ActivityConfiguration> configuration;
};

// What the program hands to the widget-bundle runner. The host asks for the body at every
// request, so names and descriptions are looked up anew each time.
class WidgetBundle {
 public:
  virtual ~WidgetBundle() = default;
  virtual std::vector<WidgetConfiguration> body() const = 0;
  // The app intents its views' buttons run; none by default.
  virtual std::vector<AppIntentRegistration> intents() const { return {}; }
};

}  // namespace platform
