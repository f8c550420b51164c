#include "platform/ui/DisplayList.h"

#include <sstream>

#include "platform/ui/internal/Describe.h"

namespace platform::ui {
namespace {

using DL = DisplayList;

// `view`: the id of the nearest named box around `box`.
void emit(const LayoutBox& box, std::vector<DL::Command>& out, const std::string& outerView) {
  const std::string& view = box.id.empty() ? outerView : box.id;
  auto emitChild = [&](const LayoutBox& child) { emit(child, out, view); };
  if (const auto* text = std::get_if<TextDraw>(&box.draw)) {
    if (!text->text.empty()) out.push_back(DL::DrawText{*text, box.frame, view});
    return;
  }
  if (const auto* image = std::get_if<ImageDraw>(&box.draw)) {
    if (!image->missing && box.frame.width > 0 && box.frame.height > 0) {
      out.push_back(
          DL::DrawImage{image->assetName, image->bitmap, image->interpolation, box.frame, view});
    }
    return;
  }
  if (const auto* shape = std::get_if<ShapeDraw>(&box.draw)) {
    if (shape->fill) out.push_back(DL::FillPath{shape->path, shape->rule, *shape->fill, box.frame});
    if (shape->strokePaint) {
      out.push_back(DL::StrokePath{shape->path, shape->stroke, *shape->strokePaint, box.frame});
    }
    for (const auto& child : box.children) emitChild(child);
    return;
  }
  const auto* effect = std::get_if<EffectDraw>(&box.draw);
  if (!effect) {
    for (const auto& child : box.children) emitChild(child);
    return;
  }
  if (effect->opacity <= 0) return;
  const bool needsState = !effect->transform.isIdentity() || effect->clip;
  if (needsState) out.push_back(DL::Save{});
  if (!effect->transform.isIdentity()) out.push_back(DL::Concat{effect->transform});
  if (effect->clip) out.push_back(DL::Clip{*effect->clip, effect->clipRule});
  if (effect->opacity < 1) out.push_back(DL::BeginLayer{effect->opacity});
  if (effect->shadowColor) {
    out.push_back(DL::BeginShadow{*effect->shadowColor, effect->shadowRadius, effect->shadowX,
                                  effect->shadowY});
  }
  if (effect->masked && box.children.size() == 2) {
    out.push_back(DL::BeginMask{});
    emitChild(box.children[0]);
    out.push_back(DL::BeginMaskShape{});
    emitChild(box.children[1]);
    out.push_back(DL::EndMask{});
  } else {
    for (const auto& child : box.children) emitChild(child);
  }
  if (effect->shadowColor) out.push_back(DL::EndShadow{});
  if (effect->opacity < 1) out.push_back(DL::EndLayer{});
  if (needsState) out.push_back(DL::Restore{});
}

}  // namespace

DisplayList makeDisplayList(const LayoutResult& layout) {
  DisplayList list;
  list.size = layout.size;
  if (layout.containerBackground) emit(*layout.containerBackground, list.commands, "");
  emit(layout.root, list.commands, "");
  return list;
}

std::string DisplayList::dump() const {
  using namespace ui_internal;
  std::ostringstream out;
  int depth = 0;
  for (const auto& command : commands) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, Restore> || std::is_same_v<T, EndLayer> ||
                        std::is_same_v<T, EndMask> || std::is_same_v<T, EndShadow> ||
                        std::is_same_v<T, BeginMaskShape>) {
            depth = std::max(0, depth - 1);
          }
          out << std::string(depth * 2, ' ');
          if constexpr (std::is_same_v<T, Save>) {
            out << "save";
          } else if constexpr (std::is_same_v<T, Restore>) {
            out << "restore";
          } else if constexpr (std::is_same_v<T, Concat>) {
            const auto& t = c.transform;
            out << "concat " << number(t.a) << " " << number(t.b) << " " << number(t.c) << " "
                << number(t.d) << " " << number(t.tx) << " " << number(t.ty);
          } else if constexpr (std::is_same_v<T, Clip>) {
            out << "clip " << c.path.describe() << (c.rule == FillRule::evenOdd ? " evenOdd" : "");
          } else if constexpr (std::is_same_v<T, FillPath>) {
            out << "fill " << paint(c.paint) << " " << rect(c.box)
                << (c.rule == FillRule::evenOdd ? " evenOdd" : "");
          } else if constexpr (std::is_same_v<T, StrokePath>) {
            out << "stroke " << paint(c.paint) << " width " << number(c.style.lineWidth) << " "
                << rect(c.box);
          } else if constexpr (std::is_same_v<T, DrawText>) {
            out << "text " << quoted(c.text.text) << " " << font(c.text.style.font) << " "
                << paint(c.text.paint) << " " << rect(c.box);
          } else if constexpr (std::is_same_v<T, DrawImage>) {
            out << "image " << (c.bitmap ? std::string("bitmap") : quoted(c.assetName)) << " "
                << rect(c.box);
          } else if constexpr (std::is_same_v<T, BeginLayer>) {
            out << "layer opacity " << number(c.opacity);
          } else if constexpr (std::is_same_v<T, EndLayer>) {
            out << "end layer";
          } else if constexpr (std::is_same_v<T, BeginMask>) {
            out << "mask content";
          } else if constexpr (std::is_same_v<T, BeginMaskShape>) {
            out << "mask shape";
          } else if constexpr (std::is_same_v<T, EndMask>) {
            out << "end mask";
          } else if constexpr (std::is_same_v<T, BeginShadow>) {
            out << "shadow " << color(c.color) << " radius " << number(c.radius) << " offset "
                << number(c.x) << " " << number(c.y);
          } else if constexpr (std::is_same_v<T, BackdropFilter>) {
            out << "backdrop " << c.clip.describe() << " blur " << number(c.radius)
                << " saturation " << number(c.saturation) << " scale " << number(c.scale);
            if (c.tint) out << " tint " << color(*c.tint);
          } else {
            out << "end shadow";
          }
          out << "\n";
          if constexpr (std::is_same_v<T, Save> || std::is_same_v<T, BeginLayer> ||
                        std::is_same_v<T, BeginMask> || std::is_same_v<T, BeginShadow> ||
                        std::is_same_v<T, BeginMaskShape>) {
            ++depth;
          }
        },
        command);
  }
  return out.str();
}

}  // namespace platform::ui
