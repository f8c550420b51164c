#pragma once
// Wraps a typed timeline provider so the host can run it: each entry is handed on with its date
// and the description the widget gives of it.
//
// Provider needs: `Entry placeholder(const TimelineProviderContext&) const`,
// `void getSnapshot(const TimelineProviderContext&, std::function<void(Entry)>) const` and
// `void getTimeline(const TimelineProviderContext&, std::function<void(Timeline<Entry>)>) const`,
// where Entry has a `date` member. Describe is callable as json::Json(const Entry&), Content as
// ui::View(const Entry&): the widget's entry view.

#include <memory>
#include <utility>

#include "platform/widgetkit/WidgetConfiguration.h"

namespace platform {

template <typename Provider, typename Entry, typename Describe, typename Content>
class TimelineProviderAdapter final : public AnyTimelineProvider {
 public:
  TimelineProviderAdapter(Provider provider, Describe describe, Content content)
      : provider_(std::move(provider)),
        describe_(std::move(describe)),
        content_(std::move(content)) {}

  AnyTimelineEntry placeholder(const TimelineProviderContext& context) const override {
    return erase(provider_.placeholder(context));
  }

  void getSnapshot(const TimelineProviderContext& context,
                   std::function<void(AnyTimelineEntry)> completion) const override {
    provider_.getSnapshot(context, [this, completion = std::move(completion)](Entry entry) {
      completion(erase(entry));
    });
  }

  void getTimeline(const TimelineProviderContext& context,
                   std::function<void(Timeline<AnyTimelineEntry>)> completion) const override {
    provider_.getTimeline(context, [this, completion = std::move(completion)](Timeline<Entry> t) {
      Timeline<AnyTimelineEntry> erased;
      erased.policy = t.policy;
      erased.failure = t.failure;
      erased.entries.reserve(t.entries.size());
      for (const Entry& entry : t.entries) erased.entries.push_back(erase(entry));
      completion(std::move(erased));
    });
  }

 private:
  AnyTimelineEntry erase(const Entry& entry) const {
    return {entry.date, describe_(entry), [content = content_, entry] { return content(entry); }};
  }

  Provider provider_;
  Describe describe_;
  Content content_;
};

template <typename Entry, typename Provider, typename Describe, typename Content>
std::shared_ptr<const AnyTimelineProvider> makeAnyTimelineProvider(Provider provider,
                                                                   Describe describe,
                                                                   Content content) {
  return std::make_shared<TimelineProviderAdapter<Provider, Entry, Describe, Content>>(
      std::move(provider), std::move(describe), std::move(content));
}

}  // namespace platform
