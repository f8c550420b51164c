#pragma once
// The texts inside interface files: view ids and constraint texts, and how messages about a file
// quote its texts and numbers.
//
// A constraint text reads `item.attribute RELATION [item.attribute [* multiplier]] [+|- constant]
// [@priority]` or `item.attribute RELATION constant [@priority]`; InterfaceFile.h says what each
// part may be.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Expected.h"
#include "platform/uikit/NSLayoutConstraint.h"

namespace platform::uikit_internal {

// Every length, constant and multiplier of a file is at most this large, in points, so hostile
// files cannot exhaust the solver's precision.
inline constexpr double kMaxLength = 1e6;

// A view id: letters, digits, "_" and "-", not starting with a digit.
bool isIdentifier(std::string_view text);

// A text as it appears in error messages: quoted, escaped, on one line.
std::string inQuotes(std::string_view text);
// A number in messages: "16", "0.5", "1e+300".
std::string numberText(double value);

// One side of a constraint: a view id (or "root") and one of its attributes, or of its safe
// area's.
struct ConstraintSide {
  std::string item;
  bool safeArea = false;
  NSLayoutAttribute attribute = NSLayoutAttribute::notAnAttribute;
};

// A constraint as its text writes it; without a second side it sets the first to the constant.
struct ConstraintText {
  ConstraintSide first;
  NSLayoutRelation relation = NSLayoutRelation::equal;
  std::optional<ConstraintSide> second;
  double multiplier = 1;
  double constant = 0;
  UILayoutPriority priority = LayoutPriority::required;
};

// Reads one constraint text: what it writes, or the reason alone why it is no constraint (it
// breaks the grammar, or relates attributes an anchor's type could not). Its items are not looked
// up here.
Expected<ConstraintText> parseConstraint(std::string_view text);

}  // namespace platform::uikit_internal
