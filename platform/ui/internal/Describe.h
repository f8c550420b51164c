#pragma once
// Short texts for the dumps of views, layouts and display lists: numbers with at most three
// decimals and no trailing zeros ("12", "0.5", "-19.25"), colours as "#RRGGBB" with "@alpha"
// when not opaque, alignments as "topLeading" etc. Stable: tests compare dumps as text.

#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Paint.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewNode.h"

namespace platform::ui_internal {

std::string number(double value);
std::string optional(const std::optional<double>& value);  // "-" when absent
std::string quoted(const std::string& text);
std::string rect(const ui::Rect& r);  // "(x, y, w x h)"
std::string insets(const ui::EdgeInsets& insets);
std::string alignment(const ui::Alignment& alignment);
std::string frameLimits(const ui::FrameLimits& limits);
std::string color(const ui::ColorValue& color);
std::string paint(const ui::Paint& paint);
std::string font(const ui::Font& font);
std::string textAlignment(ui::TextAlignment alignment);
std::string stackName(ui::StackAxis axis);

}  // namespace platform::ui_internal
