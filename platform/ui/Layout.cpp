// Layout rules. Every view answers one question, "what size do you choose for this proposal?",
// and every container places its children at the sizes they chose. A proposal dimension may be
// absent (the child's ideal size), finite, or infinite (the child's largest size).
//
// Leaves
// - Text wraps at the proposed width (absent or infinite: no wrapping) and keeps as many lines
//   as its line limit and the proposed height allow (at least one). A text that does not fit
//   those lines shrinks, down to its minimum scale factor, to the largest size at which it fits;
//   if it still does not fit it is cut with an ellipsis at the minimum scale. Its size is its
//   widest line by its lines' height. The line limit counts every line, line feeds and
//   separators included. Timer texts are texts of what they read at the render instant, always
//   on one line.
// - Images are their intrinsic size (a missing picture is 0 x 0); a resizable image takes the
//   proposal, its intrinsic size standing in for an absent dimension.
// - Shapes, colours and gradients take the proposal; absent dimensions are 10.
// - A spacer in a stack is as long as offered along the stack's axis but never shorter than its
//   minimum length (default 8), and 0 across; elsewhere it takes the proposal (absent: 0).
// - The progress element takes the proposed width (absent: 10) and is 4 high.
// - A geometry reader takes the proposal (absent: 10) and proposes it to its content, which it
//   places at its top-leading corner.
//
// Stacks
// - A horizontal (vertical) stack subtracts the spacing between its children (default 8; empty
//   views take none) from the proposed width (height), then offers the remainder to the children
//   one at a time, from the least flexible to the most flexible, each being offered the remainder
//   divided by the number of children left; what a child takes is subtracted. Flexibility is the
//   difference between a child's sizes for a zero and an infinite offer; a higher layout priority
//   goes first. Spacers come last and take what the others leave: their minimum lengths are set
//   aside while the other children divide the rest, so a text beside a spacer gets the row's
//   width less the spacer's minimum, not half of it. The cross axis is proposed unchanged.
//   The stack is as long as its children and spacing together (it may overflow its proposal)
//   and as thick as its thickest child; children are aligned across by the stack's alignment.
// - A layered stack proposes its own proposal to every child, is as large as its largest child
//   in each dimension, and aligns every child in that box; later children are drawn on top.
// - A group outside a stack is a centred layered stack.
//
// Modifiers, each wrapping the view written before it
// - padding shrinks the proposal by the insets and grows the child's size by them.
// - frame(width, height) proposes its fixed dimensions (absent: the proposal), is that size (an
//   absent dimension: the child's), and aligns the child in itself. It never resizes the child.
// - frame(min/ideal/max...): the proposal clamped to the limits goes to the child (an absent
//   proposal dimension: the ideal one). With both limits on an axis the frame takes the proposal
//   clamped to them; with only a minimum it takes max(proposal, minimum) when the proposal is
//   smaller than the child; with only a maximum, min(proposal, maximum) when the proposal is
//   larger than the child; otherwise the child's size. An absent proposal gives the ideal
//   dimension when set, else the child's size clamped to the limits. The child is aligned.
// - fixedSize proposes an absent dimension (the child's ideal size) on its axes.
// - aspectRatio proposes the largest (fit) or smallest (fill) size of the ratio (given, or the
//   child's ideal width / height) within the proposal, and is what the child chooses.
// - background, overlay and mask are the child's size; their view is proposed exactly that size
//   and aligned on it. position takes the whole proposal (absent: the child's size) and centres
//   the child on its point. offset, rotation, scale, clip, shadow and opacity change only
//   drawing.
// - The safe area is empty for widgets and Live Activities (content margins are disabled), so
//   ignoresSafeArea lays out as its child.
// - widgetURL makes the whole widget a tap target (the outermost one counts); a button makes its
//   frame one. containerBackground is laid out over the whole widget and drawn first (the
//   outermost one counts).

#include "platform/ui/Layout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <sstream>
#include <unordered_map>

#include "platform/ui/ViewNode.h"
#include "platform/ui/internal/Describe.h"

namespace platform::ui {
namespace {

constexpr double kDefaultSpacerLength = 8;
constexpr double kDefaultShapeSize = 10;
constexpr double kProgressHeight = 4;

class NoAssets : public AssetSizes {
 public:
  std::optional<Size> sizeOfAsset(std::string_view) const override { return std::nullopt; }
};

std::uint64_t bits(const std::optional<double>& v) {
  return v ? std::bit_cast<std::uint64_t>(*v + 0.0) : 0x7ff8dead0000beefULL;
}

std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
  return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

enum class Axis : std::uint8_t { none, horizontal, vertical };

struct Context {
  Environment env;
  std::uint64_t envKey = 0;  // identifies the chain of environment changes above
  Axis axis = Axis::none;    // the axis of the stack the view is a direct child of
};

struct Key {
  const Node* node;
  std::uint64_t env;
  std::uint64_t width, height;
  Axis axis;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    return mix(mix(mix(reinterpret_cast<std::uintptr_t>(k.node), k.env), mix(k.width, k.height)),
               static_cast<std::uint64_t>(k.axis));
  }
};

struct TextResult {
  Size size;
  TextDraw draw;
};

double clampOptional(double v, const std::optional<double>& lo, const std::optional<double>& hi) {
  if (hi) v = std::min(v, *hi);
  if (lo) v = std::max(v, *lo);
  return v;
}

double alignOffset(double container, double child, int position /* 0 start, 1 mid, 2 end */) {
  const double room = container - child;
  return position == 0 ? 0 : position == 1 ? room / 2 : room;
}

Point aligned(const Rect& container, Size child, Alignment a) {
  return {container.x + alignOffset(container.width, child.width, static_cast<int>(a.horizontal)),
          container.y + alignOffset(container.height, child.height, static_cast<int>(a.vertical))};
}

AffineTransform about(Point anchor, const AffineTransform& t) {
  return AffineTransform::translation(anchor.x, anchor.y)
      .after(t)
      .after(AffineTransform::translation(-anchor.x, -anchor.y));
}

class Engine {
 public:
  Engine(const TextMeasurer& measurer, const AssetSizes& assets, Size container)
      : measurer_(measurer), assets_(assets), container_(container) {}

  Size size(const View& view, const Context& ctx, ProposedSize p);
  LayoutBox place(const View& view, const Context& ctx, ProposedSize p, Point origin);

  std::optional<LayoutBox> containerBackground;
  std::optional<TapTarget> widgetURL;
  std::vector<TapTarget> buttons;

 private:
  struct StackPlan {
    std::vector<size_t> children;  // indexes of the children that take part (not empty views)
    std::vector<ProposedSize> proposals;
    std::vector<Size> sizes;
    Size total;
    double spacing = 0;
  };

  Size computeSize(const View& view, const Context& ctx, ProposedSize p);
  const TextResult& text(const Node* node, const std::string& content, const Context& ctx,
                         ProposedSize p);
  StackPlan plan(const StackNode& stack, const Context& ctx, ProposedSize p);
  Size modifiedSize(const ModifiedNode& m, const Context& ctx, ProposedSize p);
  LayoutBox placeModified(const ModifiedNode& m, const Context& ctx, ProposedSize p, Rect frame);
  View readerContent(const Node* node, const Context& ctx, std::optional<Size> size);
  Context childContext(const Context& ctx, Axis axis) const {
    Context c = ctx;
    c.axis = axis;
    return c;
  }
  ProposedSize childProposal(const ModifiedNode& m, const Context& ctx, ProposedSize p);

  const TextMeasurer& measurer_;
  const AssetSizes& assets_;
  Size container_;
  std::unordered_map<Key, Size, KeyHash> sizes_;
  std::unordered_map<Key, TextResult, KeyHash> texts_;
  std::unordered_map<Key, View, KeyHash> readers_;  // keeps generated content alive
};

std::optional<Size> imageIntrinsicSize(const ImageNode& image, const AssetSizes& assets) {
  if (image.bitmap) return image.bitmap->pointSize();
  return assets.sizeOfAsset(image.assetName);
}

// A spacer, also when it is only named (an id changes nothing of its layout).
bool isSpacer(const View& v) {
  if (const auto* m = std::get_if<ModifiedNode>(&v.node().value))
    return std::holds_alternative<modifier::Identifier>(m->modifier) && isSpacer(m->content);
  return std::holds_alternative<SpacerNode>(v.node().value);
}
bool isEmpty(const View& v) { return std::holds_alternative<EmptyNode>(v.node().value); }

double layoutPriority(const View& v) {
  const Node* node = &v.node();
  while (const auto* m = std::get_if<ModifiedNode>(&node->value)) {
    if (const auto* p = std::get_if<modifier::LayoutPriority>(&m->modifier)) return p->priority;
    if (!std::holds_alternative<modifier::EnvironmentChange>(m->modifier) &&
        !std::holds_alternative<modifier::Identifier>(m->modifier)) {
      break;
    }
    node = &m->content.node();
  }
  return 0;
}

Size Engine::size(const View& view, const Context& ctx, ProposedSize p) {
  const Key key{&view.node(), ctx.envKey, bits(p.width), bits(p.height), ctx.axis};
  if (auto it = sizes_.find(key); it != sizes_.end()) return it->second;
  const Size s = computeSize(view, ctx, p);
  sizes_.emplace(key, s);
  return s;
}

View Engine::readerContent(const Node* node, const Context& ctx, std::optional<Size> size) {
  const Key key{node, ctx.envKey, bits(size ? std::optional(size->width) : std::nullopt),
                bits(size ? std::optional(size->height) : std::nullopt), Axis::none};
  if (auto it = readers_.find(key); it != readers_.end()) return it->second;
  View content;
  if (const auto* g = std::get_if<GeometryReaderNode>(&node->value)) {
    if (g->content) content = g->content(*size);
  } else if (const auto* e = std::get_if<EnvironmentReaderNode>(&node->value)) {
    if (e->content) content = e->content(ctx.env);
  }
  readers_.emplace(key, content);
  return content;
}

const TextResult& Engine::text(const Node* node, const std::string& content, const Context& ctx,
                               ProposedSize p) {
  const Key key{node, ctx.envKey, bits(p.width), bits(p.height), Axis::none};
  if (auto it = texts_.find(key); it != texts_.end()) return it->second;

  const Environment& env = ctx.env;
  TextStyle base{env.font, env.tracking};
  if (env.monospacedDigits) base.font.monospacedDigits = true;
  std::optional<double> width;
  if (p.width && std::isfinite(*p.width)) width = std::max(0.0, *p.width);

  struct Attempt {
    TextMetrics metrics;
    TextStyle style;
    std::optional<int> limit;
  };
  // A timer text is one line whatever the line limit says: wider than its room (a digit more
  // than the width was reserved for), it shrinks or is cut like any one-line text.
  const std::optional<int> lineLimit =
      std::holds_alternative<TimerTextNode>(node->value) ? std::optional<int>(1) : env.lineLimit;
  auto attempt = [&](double scale) {
    Attempt a{{}, base, lineLimit};
    a.style.font.size = base.font.size * scale;
    a.style.tracking = base.tracking * scale;
    if (p.height && std::isfinite(*p.height)) {
      const double lineHeight = measurer_.lineHeight(a.style);
      const int fitting =
          lineHeight > 0 ? std::max(1, static_cast<int>(std::floor(*p.height / lineHeight + 1e-9)))
                         : 1;
      a.limit = a.limit ? std::min(*a.limit, fitting) : fitting;
    }
    a.metrics = measurer_.measure(content, a.style, width, a.limit);
    return a;
  };

  double scale = 1;
  Attempt chosen = attempt(1);
  if (chosen.metrics.truncated && env.minimumScaleFactor < 1) {
    Attempt smallest = attempt(env.minimumScaleFactor);
    if (smallest.metrics.truncated) {
      chosen = smallest;
      scale = env.minimumScaleFactor;
    } else {
      // The largest scale (to 1/256 of the range) at which the text fits.
      double lo = env.minimumScaleFactor, hi = 1;
      Attempt best = smallest;
      for (int i = 0; i < 8; ++i) {
        const double mid = (lo + hi) / 2;
        Attempt a = attempt(mid);
        if (a.metrics.truncated) {
          hi = mid;
        } else {
          lo = mid;
          best = a;
        }
      }
      chosen = best;
      scale = lo;
    }
  }
  TextResult result;
  result.size = chosen.metrics.size;
  result.draw = TextDraw{content,
                         chosen.style,
                         scale,
                         width,
                         chosen.limit,
                         chosen.metrics.truncated,
                         env.multilineTextAlignment,
                         env.foreground()};
  return texts_.emplace(key, std::move(result)).first->second;
}

Engine::StackPlan Engine::plan(const StackNode& stack, const Context& ctx, ProposedSize p) {
  StackPlan plan;
  for (size_t i = 0; i < stack.children.size(); ++i) {
    if (!isEmpty(stack.children[i])) plan.children.push_back(i);
  }
  const size_t n = plan.children.size();
  plan.proposals.resize(n);
  plan.sizes.resize(n);
  if (stack.axis == StackAxis::layered) {
    for (size_t k = 0; k < n; ++k) {
      plan.proposals[k] = p;
      plan.sizes[k] = size(stack.children[plan.children[k]], childContext(ctx, Axis::none), p);
      plan.total.width = std::max(plan.total.width, plan.sizes[k].width);
      plan.total.height = std::max(plan.total.height, plan.sizes[k].height);
    }
    return plan;
  }

  const bool horizontal = stack.axis == StackAxis::horizontal;
  const Context cc = childContext(ctx, horizontal ? Axis::horizontal : Axis::vertical);
  plan.spacing = stack.spacing.value_or(kDefaultSpacing);
  const double totalSpacing = n > 1 ? plan.spacing * static_cast<double>(n - 1) : 0;
  const std::optional<double> primary = horizontal ? p.width : p.height;
  const std::optional<double> cross = horizontal ? p.height : p.width;
  auto proposal = [&](std::optional<double> along) {
    return horizontal ? ProposedSize{along, cross} : ProposedSize{cross, along};
  };
  auto alongOf = [&](Size s) { return horizontal ? s.width : s.height; };

  if (!primary) {
    for (size_t k = 0; k < n; ++k) {
      plan.proposals[k] = proposal(std::nullopt);
      plan.sizes[k] = size(stack.children[plan.children[k]], cc, plan.proposals[k]);
    }
  } else {
    struct Order {
      size_t k;
      double priority;
      bool spacer;
      double least;
      double flexibility;
    };
    std::vector<Order> order;
    double spacersReserve = 0;
    size_t others = 0;
    size_t spacers = 0;
    for (size_t k = 0; k < n; ++k) {
      const View& child = stack.children[plan.children[k]];
      const double least = alongOf(size(child, cc, proposal(0.0)));
      const double most = alongOf(size(child, cc, proposal(INFINITY)));
      const bool spacer = isSpacer(child);
      order.push_back({k, layoutPriority(child), spacer, least, most - least});
      if (spacer) {
        spacersReserve += least;
        ++spacers;
      } else {
        ++others;
      }
    }
    std::stable_sort(order.begin(), order.end(), [](const Order& a, const Order& b) {
      if (a.priority != b.priority) return a.priority > b.priority;
      if (a.spacer != b.spacer) return !a.spacer;
      return a.flexibility < b.flexibility;
    });
    // The spacers' minimum lengths are set aside while the other children divide the rest;
    // the spacers then share what those leave.
    double remaining = std::max(0.0, *primary - totalSpacing);
    for (const auto& o : order) {
      double offer = 0;
      if (o.spacer) {
        offer = std::max(0.0, remaining) / static_cast<double>(spacers--);
      } else {
        offer = std::max(0.0, remaining - spacersReserve) / static_cast<double>(others--);
      }
      plan.proposals[o.k] = proposal(offer);
      plan.sizes[o.k] = size(stack.children[plan.children[o.k]], cc, plan.proposals[o.k]);
      remaining -= alongOf(plan.sizes[o.k]);
    }
  }
  double along = totalSpacing, across = 0;
  for (const Size& s : plan.sizes) {
    along += alongOf(s);
    across = std::max(across, horizontal ? s.height : s.width);
  }
  plan.total = horizontal ? Size{along, across} : Size{across, along};
  return plan;
}

ProposedSize Engine::childProposal(const ModifiedNode& m, const Context& ctx, ProposedSize p) {
  return std::visit(
      [&](const auto& v) -> ProposedSize {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, modifier::Padding>) {
          auto shrink = [](std::optional<double> d, double by) -> std::optional<double> {
            if (!d) return d;
            return std::max(0.0, *d - by);
          };
          return {shrink(p.width, v.insets.leading + v.insets.trailing),
                  shrink(p.height, v.insets.top + v.insets.bottom)};
        } else if constexpr (std::is_same_v<T, modifier::Frame>) {
          return {v.width ? v.width : p.width, v.height ? v.height : p.height};
        } else if constexpr (std::is_same_v<T, modifier::FlexibleFrame>) {
          const auto& l = v.limits;
          auto dim = [](std::optional<double> d, std::optional<double> lo,
                        std::optional<double> ideal,
                        std::optional<double> hi) -> std::optional<double> {
            if (!d) return ideal;
            return clampOptional(*d, lo, hi);
          };
          return {dim(p.width, l.minWidth, l.idealWidth, l.maxWidth),
                  dim(p.height, l.minHeight, l.idealHeight, l.maxHeight)};
        } else if constexpr (std::is_same_v<T, modifier::FixedSize>) {
          return {v.horizontal ? std::nullopt : p.width, v.vertical ? std::nullopt : p.height};
        } else if constexpr (std::is_same_v<T, modifier::AspectRatio>) {
          if (!p.width && !p.height) return p;
          double ratio = 1;
          if (v.ratio) {
            ratio = *v.ratio;
          } else {
            const Size ideal = size(m.content, ctx, {});
            if (ideal.width > 0 && ideal.height > 0) ratio = ideal.width / ideal.height;
          }
          const double w = p.width.value_or(INFINITY), h = p.height.value_or(INFINITY);
          if (std::isinf(w) && std::isinf(h)) return {w, h};
          // fit: the largest size of the ratio inside the offer; fill: the smallest around it.
          const bool wider = w / h > ratio;
          if ((v.mode == ContentMode::fit) == wider) return {h * ratio, h};
          return {w, w / ratio};
        } else {
          return p;
        }
      },
      m.modifier);
}

Size Engine::modifiedSize(const ModifiedNode& m, const Context& ctx, ProposedSize p) {
  if (const auto* change = std::get_if<modifier::EnvironmentChange>(&m.modifier)) {
    Context inner = ctx;
    change->patch.applyTo(inner.env);
    inner.envKey = mix(ctx.envKey, reinterpret_cast<std::uintptr_t>(&m));
    return size(m.content, inner, p);
  }
  const ProposedSize cp = childProposal(m, ctx, p);
  const Size c = size(m.content, ctx, cp);
  if (const auto* pad = std::get_if<modifier::Padding>(&m.modifier)) {
    return {c.width + pad->insets.leading + pad->insets.trailing,
            c.height + pad->insets.top + pad->insets.bottom};
  }
  if (const auto* f = std::get_if<modifier::Frame>(&m.modifier)) {
    return {f->width.value_or(c.width), f->height.value_or(c.height)};
  }
  if (std::holds_alternative<modifier::Position>(m.modifier)) {
    return {p.width.value_or(c.width), p.height.value_or(c.height)};
  }
  if (const auto* f = std::get_if<modifier::FlexibleFrame>(&m.modifier)) {
    const auto& l = f->limits;
    auto dim = [](std::optional<double> proposed, double child, std::optional<double> lo,
                  std::optional<double> ideal, std::optional<double> hi) {
      if (!lo && !hi) return child;
      if (!proposed) return ideal ? *ideal : clampOptional(child, lo, hi);
      const double d = *proposed;
      if (lo && hi) return clampOptional(d, lo, hi);
      if (lo && d < child) return std::max(d, *lo);
      if (hi && d > child) return std::min(d, *hi);
      return child;
    };
    return {dim(p.width, c.width, l.minWidth, l.idealWidth, l.maxWidth),
            dim(p.height, c.height, l.minHeight, l.idealHeight, l.maxHeight)};
  }
  return c;
}

Size Engine::computeSize(const View& view, const Context& ctx, ProposedSize p) {
  const Node& node = view.node();
  return std::visit(
      [&](const auto& v) -> Size {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, EmptyNode>) {
          return {};
        } else if constexpr (std::is_same_v<T, TextNode>) {
          return text(&node, v.text, ctx, p).size;
        } else if constexpr (std::is_same_v<T, TimerTextNode>) {
          return text(&node, timerText(v, ctx.env.now), ctx, p).size;
        } else if constexpr (std::is_same_v<T, ImageNode>) {
          const Size intrinsic = imageIntrinsicSize(v, assets_).value_or(Size{});
          if (!v.resizable) return intrinsic;
          return {p.width.value_or(intrinsic.width), p.height.value_or(intrinsic.height)};
        } else if constexpr (std::is_same_v<T, ShapeNode> || std::is_same_v<T, PaintNode>) {
          return {p.width.value_or(kDefaultShapeSize), p.height.value_or(kDefaultShapeSize)};
        } else if constexpr (std::is_same_v<T, SpacerNode>) {
          const double least = v.minLength.value_or(kDefaultSpacerLength);
          if (ctx.axis == Axis::horizontal) return {std::max(least, p.width.value_or(least)), 0};
          if (ctx.axis == Axis::vertical) return {0, std::max(least, p.height.value_or(least))};
          return {p.width.value_or(0), p.height.value_or(0)};
        } else if constexpr (std::is_same_v<T, ProgressNode>) {
          return {p.width.value_or(kDefaultShapeSize), kProgressHeight};
        } else if constexpr (std::is_same_v<T, StackNode>) {
          return plan(v, ctx, p).total;
        } else if constexpr (std::is_same_v<T, GroupNode>) {
          return plan(StackNode{StackAxis::layered, {}, {}, v.children}, ctx, p).total;
        } else if constexpr (std::is_same_v<T, GeometryReaderNode>) {
          return {p.width.value_or(kDefaultShapeSize), p.height.value_or(kDefaultShapeSize)};
        } else if constexpr (std::is_same_v<T, EnvironmentReaderNode>) {
          return size(readerContent(&node, ctx, std::nullopt), ctx, p);
        } else {
          return modifiedSize(v, ctx, p);
        }
      },
      node.value);
}

LayoutBox shapeBox(std::string kind, std::string detail, const Rect& frame, ShapeDraw draw) {
  LayoutBox box{std::move(kind), std::move(detail), {}, frame, std::move(draw), {}};
  return box;
}

LayoutBox Engine::place(const View& view, const Context& ctx, ProposedSize p, Point origin) {
  const Node& node = view.node();
  const Size s = size(view, ctx, p);
  const Rect frame{origin.x, origin.y, s.width, s.height};
  return std::visit(
      [&](const auto& v) -> LayoutBox {
        using T = std::decay_t<decltype(v)>;
        using namespace ui_internal;
        if constexpr (std::is_same_v<T, EmptyNode>) {
          return {"EmptyView", "", "", frame, {}, {}};
        } else if constexpr (std::is_same_v<T, TextNode> || std::is_same_v<T, TimerTextNode>) {
          std::string content;
          if constexpr (std::is_same_v<T, TextNode>) {
            content = v.text;
          } else {
            content = timerText(v, ctx.env.now);
          }
          const TextResult& t = text(&node, content, ctx, p);
          std::string detail = quoted(content) + " " + font(t.draw.style.font);
          if (t.draw.scale != 1) detail += " scale " + number(t.draw.scale);
          if (t.draw.truncated) detail += " truncated";
          return {
              std::is_same_v<T, TextNode> ? "Text" : "TimerText", detail, "", frame, t.draw, {}};
        } else if constexpr (std::is_same_v<T, ImageNode>) {
          ImageDraw draw{v.assetName, v.bitmap, v.interpolation,
                         !imageIntrinsicSize(v, assets_).has_value()};
          std::string detail = v.bitmap ? "bitmap" : quoted(v.assetName);
          if (draw.missing) detail += " missing";
          return {"Image", detail, "", frame, draw, {}};
        } else if constexpr (std::is_same_v<T, ShapeNode>) {
          ShapeDraw draw{v.shape.pathIn(frame), v.fill, v.fillStyle.rule, v.strokePaint, v.stroke};
          if (!v.fill && !v.strokePaint) draw.fill = ctx.env.foreground();
          return shapeBox("Shape", v.shape.describe(), frame, std::move(draw));
        } else if constexpr (std::is_same_v<T, PaintNode>) {
          return shapeBox("Paint", paint(v.paint), frame,
                          ShapeDraw{Path().addRect(frame), v.paint, FillRule::nonZero, {}, {}});
        } else if constexpr (std::is_same_v<T, SpacerNode>) {
          return {"Spacer", "", "", frame, {}, {}};
        } else if constexpr (std::is_same_v<T, ProgressNode>) {
          const double fraction = progressFraction(v, ctx.env.now);
          const ColorValue tint = ctx.env.tint.value_or(ColorValue(0, 0.478, 1));
          const ColorValue track = ctx.env.colorScheme == ColorScheme::dark
                                       ? ColorValue(0.47, 0.47, 0.5, 0.36)
                                       : ColorValue(0.47, 0.47, 0.5, 0.2);
          LayoutBox box{"ProgressView", "fraction " + number(fraction), "", frame, {}, {}};
          box.children.push_back(
              shapeBox("Shape", "track", frame, {Capsule().pathIn(frame), track, {}, {}, {}}));
          if (fraction > 0) {
            const Rect filled{frame.x, frame.y, frame.width * fraction, frame.height};
            box.children.push_back(
                shapeBox("Shape", "value", filled, {Capsule().pathIn(filled), tint, {}, {}, {}}));
          }
          return box;
        } else if constexpr (std::is_same_v<T, StackNode> || std::is_same_v<T, GroupNode>) {
          StackNode group;
          const StackNode* stack = nullptr;
          if constexpr (std::is_same_v<T, StackNode>) {
            stack = &v;
          } else {
            group = StackNode{StackAxis::layered, {}, {}, v.children};
            stack = &group;
          }
          const StackPlan pl = plan(*stack, ctx, p);
          LayoutBox box{stackName(stack->axis), alignment(stack->alignment), "", frame, {}, {}};
          const Axis axis = stack->axis == StackAxis::horizontal ? Axis::horizontal
                            : stack->axis == StackAxis::vertical ? Axis::vertical
                                                                 : Axis::none;
          const Context cc = childContext(ctx, axis);
          double along = 0;
          for (size_t k = 0; k < pl.children.size(); ++k) {
            const Size c = pl.sizes[k];
            Point at;
            if (stack->axis == StackAxis::layered) {
              at = aligned(frame, c, stack->alignment);
            } else if (stack->axis == StackAxis::horizontal) {
              at = {frame.x + along,
                    frame.y + alignOffset(frame.height, c.height,
                                          static_cast<int>(stack->alignment.vertical))};
              along += c.width + pl.spacing;
            } else {
              at = {frame.x + alignOffset(frame.width, c.width,
                                          static_cast<int>(stack->alignment.horizontal)),
                    frame.y + along};
              along += c.height + pl.spacing;
            }
            box.children.push_back(place(stack->children[pl.children[k]], cc, pl.proposals[k], at));
          }
          return box;
        } else if constexpr (std::is_same_v<T, GeometryReaderNode>) {
          LayoutBox box{"GeometryReader", "", "", frame, {}, {}};
          const View content = readerContent(&node, ctx, s);
          box.children.push_back(
              place(content, childContext(ctx, Axis::none), {s.width, s.height}, origin));
          return box;
        } else if constexpr (std::is_same_v<T, EnvironmentReaderNode>) {
          return place(readerContent(&node, ctx, std::nullopt), ctx, p, origin);
        } else {
          return placeModified(v, ctx, p, frame);
        }
      },
      node.value);
}

LayoutBox Engine::placeModified(const ModifiedNode& m, const Context& ctx, ProposedSize p,
                                Rect frame) {
  using namespace ui_internal;
  if (const auto* change = std::get_if<modifier::EnvironmentChange>(&m.modifier)) {
    Context inner = ctx;
    change->patch.applyTo(inner.env);
    inner.envKey = mix(ctx.envKey, reinterpret_cast<std::uintptr_t>(&m));
    return place(m.content, inner, p, frame.origin());
  }
  const ProposedSize cp = childProposal(m, ctx, p);
  const Size c = size(m.content, ctx, cp);
  const Context none = childContext(ctx, Axis::none);

  if (const auto* id = std::get_if<modifier::Identifier>(&m.modifier)) {
    LayoutBox box = place(m.content, ctx, cp, frame.origin());
    box.id = id->name;
    return box;
  }
  if (std::holds_alternative<modifier::IgnoresSafeArea>(m.modifier) ||
      std::holds_alternative<modifier::LayoutPriority>(m.modifier)) {
    return place(m.content, ctx, cp, frame.origin());
  }
  if (const auto* url = std::get_if<modifier::WidgetURL>(&m.modifier)) {
    if (!widgetURL)
      widgetURL = TapTarget{{0, 0, container_.width, container_.height}, url->url, ""};
    return place(m.content, ctx, cp, frame.origin());
  }
  if (const auto* bg = std::get_if<modifier::ContainerBackground>(&m.modifier)) {
    if (!containerBackground) {
      containerBackground = LayoutBox{};  // claims the slot before nested ones are met
      containerBackground =
          place(bg->background, none, {container_.width, container_.height}, {0, 0});
    }
    return place(m.content, ctx, cp, frame.origin());
  }

  LayoutBox box{"", "", "", frame, {}, {}};
  auto child = [&](Point at) { return place(m.content, ctx, cp, at); };
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, modifier::Padding>) {
          box.kind = "padding";
          box.detail = insets(v.insets);
          box.children.push_back(child({frame.x + v.insets.leading, frame.y + v.insets.top}));
        } else if constexpr (std::is_same_v<T, modifier::Frame> ||
                             std::is_same_v<T, modifier::FlexibleFrame>) {
          box.kind = "frame";
          box.detail = alignment(v.alignment);
          box.children.push_back(child(aligned(frame, c, v.alignment)));
        } else if constexpr (std::is_same_v<T, modifier::Position>) {
          box.kind = "position";
          box.detail = number(v.x) + " " + number(v.y);
          box.children.push_back(
              child({frame.x + v.x - c.width / 2, frame.y + v.y - c.height / 2}));
        } else if constexpr (std::is_same_v<T, modifier::FixedSize>) {
          box.kind = "fixedSize";
          box.children.push_back(child(frame.origin()));
        } else if constexpr (std::is_same_v<T, modifier::AspectRatio>) {
          box.kind = "aspectRatio";
          box.detail = v.mode == ContentMode::fit ? "fit" : "fill";
          box.children.push_back(child(frame.origin()));
        } else if constexpr (std::is_same_v<T, modifier::Background> ||
                             std::is_same_v<T, modifier::Overlay>) {
          constexpr bool behind = std::is_same_v<T, modifier::Background>;
          box.kind = behind ? "background" : "overlay";
          const Size b = size(v.view, none, {frame.width, frame.height});
          LayoutBox secondary =
              place(v.view, none, {frame.width, frame.height}, aligned(frame, b, v.alignment));
          LayoutBox content = child(frame.origin());
          if (behind) {
            box.children.push_back(std::move(secondary));
            box.children.push_back(std::move(content));
          } else {
            box.children.push_back(std::move(content));
            box.children.push_back(std::move(secondary));
          }
        } else if constexpr (std::is_same_v<T, modifier::Mask>) {
          box.kind = "mask";
          EffectDraw effect;
          effect.masked = true;
          box.draw = effect;
          box.children.push_back(child(frame.origin()));
          const Size b = size(v.mask, none, {frame.width, frame.height});
          box.children.push_back(
              place(v.mask, none, {frame.width, frame.height}, aligned(frame, b, v.alignment)));
        } else if constexpr (std::is_same_v<T, modifier::ButtonAction>) {
          box.kind = "button";
          box.detail = quoted(v.intent);
          buttons.push_back({frame, "", v.intent});
          box.children.push_back(child(frame.origin()));
        } else {
          EffectDraw effect;
          if constexpr (std::is_same_v<T, modifier::Offset>) {
            box.kind = "offset";
            box.detail = number(v.x) + " " + number(v.y);
            effect.transform = AffineTransform::translation(v.x, v.y);
          } else if constexpr (std::is_same_v<T, modifier::Rotation>) {
            box.kind = "rotation";
            box.detail = number(v.angle.degreesValue());
            effect.transform = about(v.anchor.in(frame), AffineTransform::rotation(v.angle));
          } else if constexpr (std::is_same_v<T, modifier::Scale>) {
            box.kind = "scale";
            box.detail = number(v.x) + " " + number(v.y);
            effect.transform = about(v.anchor.in(frame), AffineTransform::scale(v.x, v.y));
          } else if constexpr (std::is_same_v<T, modifier::Clip>) {
            box.kind = "clipShape";
            box.detail = v.shape.describe();
            effect.clip = v.shape.pathIn(frame);
            effect.clipRule = v.style.rule;
          } else if constexpr (std::is_same_v<T, modifier::Shadow>) {
            box.kind = "shadow";
            box.detail = color(v.color) + " radius " + number(v.radius);
            effect.shadowColor = v.color;
            effect.shadowRadius = v.radius;
            effect.shadowX = v.x;
            effect.shadowY = v.y;
          } else if constexpr (std::is_same_v<T, modifier::Opacity>) {
            box.kind = "opacity";
            box.detail = number(v.value);
            effect.opacity = v.value;
          }
          box.draw = effect;
          box.children.push_back(child(frame.origin()));
        }
      },
      m.modifier);
  return box;
}

void dumpBox(const LayoutBox& box, int depth, std::ostringstream& out) {
  out << std::string(depth * 2, ' ') << box.kind;
  if (!box.detail.empty()) out << " " << box.detail;
  out << " " << ui_internal::rect(box.frame);
  if (!box.id.empty()) out << " #" << box.id;
  out << "\n";
  for (const auto& child : box.children) dumpBox(child, depth + 1, out);
}

}  // namespace

const AssetSizes& noAssets() {
  static const NoAssets none;
  return none;
}

const LayoutBox* LayoutBox::find(std::string_view name) const {
  if (id == name) return this;
  for (const auto& child : children) {
    if (const auto* found = child.find(name)) return found;
  }
  return nullptr;
}

std::optional<std::string> LayoutBox::drawnText() const {
  if (const auto* text = std::get_if<TextDraw>(&draw)) return text->text;
  for (const auto& child : children) {
    if (auto found = child.drawnText()) return found;
  }
  return std::nullopt;
}

std::string LayoutResult::dump() const {
  std::ostringstream out;
  if (containerBackground) {
    out << "containerBackground\n";
    dumpBox(*containerBackground, 1, out);
  }
  dumpBox(root, 0, out);
  for (const auto& t : tapTargets) {
    out << "tap " << ui_internal::rect(t.frame) << " "
        << (t.url.empty() ? "intent " + ui_internal::quoted(t.intent)
                          : "url " + ui_internal::quoted(t.url))
        << "\n";
  }
  return out.str();
}

LayoutResult layout(const View& view, Size size, const Environment& environment,
                    const TextMeasurer& measurer, const AssetSizes& assets) {
  Engine engine(measurer, assets, size);
  Context ctx{environment, 0, Axis::none};
  const ProposedSize proposal{size.width, size.height};
  // The widget's content is centred in the widget, as the host places it.
  const Size chosen = engine.size(view, ctx, proposal);
  const Point origin{(size.width - chosen.width) / 2, (size.height - chosen.height) / 2};
  LayoutResult result;
  result.size = size;
  result.root = engine.place(view, ctx, proposal, origin);
  if (engine.containerBackground && !engine.containerBackground->kind.empty()) {
    result.containerBackground = std::move(engine.containerBackground);
  }
  if (engine.widgetURL) result.tapTargets.push_back(*engine.widgetURL);
  for (auto& b : engine.buttons) result.tapTargets.push_back(std::move(b));
  return result;
}

Size sizeThatFits(const View& view, ProposedSize proposal, const Environment& environment,
                  const TextMeasurer& measurer, const AssetSizes& assets) {
  Engine engine(measurer, assets, {proposal.width.value_or(0), proposal.height.value_or(0)});
  return engine.size(view, Context{environment, 0, Axis::none}, proposal);
}

}  // namespace platform::ui
