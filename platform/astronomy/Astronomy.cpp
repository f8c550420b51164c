#include "platform/astronomy/Astronomy.h"

#include <libnova/libnova.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace platform::astronomy {
namespace {

constexpr double kDay = 86400;
// The Julian day of the reference instant 2001-01-01 00:00:00 UTC.
constexpr double kReferenceJulianDay = 2451910.5;
constexpr double kJ2000 = 2451545.0;
// The mean obliquity of the ecliptic at J2000 (IAU 2006), degrees.
constexpr double kObliquityJ2000 = 23.439279444;
// ELP 2000-82 terms below this size (radians; 0.02") are left out: the full series costs thirty
// times as much and changes the longitude by less than half an arcsecond.
constexpr double kLunarSeriesTruncation = 1e-7;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }
double degrees(double radians) { return radians * 180 / std::numbers::pi; }

double normalized(double degrees) {
  double value = std::fmod(degrees, 360.0);
  if (value < 0) value += 360;
  return value >= 360 ? 0 : value;
}

// -180 < result <= 180.
double signedAngle(double degrees) {
  const double value = normalized(degrees);
  return value > 180 ? value - 360 : value;
}

// The decimal year of an instant (good enough for the time-scale polynomials).
double decimalYear(Date date) { return 2001 + date.secondsSinceReferenceDate / (365.2425 * kDay); }

bool supported(Date date) {
  if (!std::isfinite(date.secondsSinceReferenceDate)) return false;
  const double year = decimalYear(date);
  return year >= kFirstYear && year < kLastYear + 1;
}

// TT - UT in seconds: the polynomials of Espenak and Meeus (NASA's Five Millennium Canon), which
// follow the observed values to within a second up to now and extrapolate sensibly after.
double deltaT(double year) {
  if (year < 1920) {
    const double t = year - 1900;
    return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t -
           0.000197 * t * t * t * t;
  }
  if (year < 1941) {
    const double t = year - 1920;
    return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
  }
  if (year < 1961) {
    const double t = year - 1950;
    return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
  }
  if (year < 1986) {
    const double t = year - 1975;
    return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
  }
  if (year < 2005) {
    const double t = year - 2000;
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t +
           0.000651814 * t * t * t * t + 0.00002373599 * t * t * t * t * t;
  }
  if (year < 2050) {
    const double t = year - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  const double u = (year - 1820) / 100;
  if (year < 2150) return -20 + 32 * u * u - 0.5628 * (2150 - year);
  return -20 + 32 * u * u;
}

// The Julian ephemeris day (dynamical time) of an instant.
double julianEphemerisDay(Date date) {
  const double universal = kReferenceJulianDay + date.secondsSinceReferenceDate / kDay;
  return universal + deltaT(decimalYear(date)) / kDay;
}

// libnova's series give positions referred to the mean equinox and ecliptic of J2000. The
// tropical longitude of date adds the general precession in longitude since J2000 (IAU 2006) and
// the nutation in longitude.
double ofDate(double longitudeJ2000, double jde) {
  const double t = (jde - kJ2000) / 36525;
  const double precession = (5028.796195 * t + 1.1054348 * t * t) / 3600;
  ln_nutation nutation{};
  ln_get_nutation(jde, &nutation);
  return normalized(longitudeJ2000 + precession + nutation.longitude);
}

struct Ecliptic {
  double longitude;
  double latitude;
};

Ecliptic eclipticOfEquatorial(const ln_equ_posn& position) {
  const double alpha = radians(position.ra);
  const double delta = radians(position.dec);
  const double epsilon = radians(kObliquityJ2000);
  const double longitude = std::atan2(
      std::sin(alpha) * std::cos(epsilon) + std::tan(delta) * std::sin(epsilon), std::cos(alpha));
  const double latitude = std::asin(std::sin(delta) * std::cos(epsilon) -
                                    std::cos(delta) * std::sin(epsilon) * std::sin(alpha));
  return {normalized(degrees(longitude)), degrees(latitude)};
}

double sunLongitudeAt(double jde) {
  ln_lnlat_posn position{};
  ln_get_solar_ecl_coords(jde, &position);
  // libnova's place is the geometric one; the apparent Sun lags it by the annual aberration.
  const double aberration = -20.4898 / 3600 / ln_get_earth_solar_dist(jde);
  return ofDate(position.lng + aberration, jde);
}

double moonLongitudeAt(double jde) {
  ln_lnlat_posn position{};
  ln_get_lunar_ecl_coords(jde, &position, kLunarSeriesTruncation);
  return ofDate(position.lng, jde);
}

double bodyLongitudeAt(Body body, double jde) {
  ln_equ_posn position{};
  switch (body) {
    case Body::sun:
      return sunLongitudeAt(jde);
    case Body::mercury:
      ln_get_mercury_equ_coords(jde, &position);
      break;
    case Body::venus:
      ln_get_venus_equ_coords(jde, &position);
      break;
    case Body::mars:
      ln_get_mars_equ_coords(jde, &position);
      break;
    case Body::jupiter:
      ln_get_jupiter_equ_coords(jde, &position);
      break;
    case Body::saturn:
      ln_get_saturn_equ_coords(jde, &position);
      break;
    case Body::uranus:
      ln_get_uranus_equ_coords(jde, &position);
      break;
    case Body::neptune:
      ln_get_neptune_equ_coords(jde, &position);
      break;
    case Body::pluto:
      ln_get_pluto_equ_coords(jde, &position);
      break;
  }
  // libnova's planetary places are corrected for light time but not for the annual aberration,
  // which moves a planet by up to 20" towards the Earth's motion (about ten minutes of an
  // ingress of Mars).
  const Ecliptic place = eclipticOfEquatorial(position);
  ln_lnlat_posn sun{};
  ln_get_solar_ecl_coords(jde, &sun);
  const double aberration = -20.49552 / 3600 * std::cos(radians(sun.lng - place.longitude)) /
                            std::cos(radians(place.latitude));
  return ofDate(place.longitude + aberration, jde);
}

double elongationAt(Date date) {
  const double jde = julianEphemerisDay(date);
  return normalized(moonLongitudeAt(jde) - sunLongitudeAt(jde));
}

// The instant in [a, b] at which the elongation passes `target`, given that it is short of it at
// a and past it at b (the elongation only grows); to within half a second.
Date crossing(Date a, Date b, double target) {
  while (b.secondsSince(a) > 0.5) {
    const Date middle{(a.secondsSinceReferenceDate + b.secondsSinceReferenceDate) / 2};
    if (signedAngle(elongationAt(middle) - target) < 0) {
      a = middle;
    } else {
      b = middle;
    }
  }
  return Date{(a.secondsSinceReferenceDate + b.secondsSinceReferenceDate) / 2};
}

// Which quarter of the lunation an elongation lies in: 0 (new to first quarter) ... 3.
int quarterOf(double elongation) { return static_cast<int>(elongation / 90) % 4; }

}  // namespace

double phaseElongation(LunarPhase phase) {
  switch (phase) {
    case LunarPhase::newMoon:
      return 0;
    case LunarPhase::firstQuarter:
      return 90;
    case LunarPhase::fullMoon:
      return 180;
    case LunarPhase::lastQuarter:
      return 270;
  }
  return 0;
}

std::string_view phaseName(LunarPhase phase) {
  switch (phase) {
    case LunarPhase::newMoon:
      return "new-moon";
    case LunarPhase::firstQuarter:
      return "first-quarter";
    case LunarPhase::fullMoon:
      return "full-moon";
    case LunarPhase::lastQuarter:
      return "last-quarter";
  }
  return "";
}

Expected<std::vector<PhaseInstant>> principalPhases(Date from, Date to) {
  if (!supported(from) || !supported(to)) {
    return Error{"the range must lie within the years " + std::to_string(kFirstYear) + "-" +
                 std::to_string(kLastYear)};
  }
  if (to < from) return Error{"the range ends before it starts"};
  if (to.secondsSince(from) > kMaxPhaseRangeDays * kDay) {
    return Error{"the range is longer than " + std::to_string(int(kMaxPhaseRangeDays)) + " days"};
  }
  // The elongation grows by 10 to 14 degrees a day, so a step of half a day crosses at most one
  // quarter; each crossing is then narrowed down by halving.
  constexpr double kStep = kDay / 2;
  static constexpr LunarPhase kPhases[] = {LunarPhase::newMoon, LunarPhase::firstQuarter,
                                           LunarPhase::fullMoon, LunarPhase::lastQuarter};
  std::vector<PhaseInstant> phases;
  // The samples lie on a fixed grid, so that every range finds a phase at the same instant.
  Date previous{std::floor(from.secondsSinceReferenceDate / kStep) * kStep};
  int previousQuarter = quarterOf(elongationAt(from));
  while (previous < to) {
    const Date next = previous.addingSeconds(kStep);
    const int quarter = quarterOf(elongationAt(next));
    if (quarter != previousQuarter) {
      const LunarPhase phase = kPhases[quarter];
      const Date instant = crossing(previous, next, phaseElongation(phase));
      if (instant >= from && instant < to) phases.push_back({phase, instant});
    }
    previous = next;
    previousQuarter = quarter;
  }
  return phases;
}

std::optional<Date> previousNewMoon(Date date) {
  // A lunation lasts at most 29.9 days.
  auto phases = principalPhases(date.addingSeconds(-31 * kDay), date.addingSeconds(1));
  if (!phases) return std::nullopt;
  for (auto it = phases->rbegin(); it != phases->rend(); ++it) {
    if (it->phase == LunarPhase::newMoon && it->date <= date) return it->date;
  }
  return std::nullopt;
}

std::optional<double> moonElongation(Date date) {
  if (!supported(date)) return std::nullopt;
  return elongationAt(date);
}

std::optional<double> moonLongitude(Date date) {
  if (!supported(date)) return std::nullopt;
  return moonLongitudeAt(julianEphemerisDay(date));
}

std::string_view bodyName(Body body) {
  switch (body) {
    case Body::sun:
      return "sun";
    case Body::mercury:
      return "mercury";
    case Body::venus:
      return "venus";
    case Body::mars:
      return "mars";
    case Body::jupiter:
      return "jupiter";
    case Body::saturn:
      return "saturn";
    case Body::uranus:
      return "uranus";
    case Body::neptune:
      return "neptune";
    case Body::pluto:
      return "pluto";
  }
  return "";
}

std::optional<double> longitude(Body body, Date date) {
  if (!supported(date)) return std::nullopt;
  return bodyLongitudeAt(body, julianEphemerisDay(date));
}

std::optional<double> longitudeRate(Body body, Date date) {
  // A central difference over two hours: the rate's own change over that span is far below what
  // decides a station to the minute.
  constexpr double kHalfSpan = 3600;
  const Date before = date.addingSeconds(-kHalfSpan);
  const Date after = date.addingSeconds(kHalfSpan);
  if (!supported(before) || !supported(after)) return std::nullopt;
  const double change = signedAngle(bodyLongitudeAt(body, julianEphemerisDay(after)) -
                                    bodyLongitudeAt(body, julianEphemerisDay(before)));
  return change / (2 * kHalfSpan / kDay);
}

int zodiacSign(double longitudeDegrees) {
  if (!std::isfinite(longitudeDegrees)) return 0;
  return static_cast<int>(normalized(longitudeDegrees) / 30) % 12 + 1;
}

}  // namespace platform::astronomy
