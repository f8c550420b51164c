#pragma once
// Geometry of the view layer: points, sizes, rectangles, insets, angles and alignments. All
// lengths are in points, the origin is the top-left corner and y grows downwards.

#include <cmath>
#include <cstdint>
#include <optional>

namespace platform::ui {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  Size size() const { return {width, height}; }
  Point origin() const { return {x, y}; }
  bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
  bool operator==(const Rect&) const = default;
};

// A size offered by a parent. An absent dimension asks for the child's ideal size on that axis;
// infinity asks for its largest.
struct ProposedSize {
  std::optional<double> width;
  std::optional<double> height;

  static ProposedSize unspecified() { return {}; }
  static ProposedSize infinity() { return {INFINITY, INFINITY}; }
  bool operator==(const ProposedSize&) const = default;
};

struct EdgeInsets {
  double top = 0;
  double leading = 0;
  double bottom = 0;
  double trailing = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// A set of edges, for padding and safe-area modifiers.
enum class Edge : std::uint8_t { top = 1, leading = 2, bottom = 4, trailing = 8 };
struct EdgeSet {
  std::uint8_t bits = 0;

  static constexpr EdgeSet all() { return {15}; }
  static constexpr EdgeSet horizontal() { return {2 | 8}; }
  static constexpr EdgeSet vertical() { return {1 | 4}; }
  static constexpr EdgeSet of(Edge edge) { return {static_cast<std::uint8_t>(edge)}; }
  constexpr EdgeSet operator|(EdgeSet other) const {
    return {static_cast<std::uint8_t>(bits | other.bits)};
  }
  constexpr bool contains(Edge edge) const { return bits & static_cast<std::uint8_t>(edge); }
  bool operator==(const EdgeSet&) const = default;
};
constexpr EdgeSet operator|(Edge a, Edge b) { return EdgeSet::of(a) | EdgeSet::of(b); }

// An angle; 0 points right and positive angles turn clockwise on screen.
struct Angle {
  double radians = 0;
  static Angle degrees(double d) { return {d * M_PI / 180}; }
  static Angle fromRadians(double r) { return {r}; }
  double degreesValue() const { return radians * 180 / M_PI; }
  bool operator==(const Angle&) const = default;
};

// A point in a rectangle's own unit square: (0, 0) top-left, (1, 1) bottom-right.
struct UnitPoint {
  double x = 0.5;
  double y = 0.5;

  static UnitPoint topLeading() { return {0, 0}; }
  static UnitPoint top() { return {0.5, 0}; }
  static UnitPoint topTrailing() { return {1, 0}; }
  static UnitPoint leading() { return {0, 0.5}; }
  static UnitPoint center() { return {0.5, 0.5}; }
  static UnitPoint trailing() { return {1, 0.5}; }
  static UnitPoint bottomLeading() { return {0, 1}; }
  static UnitPoint bottom() { return {0.5, 1}; }
  static UnitPoint bottomTrailing() { return {1, 1}; }
  Point in(const Rect& r) const { return {r.x + x * r.width, r.y + y * r.height}; }
  bool operator==(const UnitPoint&) const = default;
};

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

struct Alignment {
  HorizontalAlignment horizontal = HorizontalAlignment::center;
  VerticalAlignment vertical = VerticalAlignment::center;

  static Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
  static Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
  static Alignment topTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::top}; }
  static Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
  static Alignment center() { return {}; }
  static Alignment trailing() { return {HorizontalAlignment::trailing, VerticalAlignment::center}; }
  static Alignment bottomLeading() {
    return {HorizontalAlignment::leading, VerticalAlignment::bottom};
  }
  static Alignment bottom() { return {HorizontalAlignment::center, VerticalAlignment::bottom}; }
  static Alignment bottomTrailing() {
    return {HorizontalAlignment::trailing, VerticalAlignment::bottom};
  }
  bool operator==(const Alignment&) const = default;
};

}  // namespace platform::ui

namespace platform::ui {

// An affine map (x', y') = (a x + c y + tx, b x + d y + ty), as the drawing library takes it.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(Angle angle) {
    const double c = std::cos(angle.radians), s = std::sin(angle.radians);
    return {c, s, -s, c, 0, 0};
  }
  // This map applied after `first`.
  AffineTransform after(const AffineTransform& first) const {
    return {a * first.a + c * first.b,        b * first.a + d * first.b,
            a * first.c + c * first.d,        b * first.c + d * first.d,
            a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool isIdentity() const { return *this == AffineTransform{}; }
  bool operator==(const AffineTransform&) const = default;
};

}  // namespace platform::ui
