#pragma once
// Interface files: a view tree, its constraints and a controller's outlets in one JSON document,
// the stand-in for the platform's interface editor files.
//
//   {
//     "preferredContentSize": {"width": 320, "height": 300},        (optional)
//     "views": {"id": "root", "class": "UIView", "backgroundColor": "#101018",
//               "subviews": [
//                 {"id": "title", "class": "UILabel", "text": "Full moon", "font":
//                 "Roobert-SemiBold",
//                  "fontSize": 20, "textColor": "#FFFFFF", "numberOfLines": 0},
//                 {"id": "image", "class": "UIImageView", "contentMode": "scaleAspectFill"}]},
//     "constraints": ["title.top == root.safeArea.top + 16",
//                     "title.leading == root.leading + 16", "image.height == image.width * 0.5",
//                     "button.width >= 44 @750"],
//     "outlets": {"label": "title", "imageView": "image"}
//   }
//
// Views: every view has an "id" (letters, digits, "_" and "-", not starting with a digit; unique;
// "root" only for the top view) and a "class"; "subviews" lists its subviews in order. Every view
// made from a file has translatesAutoresizingMaskIntoConstraints false, except the root, which
// keeps its frame (a controller's root view fills its window), and its accessibilityIdentifier is
// its id. Keys every view takes: backgroundColor, borderColor ("#RRGGBB" or "#RRGGBBAA"), alpha
// (0...1), hidden, clipsToBounds, userInteractionEnabled, cornerRadius, borderWidth, contentMode
// (a UIViewContentMode name), contentHuggingPriority and compressionResistancePriority
// ({"horizontal": 1...1000, "vertical": 1...1000}, either or both). Keys by kind of view (a
// registered subclass takes those of the toolkit class it derives from):
//   labels       text, font (a packaged face name; absent: the system face), fontSize (default
//                17), textColor, textAlignment (left, center, right, natural, justified),
//                numberOfLines (0: as many as the text needs)
//   image views  image (a PNG, JPEG or WebP file, relative to the interface file; at one pixel a
//                point)
//   buttons      title, titleColor
//   stack views  axis (horizontal, vertical), distribution (fill, fillEqually, fillProportionally,
//                equalSpacing, equalCentering), alignment (fill, leading, top, firstBaseline,
//                center, trailing, bottom, lastBaseline), spacing; its "subviews" are its
//                arranged subviews
// Any other key is an error, so that typos do not go unnoticed.
//
// Constraints: a text reads `item.attribute RELATION [item.attribute [* multiplier]] [+|- constant]
// [@priority]` or `item.attribute RELATION constant [@priority]` (the constant form for width and
// height only). Items are view ids, `root` (the top view, whatever its id), or either followed by
// `.safeArea` for its safe-area guide; attributes top, bottom, leading, trailing, left, right,
// centerX, centerY, width, height; relations ==, >= and <=; priorities 1...1000 (default 1000).
// Numbers may have a fraction and a leading minus; spaces are free. Positions relate only to
// positions of the same axis (and leading/trailing not to left/right), sizes only to sizes. They
// are activated in file order; one that contradicts required constraints already there is dropped
// and logged by the layout engine, which is not a load error.
//
// Classes are made through a registry: the toolkit's own classes (UIView, UILabel, UIImageView,
// UIButton, UIStackView) are there, other modules add theirs (registerInterfaceClass); a class may
// refuse to be made from a file with a reason. Modules add properties too
// (registerInterfaceProperty), for every view or for their own classes, read with the same value
// rules (interfaceColor, interfaceNumber) and named in errors as the toolkit's are.
//
// Errors: the first failure, in one line, names what is at fault: "line 3: malformed JSON: ..."
// (the line of the JSON text), "view \"title\", property \"fontSize\": ...", "constraint 3
// \"a.top == b.leading\": ..." (counted from 1), "outlet \"label\": ...". loadInterfaceFile puts
// the file's path in front. Nothing is built or activated when the file fails.
//
// Main thread only.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Expected.h"
#include "platform/foundation/Json.h"
#include "platform/uikit/UIView.h"

namespace platform {

struct LoadedInterface {
  std::shared_ptr<UIView> root;
  std::map<std::string, std::shared_ptr<UIView>> views;          // by id, the root included
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints;  // in file order, activated
  std::map<std::string, std::string> outlets;                    // outlet name -> view id
  std::optional<CGSize> preferredContentSize;
};

// Reads and builds an interface file. `rootFrame`: the root view's frame (default: the main
// screen's bounds). loadInterface reads the text itself; its image paths are relative to the
// current directory.
Expected<LoadedInterface> loadInterfaceFile(const std::filesystem::path& file,
                                            std::optional<CGRect> rootFrame = std::nullopt);
Expected<LoadedInterface> loadInterface(std::string_view json,
                                        std::optional<CGRect> rootFrame = std::nullopt);

// Makes a view of a class from a file: gets the view's JSON object (for its own properties) and
// answers a new view, or an error whose message says why the class cannot be made from a file.
// The factory only makes the view and reads its class's own keys, which it names in
// `properties` (so that they are not taken for typos); the loader then applies the keys every
// view takes and those of the toolkit class the view derives from. Registering a name again
// replaces the class.
using InterfaceClassFactory =
    std::function<Expected<std::shared_ptr<UIView>>(const json::Json& object)>;
void registerInterfaceClass(const std::string& className, InterfaceClassFactory factory,
                            std::vector<std::string> properties = {});
bool isInterfaceClassRegistered(const std::string& className);

// A property a module adds to files: `apply` reads the value and sets it on the view, or answers
// why the value is wrong (the loader puts the view and the property in front). `appliesTo` says
// which views take it (none: every view), so that the key on any other view is still an unknown
// property. The toolkit's own properties come first: a module's of the same name is never used.
// Registering a name again replaces the property.
struct InterfaceProperty {
  std::string name;
  std::function<bool(const UIView& view)> appliesTo;
  std::function<Status(UIView& view, const json::Json& value)> apply;
};
void registerInterfaceProperty(InterfaceProperty property);

// The value rules of files, for modules' properties: a colour "#RRGGBB" or "#RRGGBBAA"; a number
// from `min` to `max`. The errors read like the toolkit's own.
Expected<UIColor> interfaceColor(const json::Json& value);
Expected<double> interfaceNumber(const json::Json& value, double min, double max);

}  // namespace platform
