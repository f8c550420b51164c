#pragma once
// Live Activity configurations as a widget bundle declares them: for one attributes record, the
// lock-screen view and the Dynamic Island's presentations, each built from the activity view
// context the platform hands over at every render (the fixed attributes, the current content
// state and the staleness flag). The host decodes the wire JSON of the records, builds the
// presentations and lays each out at the place the platform gives it (ActivityPresentation.h).
//
//   auto configuration = ActivityConfiguration::of<MyAttributes>(
//       "my-activity",
//       [](const ActivityViewContext<MyAttributes>& context) { return MyLockScreenView(context); },
//       [](const ActivityViewContext<MyAttributes>& context) { return DynamicIsland{...}; });
//
// Attributes needs: a static `typeName` (the record's name the platform knows it by),
// `static Expected<Attributes> decode(const json::Json&)`, `json::Json encode() const`, and a
// nested `ContentState` with the same two operations.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Expected.h"
#include "platform/foundation/Json.h"
#include "platform/ui/View.h"

namespace platform {

template <typename Attributes>
struct ActivityViewContext {
  Attributes attributes;
  typename Attributes::ContentState state;
  // Raised by the platform once the stale date the producer sent with the update has passed.
  bool isStale = false;
};

// One region of the expanded Dynamic Island. Regions with a higher priority get their width
// first.
struct DynamicIslandExpandedRegion {
  enum class Position { leading, trailing, center, bottom };
  Position position = Position::center;
  double priority = 0;
  ui::View content;
};

struct DynamicIsland {
  std::vector<DynamicIslandExpandedRegion> expanded;
  ui::View compactLeading;
  ui::View compactTrailing;
  ui::View minimal;
};

// What one render of an activity shows, with the widget's description of the values it derived.
struct ActivityContent {
  ui::View lockScreen;
  DynamicIsland dynamicIsland;
  json::Json attributes;  // the records as they decoded, encoded again
  json::Json state;
  json::Json description;
};

class ActivityConfiguration {
 public:
  using Present = std::function<Expected<ActivityContent>(const json::Json& attributes,
                                                          const json::Json& state, bool isStale)>;

  // `name` is what the host's command line calls the activity ("moon-event"). `describe`, when
  // given, prints the values the presentations derive from the context.
  template <typename Attributes, typename LockScreen, typename Island>
  static ActivityConfiguration of(
      std::string name, LockScreen lockScreen, Island dynamicIsland,
      std::function<json::Json(const ActivityViewContext<Attributes>&)> describe = {}) {
    Present present = [lockScreen = std::move(lockScreen), dynamicIsland = std::move(dynamicIsland),
                       describe = std::move(describe)](const json::Json& attributesJson,
                                                       const json::Json& stateJson,
                                                       bool isStale) -> Expected<ActivityContent> {
      Expected<Attributes> attributes = Attributes::decode(attributesJson);
      if (!attributes) return Error{"attributes do not decode: " + attributes.error()};
      Expected<typename Attributes::ContentState> state =
          Attributes::ContentState::decode(stateJson);
      if (!state) return Error{"content state does not decode: " + state.error()};
      const ActivityViewContext<Attributes> context{std::move(*attributes), std::move(*state),
                                                    isStale};
      ActivityContent content{lockScreen(context), dynamicIsland(context),
                              context.attributes.encode(), context.state.encode(),
                              describe ? describe(context) : json::Json::object()};
      return content;
    };
    return ActivityConfiguration(std::string(Attributes::typeName), std::move(name),
                                 std::move(present));
  }

  const std::string& attributesType() const { return attributesType_; }
  const std::string& name() const { return name_; }

  // Decodes the wire JSON of the attributes and the content state and builds the presentations;
  // the reason when a record does not decode (the activity cannot be presented then).
  Expected<ActivityContent> present(const json::Json& attributes, const json::Json& state,
                                    bool isStale) const {
    return present_(attributes, state, isStale);
  }

 private:
  ActivityConfiguration(std::string attributesType, std::string name, Present present)
      : attributesType_(std::move(attributesType)),
        name_(std::move(name)),
        present_(std::move(present)) {}

  std::string attributesType_;
  std::string name_;
  Present present_;
};

}  // namespace platform
