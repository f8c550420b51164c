#pragma once
// The texts the main app writes for a user of each of its languages: transit titles and
// subtitles with each language's grammar (cases, articles, particles, agreement), affirmations,
// and the moon-event Live Activity's title. The phase and sign names come from the widgets' own
// string tables (SeedDemo.h: displayNames). With `stress`, the hardest real content of each
// language instead: its longest titles, compounds, line feeds, emoji and symbols, right-to-left
// quotations and numbers in other scripts, so a maker sees what breaks before a user does.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/astronomy/Astronomy.h"
#include "platform/foundation/Date.h"

namespace nivora::tools::demo {

class DemoTexts {
 public:
  virtual ~DemoTexts() = default;
  // "Mercury Retrograde".
  virtual std::string retrogradeTitle(platform::astronomy::Body planet) const = 0;
  // "Mercury in Capricorn": the planet entering sign 1...12 (Aries...Pisces).
  virtual std::string ingressTitle(platform::astronomy::Body planet, int sign) const = 0;
  // "Until 28 Jan", "Since 3 Mar", "In Capricorn until 28 Jan": days are UTC dates.
  virtual std::string until(platform::Date end) const = 0;
  virtual std::string since(platform::Date start) const = 0;
  virtual std::string inSignUntil(int sign, platform::Date end) const = 0;
  // "Full Moon in Cancer": the moon-event activity's title for a full moon in sign 1...12.
  virtual std::string fullMoonTitle(int sign) const = 0;
  // Ten affirmations.
  virtual std::vector<std::string> affirmations() const = 0;
};

// The texts of a saved language code (the widgets' table: "fr" French, "zht" traditional
// Chinese, anything unknown English).
std::unique_ptr<DemoTexts> demoTexts(std::string_view languageCode, bool stress = false);

}  // namespace nivora::tools::demo
