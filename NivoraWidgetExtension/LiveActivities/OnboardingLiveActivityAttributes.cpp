/*
 * Turns the two onboarding records into JSON and back, with encode() writing the same member names
 * that decode() reads. Each decoder fills a record through an ObjectReader and leaves the verdict
 * to finish().
 */
#include "NivoraWidgetExtension/LiveActivities/OnboardingLiveActivityAttributes.h"

namespace nivora {

using platform::json::Json;

platform::Expected<OnboardingLiveActivityAttributes::ContentState>
OnboardingLiveActivityAttributes::ContentState::decode(const Json& value) {
  // The name given to the reader describes the record being read. The members are read one after
  // another without checks in between, so finish() must come last: it returns either the record or
  // the error.
  platform::json::ObjectReader r(value, "OnboardingLiveActivityAttributes.ContentState");
  ContentState state;
  state.progress = r.number("progress");
  state.currentStep = r.integer("currentStep");
  state.totalSteps = r.integer("totalSteps");
  return r.finish(state);
}

Json OnboardingLiveActivityAttributes::ContentState::encode() const {
  return {{"progress", progress}, {"currentStep", currentStep}, {"totalSteps", totalSteps}};
}

platform::Expected<OnboardingLiveActivityAttributes> OnboardingLiveActivityAttributes::decode(
    const Json& value) {
  platform::json::ObjectReader r(value, "OnboardingLiveActivityAttributes");
  OnboardingLiveActivityAttributes attributes;
  attributes.sessionId = r.string("sessionId");
  attributes.startDate = r.date("startDate");
  return r.finish(std::move(attributes));
}

Json OnboardingLiveActivityAttributes::encode() const {
  return {{"sessionId", sessionId}, {"startDate", platform::json::encodeDate(startDate)}};
}

}  // namespace nivora
