#pragma once
// The onboarding Live Activity's wire records. The main app reports its onboarding progress in
// them; no presentation reads them, but they must decode for the activity to be presented.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/foundation/Json.h"

namespace nivora {

struct OnboardingLiveActivityAttributes {
  static constexpr std::string_view typeName = "OnboardingLiveActivityAttributes";

  struct ContentState {
    double progress = 0;
    int64_t currentStep = 0;
    int64_t totalSteps = 0;

    bool operator==(const ContentState&) const = default;

    // Strict: the three members are required ("progress" takes an integer too); others ignored.
    static platform::Expected<ContentState> decode(const platform::json::Json& value);
    platform::json::Json encode() const;
  };

  std::string sessionId;
  platform::Date startDate;

  bool operator==(const OnboardingLiveActivityAttributes&) const = default;

  // Strict: "sessionId" text and "startDate" seconds since 2001-01-01; others ignored.
  static platform::Expected<OnboardingLiveActivityAttributes> decode(
      const platform::json::Json& value);
  platform::json::Json encode() const;
};

}  // namespace nivora

template <>
struct std::hash<nivora::OnboardingLiveActivityAttributes::ContentState> {
  size_t operator()(const nivora::OnboardingLiveActivityAttributes::ContentState& state) const {
    size_t h = std::hash<double>{}(state.progress);
    h = h * 31 + std::hash<int64_t>{}(state.currentStep);
    return h * 31 + std::hash<int64_t>{}(state.totalSteps);
  }
};
