#include "platform/uikit/InterfaceFile.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/foundation/FileContents.h"
#include "platform/foundation/FileSystem.h"
#include "platform/ui/FontMap.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStackView.h"
#include "platform/uikit/internal/ConstraintGrammar.h"

namespace platform {
namespace {

using json::Json;
using uikit_internal::inQuotes;
using uikit_internal::kMaxLength;
using uikit_internal::numberText;

// Limits that keep hostile files from exhausting the stack or the memory (lengths are held to
// kMaxLength).
constexpr int kMaxJsonDepth = 256;
constexpr int kMaxViewDepth = 64;
// A screen is tens of views and constraints; these bound the layout work a file can ask for. Each
// distinct priority is a level of the solver's objective, which every step of solving weighs.
constexpr size_t kMaxViews = 20000;
constexpr size_t kMaxConstraints = 100000;
constexpr size_t kMaxPriorities = 64;
// An interface file is kilobytes of JSON; its pictures are small assets.
constexpr size_t kMaxInterfaceFileBytes = 16 * 1024 * 1024;
constexpr size_t kMaxImageFileBytes = 64 * 1024 * 1024;

// ---- The class registry -------------------------------------------------------------------------

struct InterfaceClass {
  InterfaceClassFactory factory;
  std::set<std::string, std::less<>> properties;
};

template <typename T>
InterfaceClass builtin() {
  return {[](const Json&) -> Expected<std::shared_ptr<UIView>> {
            return std::shared_ptr<UIView>(UIView::make<T>());
          },
          {}};
}

std::map<std::string, InterfaceProperty, std::less<>>& moduleProperties() {
  static auto* properties = new std::map<std::string, InterfaceProperty, std::less<>>();
  return *properties;
}

std::map<std::string, InterfaceClass, std::less<>>& registry() {
  // Never destroyed: other modules may register classes or load files from static objects.
  static auto* classes = new std::map<std::string, InterfaceClass, std::less<>>{
      {"UIView", builtin<UIView>()},           {"UILabel", builtin<UILabel>()},
      {"UIImageView", builtin<UIImageView>()}, {"UIButton", builtin<UIButton>()},
      {"UIStackView", builtin<UIStackView>()},
  };
  return *classes;
}

// Why a file the file names cannot be read: what is at the path when it is not a file at all.
std::string unreadable(const std::filesystem::path& file, const std::string& error,
                       std::string_view expected) {
  if (error != kNoSuchFile) return error;
  const std::optional<FileStatus> status = currentFileSystem().status(file, FollowLinks::yes);
  if (!status) return error;
  if (status->type == FileType::folder) return "a folder, not " + std::string(expected);
  if (status->type != FileType::regular) return "not a regular file";
  return error;
}

// ---- JSON text ----------------------------------------------------------------------------------

// Parses the document; an error names the line and column. A key written twice in one object is
// an error too: one of the two values would silently be lost.
Expected<Json> parseDocument(std::string_view text) {
  return json::parse(text, {.maxDepth = kMaxJsonDepth, .rejectDuplicateKeys = true});
}

// ---- Values -------------------------------------------------------------------------------------

Expected<double> numberIn(const Json& value, double min, double max) {
  Expected<double> number = json::asNumber(value);
  if (!number) return number;
  if (*number < min || *number > max) {
    return Error{"must be from " + numberText(min) + " to " + numberText(max) + ", found " +
                 numberText(*number)};
  }
  return number;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Expected<UIColor> colorValue(const Json& value) {
  Expected<std::string> text = json::asString(value);
  if (!text) return Error{text.error()};
  const std::string& s = *text;
  const bool shaped = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                      std::all_of(s.begin() + 1, s.end(), [](char c) { return hexDigit(c) >= 0; });
  if (!shaped) return Error{"expected \"#RRGGBB\" or \"#RRGGBBAA\", found " + inQuotes(s)};
  auto component = [&](size_t at) { return (hexDigit(s[at]) * 16 + hexDigit(s[at + 1])) / 255.0; };
  return UIColor{component(1), component(3), component(5), s.size() == 9 ? component(7) : 1.0};
}

template <typename E, size_t N>
Expected<E> enumValue(const Json& value, const std::pair<std::string_view, E> (&names)[N]) {
  Expected<std::string> text = json::asString(value);
  if (!text) return Error{text.error()};
  for (const auto& [name, e] : names) {
    if (name == *text) return e;
  }
  std::string known;
  for (const auto& [name, e] : names) known += (known.empty() ? "" : ", ") + std::string(name);
  return Error{"unknown value " + inQuotes(*text) + " (" + known + ")"};
}

constexpr std::pair<std::string_view, UIViewContentMode> kContentModes[] = {
    {"scaleToFill", UIViewContentMode::scaleToFill},
    {"scaleAspectFit", UIViewContentMode::scaleAspectFit},
    {"scaleAspectFill", UIViewContentMode::scaleAspectFill},
    {"redraw", UIViewContentMode::redraw},
    {"center", UIViewContentMode::center},
    {"top", UIViewContentMode::top},
    {"bottom", UIViewContentMode::bottom},
    {"left", UIViewContentMode::left},
    {"right", UIViewContentMode::right},
    {"topLeft", UIViewContentMode::topLeft},
    {"topRight", UIViewContentMode::topRight},
    {"bottomLeft", UIViewContentMode::bottomLeft},
    {"bottomRight", UIViewContentMode::bottomRight},
};
constexpr std::pair<std::string_view, NSTextAlignment> kTextAlignments[] = {
    {"left", NSTextAlignment::left},           {"center", NSTextAlignment::center},
    {"right", NSTextAlignment::right},         {"natural", NSTextAlignment::natural},
    {"justified", NSTextAlignment::justified},
};
constexpr std::pair<std::string_view, UILayoutConstraintAxis> kAxes[] = {
    {"horizontal", UILayoutConstraintAxis::horizontal},
    {"vertical", UILayoutConstraintAxis::vertical},
};
constexpr std::pair<std::string_view, UIStackView::Distribution> kDistributions[] = {
    {"fill", UIStackView::Distribution::fill},
    {"fillEqually", UIStackView::Distribution::fillEqually},
    {"fillProportionally", UIStackView::Distribution::fillProportionally},
    {"equalSpacing", UIStackView::Distribution::equalSpacing},
    {"equalCentering", UIStackView::Distribution::equalCentering},
};
constexpr std::pair<std::string_view, UIStackView::Alignment> kAlignments[] = {
    {"fill", UIStackView::Alignment::fill},
    {"leading", UIStackView::Alignment::leading},
    {"top", UIStackView::Alignment::top},
    {"firstBaseline", UIStackView::Alignment::firstBaseline},
    {"center", UIStackView::Alignment::center},
    {"trailing", UIStackView::Alignment::trailing},
    {"bottom", UIStackView::Alignment::bottom},
    {"lastBaseline", UIStackView::Alignment::lastBaseline},
};

// {"horizontal": p, "vertical": p}, either or both, each applied through `set`.
template <typename Set>
Status axisPriorities(const Json& value, Set set) {
  if (!value.is_object()) return Error{"expected an object, found " + json::typeName(value)};
  if (value.empty()) return Error{"expected \"horizontal\", \"vertical\" or both"};
  for (const auto& [key, priority] : value.items()) {
    const auto axis = key == "horizontal" ? std::optional(UILayoutConstraintAxis::horizontal)
                      : key == "vertical" ? std::optional(UILayoutConstraintAxis::vertical)
                                          : std::nullopt;
    if (!axis) return Error{"unknown axis " + inQuotes(key) + " (horizontal, vertical)"};
    Expected<double> p = numberIn(priority, 1, LayoutPriority::required);
    if (!p) return Error{inQuotes(key) + ": " + p.error()};
    set(*p, *axis);
  }
  return Status::success();
}

// ---- View properties ----------------------------------------------------------------------------

// The kinds of view a property applies to.
enum class Kind { view, label, imageView, button, stackView };

bool isKind(UIView& view, Kind kind) {
  switch (kind) {
    case Kind::view:
      return true;
    case Kind::label:
      return dynamic_cast<UILabel*>(&view) != nullptr;
    case Kind::imageView:
      return dynamic_cast<UIImageView*>(&view) != nullptr;
    case Kind::button:
      return dynamic_cast<UIButton*>(&view) != nullptr;
    case Kind::stackView:
      return dynamic_cast<UIStackView*>(&view) != nullptr;
  }
  return false;
}

struct BuildContext {
  std::filesystem::path directory;  // image paths are relative to it
};

// Applies one value to a view of the property's kind; the error is the reason alone.
using Apply = Status (*)(UIView& view, const Json& value, const BuildContext& context);

template <typename T>
T& as(UIView& view) {
  return static_cast<T&>(view);
}

Status applyFont(UIView& view, const Json& value, const BuildContext&) {
  Expected<std::string> face = json::asString(value);
  if (!face) return Error{face.error()};
  if (face->empty()) return Error{"expected a face name such as \"Roobert-SemiBold\""};
  // Without the packaged font map (no resources) any name is taken; texts then do not measure
  // anyway. The map alone answers: loading a view does not load the font library.
  if (const ui::FontMap* map = ui::packagedFontMap(); map && !map->faces.contains(*face)) {
    return Error{"no packaged face is named " + inQuotes(*face)};
  }
  auto& label = as<UILabel>(view);
  label.setFont(UIFont{*face, label.font().pointSize});
  return Status::success();
}

Status applyImage(UIView& view, const Json& value, const BuildContext& context) {
  Expected<std::string> path = json::asString(value);
  if (!path) return Error{path.error()};
  if (path->empty()) return Error{"expected a file path"};
  if (path->find('\0') != std::string::npos)
    return Error{"a file path cannot hold a NUL character"};
  const std::filesystem::path file = context.directory / *path;
  const Expected<std::string> contents = readFile(file, kMaxImageFileBytes);
  if (!contents &&
      (contents.error() == kNoSuchFile || contents.error() == largerThan(kMaxImageFileBytes))) {
    return Error{"cannot read " + inQuotes(*path) + ": " +
                 unreadable(file, contents.error(), "a picture")};
  }
  if (!contents) return Error{"cannot read " + inQuotes(*path)};
  auto image = UIImage::fromData(
      {reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size()});
  if (!image) return Error{inQuotes(*path) + " is not a PNG, JPEG or WebP picture"};
  as<UIImageView>(view).setImage(std::move(image));
  return Status::success();
}

struct Property {
  std::string_view name;
  Kind kind;
  Apply apply;
};

const Property kProperties[] = {
    {"backgroundColor", Kind::view,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto c = colorValue(j);
       if (!c) return Error{c.error()};
       v.setBackgroundColor(*c);
       return Status::success();
     }},
    {"alpha", Kind::view,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto a = numberIn(j, 0, 1);
       if (!a) return Error{a.error()};
       v.setAlpha(*a);
       return Status::success();
     }},
    {"hidden", Kind::view,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto b = json::asBoolean(j);
       if (!b) return Error{b.error()};
       v.setHidden(*b);
       return Status::success();
     }},
    {"clipsToBounds", Kind::view,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto b = json::asBoolean(j);
       if (!b) return Error{b.error()};
       v.setClipsToBounds(*b);
       return Status::success();
     }},
    {"cornerRadius", Kind::view,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto r = numberIn(j, 0, kMaxLength);
       if (!r) return Error{r.error()};
       v.layer()->setCornerRadius(*r);
       return Status::success();
     }},
    {"borderWidth", Kind::view,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto w = numberIn(j, 0, kMaxLength);
       if (!w) return Error{w.error()};
       v.layer()->setBorderWidth(*w);
       return Status::success();
     }},
    {"borderColor", Kind::view,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto c = colorValue(j);
       if (!c) return Error{c.error()};
       v.layer()->setBorderColor(*c);
       return Status::success();
     }},
    {"contentMode", Kind::view,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto m = enumValue(j, kContentModes);
       if (!m) return Error{m.error()};
       v.setContentMode(*m);
       return Status::success();
     }},
    {"userInteractionEnabled", Kind::view,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto b = json::asBoolean(j);
       if (!b) return Error{b.error()};
       v.setUserInteractionEnabled(*b);
       return Status::success();
     }},
    {"contentHuggingPriority", Kind::view,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       return axisPriorities(
           j, [&](double p, UILayoutConstraintAxis axis) { v.setContentHuggingPriority(p, axis); });
     }},
    {"compressionResistancePriority", Kind::view,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       return axisPriorities(j, [&](double p, UILayoutConstraintAxis axis) {
         v.setContentCompressionResistancePriority(p, axis);
       });
     }},
    {"text", Kind::label,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto s = json::asString(j);
       if (!s) return Error{s.error()};
       as<UILabel>(v).setText(*s);
       return Status::success();
     }},
    {"font", Kind::label, applyFont},
    {"fontSize", Kind::label,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto size = numberIn(j, 1, 1000);
       if (!size) return Error{size.error()};
       auto& label = as<UILabel>(v);
       label.setFont(UIFont{label.font().faceName, *size});
       return Status::success();
     }},
    {"textColor", Kind::label,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto c = colorValue(j);
       if (!c) return Error{c.error()};
       as<UILabel>(v).setTextColor(*c);
       return Status::success();
     }},
    {"textAlignment", Kind::label,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto a = enumValue(j, kTextAlignments);
       if (!a) return Error{a.error()};
       as<UILabel>(v).setTextAlignment(*a);
       return Status::success();
     }},
    {"numberOfLines", Kind::label,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto n = json::asInteger(j);
       if (!n) return Error{n.error()};
       if (*n < 0 || *n > INT_MAX) return Error{"must be 0 (as many as needed) or more"};
       as<UILabel>(v).setNumberOfLines(static_cast<int>(*n));
       return Status::success();
     }},
    {"image", Kind::imageView, applyImage},
    {"title", Kind::button,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto s = json::asString(j);
       if (!s) return Error{s.error()};
       as<UIButton>(v).setTitle(*s);
       return Status::success();
     }},
    {"titleColor", Kind::button,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto c = colorValue(j);
       if (!c) return Error{c.error()};
       as<UIButton>(v).setTitleColor(*c);
       return Status::success();
     }},
    {"axis", Kind::stackView,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto a = enumValue(j, kAxes);
       if (!a) return Error{a.error()};
       as<UIStackView>(v).setAxis(*a);
       return Status::success();
     }},
    {"distribution", Kind::stackView,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto d = enumValue(j, kDistributions);
       if (!d) return Error{d.error()};
       as<UIStackView>(v).setDistribution(*d);
       return Status::success();
     }},
    {"alignment", Kind::stackView,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto a = enumValue(j, kAlignments);
       if (!a) return Error{a.error()};
       as<UIStackView>(v).setAlignment(*a);
       return Status::success();
     }},
    {"spacing", Kind::stackView,
     [](UIView& v, const Json& j, const BuildContext&) -> Status {
       auto s = numberIn(j, -kMaxLength, kMaxLength);
       if (!s) return Error{s.error()};
       as<UIStackView>(v).setSpacing(*s);
       return Status::success();
     }},
};

const Property* findProperty(std::string_view name) {
  for (const auto& p : kProperties) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// A module's property of this name that the view takes, if any.
const InterfaceProperty* findModuleProperty(std::string_view name, const UIView& view) {
  if (findProperty(name)) return nullptr;  // the toolkit's own name
  const auto found = moduleProperties().find(name);
  if (found == moduleProperties().end()) return nullptr;
  const InterfaceProperty& property = found->second;
  return !property.appliesTo || property.appliesTo(view) ? &property : nullptr;
}

// ---- The view tree ------------------------------------------------------------------------------

class TreeBuilder {
 public:
  TreeBuilder(LoadedInterface& result, BuildContext context)
      : result_(result), context_(std::move(context)) {}

  // Makes the view `object` describes with its subtree; `where` names it until its id is known.
  Expected<std::shared_ptr<UIView>> build(const Json& object, const std::string& where, int depth) {
    if (depth > kMaxViewDepth) {
      return Error{where + ": views nested deeper than " + std::to_string(kMaxViewDepth) +
                   " levels"};
    }
    if (!object.is_object()) {
      return Error{where + ": expected a view object, found " + json::typeName(object)};
    }
    const auto idMember = object.find("id");
    if (idMember == object.end()) return Error{where + ": the view has no \"id\""};
    if (!idMember->is_string()) {
      return Error{where + ", property \"id\": expected a string, found " +
                   json::typeName(*idMember)};
    }
    const std::string id = idMember->get<std::string>();
    if (!uikit_internal::isIdentifier(id)) {
      return Error{where + ", property \"id\": " + inQuotes(id) +
                   " is not an id (letters, digits, \"_\" and \"-\", not starting with a digit)"};
    }
    const std::string name = "view " + inQuotes(id);
    if (id == "root" && depth > 0) return Error{name + ": the id root is kept for the top view"};
    if (result_.views.count(id) != 0) return Error{name + ": the id is used by another view"};
    if (result_.views.size() >= kMaxViews) {
      return Error{name + ": more than " + std::to_string(kMaxViews) + " views"};
    }

    const auto classMember = object.find("class");
    if (classMember == object.end()) return Error{name + ": the view has no \"class\""};
    if (!classMember->is_string()) {
      return Error{name + ", property \"class\": expected a string, found " +
                   json::typeName(*classMember)};
    }
    const std::string className = classMember->get<std::string>();
    const auto entry = registry().find(className);
    if (entry == registry().end()) return Error{name + ": unknown class " + inQuotes(className)};
    // The factory may register classes itself: keep what is needed of the entry.
    const InterfaceClass type = entry->second;
    Expected<std::shared_ptr<UIView>> made = Error{""};
    try {
      made = type.factory(object);
    } catch (const std::bad_alloc&) {
      throw;  // not the file's fault: the request fails as out of memory
    } catch (const std::exception& e) {
      // Factories read the object with the JSON library, which throws on a missing key.
      made = Error{e.what()};
    }
    if (!made) {
      return Error{name + ": class " + className +
                   " cannot be made from an interface file: " + made.error()};
    }
    std::shared_ptr<UIView> view = std::move(*made);
    // A view already in a tree, or handed out twice, would be moved out of its place.
    if (!view || view->superview() || !made_.insert(view.get()).second) {
      return Error{name + ": class " + className + " answered " +
                   (view ? "a view that is already in use" : "no view")};
    }
    result_.views.emplace(id, view);
    view->accessibilityIdentifier = id;

    for (const auto& [key, value] : object.items()) {
      if (key == "id" || key == "class" || key == "subviews") continue;
      if (type.properties.count(key) != 0) continue;
      const Property* property = findProperty(key);
      Status applied = Status::success();
      if (property && isKind(*view, property->kind)) {
        applied = property->apply(*view, value, context_);
      } else if (const InterfaceProperty* added = findModuleProperty(key, *view)) {
        applied = added->apply(*view, value);
      } else {
        return Error{name + ": unknown property " + inQuotes(key) + " for class " + className};
      }
      if (!applied) return Error{name + ", property " + inQuotes(key) + ": " + applied.error()};
    }

    const auto subviews = object.find("subviews");
    if (subviews == object.end()) return view;
    if (!subviews->is_array()) {
      return Error{name + ", property \"subviews\": expected an array, found " +
                   json::typeName(*subviews)};
    }
    auto* stack = dynamic_cast<UIStackView*>(view.get());
    for (size_t i = 0; i < subviews->size(); ++i) {
      Expected<std::shared_ptr<UIView>> child =
          build((*subviews)[i], name + ", subview " + std::to_string(i + 1), depth + 1);
      if (!child) return child;
      if (stack) {
        stack->addArrangedSubview(*child);
      } else {
        (*child)->setTranslatesAutoresizingMaskIntoConstraints(false);
        view->addSubview(*child);
      }
    }
    return view;
  }

 private:
  LoadedInterface& result_;
  BuildContext context_;
  std::set<const UIView*> made_;
};

// ---- Constraints --------------------------------------------------------------------------------

Expected<std::shared_ptr<LayoutItem>> resolve(const uikit_internal::ConstraintSide& side,
                                              const LoadedInterface& loaded) {
  std::shared_ptr<UIView> view;
  if (side.item == "root") {
    view = loaded.root;
  } else if (auto it = loaded.views.find(side.item); it != loaded.views.end()) {
    view = it->second;
  } else {
    return Error{"no view has the id " + inQuotes(side.item)};
  }
  if (side.safeArea) return std::shared_ptr<LayoutItem>(view->safeAreaLayoutGuide());
  return std::shared_ptr<LayoutItem>(view);
}

Expected<std::shared_ptr<NSLayoutConstraint>> makeConstraint(std::string_view text,
                                                             const LoadedInterface& loaded) {
  Expected<uikit_internal::ConstraintText> parsed = uikit_internal::parseConstraint(text);
  if (!parsed) return Error{parsed.error()};
  Expected<std::shared_ptr<LayoutItem>> first = resolve(parsed->first, loaded);
  if (!first) return Error{first.error()};
  std::shared_ptr<LayoutItem> second;
  if (parsed->second) {
    Expected<std::shared_ptr<LayoutItem>> resolved = resolve(*parsed->second, loaded);
    if (!resolved) return Error{resolved.error()};
    second = std::move(*resolved);
  }
  auto constraint = NSLayoutConstraint::make(
      std::move(*first), parsed->first.attribute, parsed->relation, second,
      parsed->second ? parsed->second->attribute : NSLayoutAttribute::notAnAttribute,
      parsed->second ? parsed->multiplier : 0, parsed->constant);
  constraint->setPriority(parsed->priority);
  return constraint;
}

// ---- The document -------------------------------------------------------------------------------

Expected<CGSize> sizeValue(const Json& value) {
  if (!value.is_object())
    return Error{"expected {\"width\", \"height\"}, found " + json::typeName(value)};
  double width = -1, height = -1;
  for (const auto& [key, member] : value.items()) {
    if (key != "width" && key != "height") return Error{"unknown key " + inQuotes(key)};
    Expected<double> length = numberIn(member, 0, kMaxLength);
    if (!length) return Error{inQuotes(key) + ": " + length.error()};
    (key == "width" ? width : height) = *length;
  }
  if (width < 0 || height < 0) return Error{"expected both \"width\" and \"height\""};
  return CGSize{width, height};
}

Expected<LoadedInterface> build(std::string_view text, std::optional<CGRect> rootFrame,
                                BuildContext context) {
  Expected<Json> parsed = parseDocument(text);
  if (!parsed) return Error{parsed.error()};
  const Json& document = *parsed;
  if (!document.is_object()) {
    return Error{"expected the interface as a JSON object, found " + json::typeName(document)};
  }
  for (const auto& [key, value] : document.items()) {
    if (key != "views" && key != "constraints" && key != "outlets" &&
        key != "preferredContentSize") {
      return Error{"unknown key " + inQuotes(key) +
                   " (views, constraints, outlets, preferredContentSize)"};
    }
  }

  LoadedInterface loaded;
  const auto views = document.find("views");
  if (views == document.end()) return Error{"the interface has no \"views\""};
  if (!views->is_object()) {
    return Error{"\"views\": expected the top view as an object, found " + json::typeName(*views)};
  }
  Expected<std::shared_ptr<UIView>> root =
      TreeBuilder(loaded, std::move(context)).build(*views, "the top view", 0);
  if (!root) return Error{root.error()};
  loaded.root = std::move(*root);
  loaded.root->setFrame(rootFrame ? *rootFrame : UIScreen::main().bounds());

  if (const auto constraints = document.find("constraints"); constraints != document.end()) {
    if (!constraints->is_array()) {
      return Error{"\"constraints\": expected an array of texts, found " +
                   json::typeName(*constraints)};
    }
    if (constraints->size() > kMaxConstraints) {
      return Error{"\"constraints\": more than " + std::to_string(kMaxConstraints) +
                   " constraints"};
    }
    for (size_t i = 0; i < constraints->size(); ++i) {
      const Json& member = (*constraints)[i];
      const std::string name = "constraint " + std::to_string(i + 1);
      if (!member.is_string()) {
        return Error{name + ": expected a text, found " + json::typeName(member)};
      }
      const std::string& constraintText = member.get_ref();
      auto made = makeConstraint(constraintText, loaded);
      if (!made) return Error{name + " " + inQuotes(constraintText) + ": " + made.error()};
      loaded.constraints.push_back(std::move(*made));
    }
  }

  if (const auto outlets = document.find("outlets"); outlets != document.end()) {
    if (!outlets->is_object()) {
      return Error{"\"outlets\": expected an object of outlet names and view ids, found " +
                   json::typeName(*outlets)};
    }
    for (const auto& [outlet, id] : outlets->items()) {
      const std::string name = "outlet " + inQuotes(outlet);
      if (!id.is_string()) return Error{name + ": expected a view id, found " + json::typeName(id)};
      if (loaded.views.count(id.get<std::string>()) == 0) {
        return Error{name + ": no view has the id " + inQuotes(id.get<std::string>())};
      }
      loaded.outlets.emplace(outlet, id.get<std::string>());
    }
  }

  if (const auto size = document.find("preferredContentSize"); size != document.end()) {
    Expected<CGSize> preferred = sizeValue(*size);
    if (!preferred) return Error{"\"preferredContentSize\": " + preferred.error()};
    loaded.preferredContentSize = *preferred;
  }

  // The priorities the file's constraints and content sizes are held at, the defaults included.
  std::set<double> priorities;
  for (const auto& constraint : loaded.constraints) priorities.insert(constraint->priority());
  for (const auto& [id, view] : loaded.views) {
    for (const auto axis : {UILayoutConstraintAxis::horizontal, UILayoutConstraintAxis::vertical}) {
      priorities.insert(view->contentHuggingPriority(axis));
      priorities.insert(view->contentCompressionResistancePriority(axis));
    }
  }
  if (priorities.size() > kMaxPriorities) {
    return Error{"the constraints and content sizes use " + std::to_string(priorities.size()) +
                 " different priorities; at most " + std::to_string(kMaxPriorities)};
  }

  // Only a file that loads whole touches the layout engine's constraints.
  NSLayoutConstraint::activate(loaded.constraints);
  return loaded;
}

}  // namespace

Expected<LoadedInterface> loadInterface(std::string_view json, std::optional<CGRect> rootFrame) {
  return build(json, rootFrame, BuildContext{});
}

Expected<LoadedInterface> loadInterfaceFile(const std::filesystem::path& file,
                                            std::optional<CGRect> rootFrame) {
  const Expected<std::string> text = readFile(file, kMaxInterfaceFileBytes);
  if (!text && (text.error() == kNoSuchFile || text.error() == largerThan(kMaxInterfaceFileBytes)))
    return Error{file.string() +
                 ": cannot be read: " + unreadable(file, text.error(), "an interface file")};
  if (!text) return Error{file.string() + ": cannot be read"};
  Expected<LoadedInterface> loaded = build(*text, rootFrame, BuildContext{file.parent_path()});
  if (!loaded) return Error{file.string() + ": " + loaded.error()};
  return loaded;
}

void registerInterfaceClass(const std::string& className, InterfaceClassFactory factory,
                            std::vector<std::string> properties) {
  if (!factory) return;  // a class without a factory could never be made
  registry()[className] =
      InterfaceClass{std::move(factory), {properties.begin(), properties.end()}};
}

bool isInterfaceClassRegistered(const std::string& className) {
  return registry().count(className) != 0;
}

void registerInterfaceProperty(InterfaceProperty property) {
  if (!property.apply) return;  // a property that sets nothing would pass a typo
  moduleProperties()[property.name] = std::move(property);
}

Expected<UIColor> interfaceColor(const json::Json& value) { return colorValue(value); }

Expected<double> interfaceNumber(const json::Json& value, double min, double max) {
  return numberIn(value, min, max);
}

}  // namespace platform
