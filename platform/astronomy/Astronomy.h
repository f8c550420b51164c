#pragma once
// Positions of the Sun, the Moon and the planets as seen from the Earth's centre, and the instants
// of the Moon's principal phases, for the demo data the main app's stand-in writes.
//
// Longitudes are geocentric apparent ecliptic longitudes in degrees, 0 <= L < 360, measured from
// the true equinox of date: the tropical zodiac astrologers use (0 = 0° Aries, 30 = 0° Taurus...).
// Instants are universal time; the conversion to the dynamical time of the theories (ELP 2000-82
// for the Moon, VSOP87 for the planets, Meeus's series for Pluto) is made inside. Against published
// almanacs (2024-2025): phases within a minute, stations and sign ingresses of the planets within
// a few minutes, longitudes within about 0.01°. Pluto's series holds for the years 1885-2099 only;
// after that its places drift slowly.
//
// Failure behaviour: an instant that is not finite or lies outside kFirstYear...kLastYear gives
// none (longitudes) or an error (phases); nothing throws. Every function is pure and safe to call
// from any thread at once.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Expected.h"

namespace platform::astronomy {

// The years the functions answer for (the theories hold far longer; these bounds keep every loop
// short and every date printable).
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2199;

enum class LunarPhase { newMoon, firstQuarter, fullMoon, lastQuarter };

// The Moon's elongation from the Sun at the phase: 0, 90, 180 and 270 degrees.
double phaseElongation(LunarPhase phase);
// "new-moon", "first-quarter", "full-moon", "last-quarter".
std::string_view phaseName(LunarPhase phase);

struct PhaseInstant {
  LunarPhase phase;
  Date date;  // to within a second of the theory's instant
  bool operator==(const PhaseInstant&) const = default;
};

// The principal phases with from <= date < to, in time order. An error for a range that is
// reversed, not finite, outside the supported years, or longer than kMaxPhaseRangeDays.
inline constexpr double kMaxPhaseRangeDays = 3700;
Expected<std::vector<PhaseInstant>> principalPhases(Date from, Date to);

// The last new moon at or before `date` (the start of the lunation `date` lies in); none where
// principalPhases has no answer.
std::optional<Date> previousNewMoon(Date date);

// The Moon's elongation from the Sun, 0 <= E < 360 degrees, growing through the lunation: 0 new,
// 90 first quarter, 180 full, 270 last quarter.
std::optional<double> moonElongation(Date date);

// The Moon's apparent ecliptic longitude.
std::optional<double> moonLongitude(Date date);

enum class Body { sun, mercury, venus, mars, jupiter, saturn, uranus, neptune, pluto };

// Every body of Body, Sun first, then outwards.
inline constexpr Body kBodies[] = {Body::sun,    Body::mercury, Body::venus,
                                   Body::mars,   Body::jupiter, Body::saturn,
                                   Body::uranus, Body::neptune, Body::pluto};

// The lower-case English name: "sun", "mercury", ... "pluto".
std::string_view bodyName(Body body);

// The body's apparent geocentric ecliptic longitude.
std::optional<double> longitude(Body body, Date date);

// How fast that longitude changes, in degrees a day: negative while the body is retrograde (never
// for the Sun). None where longitude() has none.
std::optional<double> longitudeRate(Body body, Date date);

// The zodiac sign of a longitude: 1 = Aries (0°...30°) ... 12 = Pisces; a longitude outside
// 0...360 is first brought into it. 0 for a value that is not finite.
int zodiacSign(double longitudeDegrees);

}  // namespace platform::astronomy
