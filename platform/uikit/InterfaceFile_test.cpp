#include "platform/uikit/InterfaceFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "platform/foundation/TemporaryDirectory.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStackView.h"
#include "platform/uikit/ViewRendering.h"
#include "platform/uikit/internal/TestViews.h"

namespace platform {
namespace {

using uikit_internal::expectRect;
using uikit_internal::LayoutEngine;
using uikit_internal::TestScreen;

// A label of a fixed size, made from files as "BadgeLabel" with its own key "size": [w, h].
class BadgeLabel : public UILabel {
 public:
  CGSize size;
  CGSize intrinsicContentSize() override { return size; }
};

void registerTestClasses() {
  registerInterfaceClass("BadgeLabel",
                         [](const json::Json& object) -> Expected<std::shared_ptr<UIView>> {
                           auto badge = UIView::make<BadgeLabel>();
                           const json::Json& size = object.at("size");
                           badge->size = {size.at(0).get<double>(), size.at(1).get<double>()};
                           return std::shared_ptr<UIView>(badge);
                         },
                         {"size"});
  registerInterfaceClass("CodeOnlyView",
                         [](const json::Json&) -> Expected<std::shared_ptr<UIView>> {
                           return Error{"CodeOnlyView is built in code only"};
                         });
  static const auto shared = UIView::make<UIView>();
  registerInterfaceClass(
      "SingletonView",
      [](const json::Json&) -> Expected<std::shared_ptr<UIView>> { return shared; });
}

// A document whose top view "root" holds `subviews`; `rest` continues the top-level object.
std::string document(std::string_view subviews, std::string_view rest = "") {
  return R"({"views":{"id":"root","class":"UIView","subviews":)" + std::string(subviews) + "}" +
         std::string(rest) + "}";
}
const char* const kAB = R"([{"id":"a","class":"UIView"},{"id":"b","class":"UIView"}])";
std::string constraints(std::string_view list) {
  return document(kAB, R"(,"constraints":)" + std::string(list));
}
std::string label(std::string_view properties) {
  return document(R"([{"id":"title","class":"UILabel",)" + std::string(properties) + "}]");
}

// Running out of memory while making a view is no fault of the file: it reaches the host's guard
// (a failed request, "out of memory") rather than reading as a class that cannot be made.
TEST(InterfaceFileTest, RunningOutOfMemoryIsNotReportedAsAFaultOfTheFile) {
  TestScreen screen;
  registerInterfaceClass("GreedyView", [](const json::Json&) -> Expected<std::shared_ptr<UIView>> {
    throw std::bad_alloc();
  });
  EXPECT_THROW(loadInterface(document(R"([{"id":"a","class":"GreedyView"}])")), std::bad_alloc);
}

// A module's property applies to the views it names, after the toolkit's own keys, with errors
// named like theirs; it never takes over a toolkit key.
TEST(InterfaceFileTest, ModulesAddPropertiesForTheViewsTheyChoose) {
  TestScreen screen;
  registerTestClasses();
  registerInterfaceProperty(
      {"badgeTint", [](const UIView& v) { return dynamic_cast<const BadgeLabel*>(&v) != nullptr; },
       [](UIView& view, const json::Json& value) -> Status {
         auto color = interfaceColor(value);
         if (!color) return Error{color.error()};
         static_cast<UILabel&>(view).setTextColor(*color);
         return Status::success();
       }});
  registerInterfaceProperty({"alpha", nullptr, [](UIView&, const json::Json&) -> Status {
                               return Error{"the toolkit's own alpha is meant"};
                             }});
  auto loaded = loadInterface(document(
      R"([{"id":"b","class":"BadgeLabel","size":[4,4],"badgeTint":"#00FF00","alpha":0.5}])"));
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  auto& badge = static_cast<UILabel&>(*loaded->views.at("b"));
  EXPECT_EQ(badge.textColor().green, 1);
  EXPECT_EQ(badge.alpha(), 0.5);
  for (
      const auto& [view, error] : {
          std::pair{R"([{"id":"v","class":"UIView","badgeTint":"#00FF00"}])",
                    R"(view "v": unknown property "badgeTint" for class UIView)"},
          std::pair{
              R"([{"id":"b","class":"BadgeLabel","size":[4,4],"badgeTint":"green"}])",
              R"(view "b", property "badgeTint": expected "#RRGGBB" or "#RRGGBBAA", found "green")"},
      }) {
    auto failed = loadInterface(document(view));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), error);
  }
}

TEST(InterfaceFileTest, MalformedFilesSayWhatIsAtFault) {
  TestScreen screen;
  registerTestClasses();
  // Files that ask for more layout work than any screen: views, constraints, priorities.
  std::string manyViews = "[";
  for (int i = 0; i <= 20000; ++i)
    manyViews +=
        std::string(i ? "," : "") + R"({"id":"v)" + std::to_string(i) + R"(","class":"UIView"})";
  manyViews += "]";
  std::string manyConstraints = "[", manyPriorities = "[";
  for (int i = 0; i <= 100000; ++i)
    manyConstraints += std::string(i ? "," : "") + R"("a.top == b.top")";
  for (int i = 0; i < 70; ++i)
    manyPriorities += std::string(i ? "," : "") + R"("a.width >= )" + std::to_string(i) + " @" +
                      std::to_string(100 + i) + R"(")";
  manyConstraints += "]";
  manyPriorities += "]";
  std::string deepViews = R"({"id":"v0","class":"UIView"})";
  for (int i = 1; i <= 65; ++i) {
    deepViews =
        R"({"id":"v)" + std::to_string(i) + R"(","class":"UIView","subviews":[)" + deepViews + "]}";
  }
  struct Case {
    const char* what;
    std::string json;
    std::vector<std::string> mentions;
  } cases[] = {
      {"bad literal",
       "{\n  \"views\": {\n    \"id\": x\n  }\n}",
       {"malformed JSON at line 3, column 11: unexpected 'x'"}},
      {"cut short",
       "{\"views\":\n{\"id\":\"root\",\n",
       {"malformed JSON at line 3, column 1: unexpected end"}},
      {"NUL byte",
       std::string("{\n\"views\":\0{}}", 14),
       {"malformed JSON at line 2, column 9: NUL byte"}},
      {"deep nesting",
       "\n" + std::string(100000, '['),
       {"at line 2, column 257: nested deeper than 256 levels"}},
      {"key twice", label(R"("text":"a","text":"b")"), {R"("text" is written twice)"}},
      {"not an object", "[]", {"JSON object", "array"}},
      {"unknown top-level key",
       document("[]", R"(,"constraint":[])"),
       {R"(unknown key "constraint")"}},
      {"no views", R"({"outlets":{}})", {R"(no "views")"}},
      {"views as an array", R"({"views":[]})", {R"("views")", "array"}},
      {"no id", document(R"([{"class":"UIView"}])"), {"subview 1", R"(no "id")"}},
      {"id not a text", document(R"([{"id":7,"class":"UIView"}])"), {R"(property "id")", "number"}},
      {"id not an identifier",
       document(R"([{"id":"1a","class":"UIView"}])"),
       {R"("1a" is not an id)"}},
      {"empty id", document(R"([{"id":"","class":"UIView"}])"), {R"("" is not an id)"}},
      {"duplicate id",
       document(R"([{"id":"a","class":"UIView"},{"id":"a","class":"UIView"}])"),
       {R"(view "a": the id is used by another view)"}},
      {"root below the top",
       document(R"([{"id":"root","class":"UIView"}])"),
       {R"(view "root": the id root is kept for the top view)"}},
      {"no class", document(R"([{"id":"a"}])"), {R"(view "a": the view has no "class")"}},
      {"unknown class",
       document(R"([{"id":"list","class":"UITableView"}])"),
       {R"(view "list": unknown class "UITableView")"}},
      {"unknown property", label(R"("txt":"Hi")"), {R"(view "title": unknown property "txt")"}},
      {"label key on a plain view",
       document(R"([{"id":"a","class":"UIView","text":"Hi"}])"),
       {R"(view "a": unknown property "text" for class UIView)"}},
      {"wrong type",
       label(R"("fontSize":"big")"),
       {R"(view "title", property "fontSize": expected a number, found string)"}},
      {"number beyond a double",
       "{\"views\":\n{\"id\":\"t\",\"class\":\"UILabel\",\n\"fontSize\":1e400}}",
       {"malformed JSON at line 3, column 12: number too large for a double: 1e400"}},
      {"huge number",
       label(R"("fontSize":1e300)"),
       {R"(property "fontSize": must be from 1 to 1000, found 1e+300)"}},
      {"font size out of range",
       label(R"("fontSize":0)"),
       {R"(property "fontSize": must be from 1 to 1000)"}},
      {"fractional line count", label(R"("numberOfLines":1.5)"), {R"(property "numberOfLines")"}},
      {"negative line count", label(R"("numberOfLines":-1)"), {R"(property "numberOfLines")"}},
      {"unknown face",
       label(R"("font":"Roobert-Semibold")"),
       {R"(property "font": no packaged face is named "Roobert-Semibold")"}},
      {"short colour", label(R"("textColor":"#FFF")"), {R"(property "textColor")", "#RRGGBB"}},
      {"colour not hex",
       document(R"([{"id":"a","class":"UIView","backgroundColor":"#GG0000"}])"),
       {R"(view "a", property "backgroundColor")"}},
      {"alpha above 1",
       document(R"([{"id":"a","class":"UIView","alpha":2}])"),
       {R"(property "alpha": must be from 0 to 1)"}},
      {"unknown enum name",
       document(R"([{"id":"a","class":"UIView","contentMode":"fit"}])"),
       {R"(property "contentMode": unknown value "fit")", "scaleAspectFit"}},
      {"unknown text alignment",
       label(R"("textAlignment":"middle")"),
       {R"(property "textAlignment")"}},
      {"unknown stack axis",
       document(R"([{"id":"s","class":"UIStackView","axis":"diagonal"}])"),
       {R"(view "s", property "axis")"}},
      {"hugging priority too high",
       document(R"([{"id":"a","class":"UIView","contentHuggingPriority":{"horizontal":2000}}])"),
       {R"(property "contentHuggingPriority": "horizontal": must be from 1 to 1000)"}},
      {"hugging axis unknown",
       document(R"([{"id":"a","class":"UIView","compressionResistancePriority":{"up":1}}])"),
       {R"(property "compressionResistancePriority": unknown axis "up")"}},
      {"subviews not an array",
       document(R"({"id":"a"})"),
       {R"(property "subviews": expected an array)"}},
      {"views nested too deep", document("[" + deepViews + "]"), {"nested deeper than 64"}},
      {"too many views", document(manyViews), {R"(view "v19999": more than 20000 views)"}},
      {"too many constraints",
       constraints(manyConstraints),
       {R"("constraints": more than 100000 constraints)"}},
      {"too many priorities",
       constraints(manyPriorities),
       {"use 72 different priorities; at most 64"}},
      {"factory that throws",
       document(R"([{"id":"b","class":"BadgeLabel"}])"),
       {R"(view "b": class BadgeLabel cannot be made from an interface file:)", "size"}},
      {"factory answers a view twice",
       document(R"([{"id":"a","class":"SingletonView"},{"id":"b","class":"SingletonView"}])"),
       {R"(view "b": class SingletonView answered a view that is already in use)"}},
      {"constraints not an array", constraints(R"({})"), {R"("constraints": expected an array)"}},
      {"constraint not a text",
       constraints(R"(["a.top == b.top", 5])"),
       {"constraint 2: expected a text"}},
      {"axes mixed",
       constraints(R"(["a.top == b.top", "a.top == b.leading"])"),
       {R"(constraint 2 "a.top == b.leading": cannot relate a y-axis attribute (top) to an x-axis)"}},
      {"unknown item",
       constraints(R"(["a.top == c.top"])"),
       {R"(constraint 1 "a.top == c.top": no view has the id "c")"}},
      {"empty constraint", constraints(R"([""])"), {R"(constraint 1 "": expected a view id)"}},
      {"unknown outlet view",
       document(kAB, R"(,"outlets":{"label":"title"})"),
       {R"(outlet "label": no view has the id "title")"}},
      {"outlet not a text", document(kAB, R"(,"outlets":{"label":1})"), {R"(outlet "label")"}},
      {"size without height",
       document("[]", R"(,"preferredContentSize":{"width":3})"),
       {R"("preferredContentSize")", "height"}},
      {"negative size",
       document("[]", R"(,"preferredContentSize":{"width":-3,"height":3})"),
       {R"("preferredContentSize": "width")"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto loaded = loadInterface(c.json);
    ASSERT_FALSE(loaded.ok());
    for (const auto& mention : c.mentions) {
      EXPECT_NE(loaded.error().find(mention), std::string::npos) << loaded.error();
    }
    EXPECT_EQ(loaded.error().find('\n'), std::string::npos) << loaded.error();
  }
  // Nothing of a failed file reached the engine.
  screen.window->layoutIfNeeded();
  EXPECT_TRUE(screen.log.empty());
}

TEST(InterfaceFileTest, ARegisteredClassThatRefusesFailsTheLoadInOrder) {
  registerTestClasses();
  ASSERT_TRUE(isInterfaceClassRegistered("CodeOnlyView"));
  EXPECT_FALSE(isInterfaceClassRegistered("UITableView"));
  auto loaded = loadInterface(document(R"([{"id":"x","class":"CodeOnlyView"}])"));
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(),
            "view \"x\": class CodeOnlyView cannot be made from an interface file: CodeOnlyView is "
            "built in code only");
}

TEST(InterfaceFileTest, AGoodFileBuildsTheTreeAndSolvesToItsFrames) {
  TestScreen screen;  // iphone-15: 393 x 852, safe area 59 at the top, 34 at the bottom
  registerTestClasses();
  auto loaded = loadInterface(R"({
    "views": {"id": "screen", "class": "UIView", "backgroundColor": "#10101880", "subviews": [
      {"id": "header", "class": "UIView", "backgroundColor": "#FF0000", "cornerRadius": 8,
       "borderWidth": 1, "borderColor": "#00FF00", "clipsToBounds": true, "alpha": 0.5},
      {"id": "row", "class": "UIStackView", "axis": "horizontal", "distribution": "fillEqually",
       "spacing": 10, "subviews": [
         {"id": "a", "class": "UIView"}, {"id": "b", "class": "UIView", "hidden": false},
         {"id": "c", "class": "UIImageView", "contentMode": "scaleAspectFill"}]},
      {"id": "badge", "class": "BadgeLabel", "size": [41, 20], "text": "New",
       "textAlignment": "center", "numberOfLines": 2, "font": "Roobert-SemiBold", "fontSize": 12,
       "contentHuggingPriority": {"horizontal": 300},
       "compressionResistancePriority": {"vertical": 800}}]},
    "constraints": [
      "header.top == root.safeArea.top + 16", "header.leading == root.leading+16",
      "header.trailing == screen.trailing - 16", "header.height == header.width * 0.5 - 0.5",
      "row.top == header.bottom + 8", "row.leading == header.leading",
      "row.trailing == header.trailing", "row.height == 50",
      "badge.centerX == root.centerX", "badge.bottom == root.safeArea.bottom - 10",
      "badge.width == 200 @200"],
    "outlets": {"headerView": "header", "first": "a"},
    "preferredContentSize": {"width": 320, "height": 240.5}
  })",
                              screen.window->bounds());
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  screen.window->addSubview(loaded->root);

  const std::vector<std::string> ids = {"screen", "header", "row", "a", "b", "c", "badge"};
  ASSERT_EQ(loaded->views.size(), ids.size());
  for (const auto& id : ids) {
    SCOPED_TRACE(id);
    const auto& view = loaded->views.at(id);
    EXPECT_EQ(view->accessibilityIdentifier, id);
    EXPECT_EQ(view->translatesAutoresizingMaskIntoConstraints(), view == loaded->root);
  }
  EXPECT_EQ(loaded->root, loaded->views.at("screen"));
  EXPECT_EQ(loaded->root->subviews(),
            (std::vector{loaded->views.at("header"), loaded->views.at("row"),
                         loaded->views.at("badge")}));
  auto row = std::dynamic_pointer_cast<UIStackView>(loaded->views.at("row"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->arrangedSubviews(),
            (std::vector{loaded->views.at("a"), loaded->views.at("b"), loaded->views.at("c")}));
  EXPECT_EQ(row->distribution(), UIStackView::Distribution::fillEqually);
  EXPECT_EQ(row->spacing(), 10);

  // Properties reached the views and their layers.
  EXPECT_EQ(loaded->root->backgroundColor(),
            (UIColor{16 / 255.0, 16 / 255.0, 24 / 255.0, 128 / 255.0}));
  const auto& header = loaded->views.at("header");
  EXPECT_EQ(header->layer()->cornerRadius(), 8);
  EXPECT_EQ(header->layer()->borderWidth(), 1);
  EXPECT_EQ(header->layer()->borderColor(), (UIColor{0, 1, 0, 1}));
  EXPECT_TRUE(header->clipsToBounds());
  EXPECT_EQ(header->alpha(), 0.5);
  EXPECT_EQ(loaded->views.at("c")->contentMode(), UIViewContentMode::scaleAspectFill);
  auto badge = std::dynamic_pointer_cast<BadgeLabel>(loaded->views.at("badge"));
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->text(), "New");
  EXPECT_EQ(badge->font(), (UIFont{"Roobert-SemiBold", 12}));
  EXPECT_EQ(badge->textAlignment(), NSTextAlignment::center);
  EXPECT_EQ(badge->numberOfLines(), 2);
  EXPECT_EQ(badge->contentHuggingPriority(UILayoutConstraintAxis::horizontal), 300);
  EXPECT_EQ(badge->contentCompressionResistancePriority(UILayoutConstraintAxis::vertical), 800);
  EXPECT_EQ(loaded->outlets,
            (std::map<std::string, std::string>{{"headerView", "header"}, {"first", "a"}}));
  EXPECT_EQ(loaded->preferredContentSize, (CGSize{320, 240.5}));

  // `root` names the top view whatever its id; descriptions use the ids.
  ASSERT_EQ(loaded->constraints.size(), 11u);
  EXPECT_EQ(loaded->constraints[1]->description(), "header.leading == screen.leading + 16");
  EXPECT_EQ(loaded->constraints[0]->secondItem(), loaded->root->safeAreaLayoutGuide());
  for (const auto& c : loaded->constraints) EXPECT_TRUE(c->isActive()) << c->description();

  expectRect(screen.frameOf(*loaded->root), {0, 0, 393, 852}, "screen");
  expectRect(screen.frameOf(*header), {16, 75, 361, 180}, "header");
  expectRect(screen.frameOf(*row), {16, 263, 361, 50}, "row");
  const double third = (361 - 20) / 3.0;
  expectRect(screen.frameOf(*loaded->views.at("a")), {16, 263, third, 50}, "a");
  expectRect(screen.frameOf(*loaded->views.at("b")), {16 + third + 10, 263, third, 50}, "b");
  expectRect(screen.frameOf(*loaded->views.at("c")), {16 + 2 * third + 20, 263, third, 50}, "c");
  // The weak width gives way to the badge's own size.
  expectRect(screen.frameOf(*badge), {176, 788, 41, 20}, "badge");
  EXPECT_TRUE(screen.log.empty()) << screen.log.front();
}

// What the texts say is read by the constraint grammar (ConstraintGrammar_test.cpp); here, that
// their items resolve and what they say reaches the constraint.
TEST(InterfaceFileTest, ConstraintTextsResolveTheirItemsAndBecomeActiveConstraints) {
  TestScreen screen;
  using R = NSLayoutRelation;
  using A = NSLayoutAttribute;
  struct Case {
    const char* text;
    R relation;
    A first, second;
    const char* secondItem;  // "" for none, "safe" for root's safe area
    double multiplier, constant, priority;
  } cases[] = {
      {"a.width == b.width * 0.5 + 8 @750", R::equal, A::width, A::width, "b", 0.5, 8, 750},
      {"a.height <= 44.25 @999.5", R::lessThanOrEqual, A::height, A::notAnAttribute, "", 0, 44.25,
       999.5},
      {"a.centerX == root.safeArea.centerX * -1.5", R::equal, A::centerX, A::centerX, "safe", -1.5,
       0, 1000},
      {"a.right <= root.left + 3", R::lessThanOrEqual, A::right, A::left, "root", 1, 3, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto loaded = loadInterface(constraints("[" + json::Json(c.text).dump() + "]"));
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_EQ(loaded->constraints.size(), 1u);
    const auto& made = *loaded->constraints[0];
    EXPECT_EQ(made.firstItem(), loaded->views.at("a"));
    EXPECT_EQ(made.firstAttribute(), c.first);
    EXPECT_EQ(made.relation(), c.relation);
    EXPECT_EQ(made.secondAttribute(), c.second);
    const std::string second = c.secondItem;
    const std::shared_ptr<LayoutItem> expected =
        second.empty()     ? nullptr
        : second == "safe" ? std::shared_ptr<LayoutItem>(loaded->root->safeAreaLayoutGuide())
                           : std::shared_ptr<LayoutItem>(loaded->views.at(second));
    EXPECT_EQ(made.secondItem(), expected);
    EXPECT_DOUBLE_EQ(made.multiplier(), c.multiplier);
    EXPECT_DOUBLE_EQ(made.constant(), c.constant);
    EXPECT_DOUBLE_EQ(made.priority(), c.priority);
    EXPECT_TRUE(made.isActive());
  }
}

TEST(InterfaceFileTest, ContradictoryConstraintsLoadAndTheLaterOneIsDropped) {
  TestScreen screen;
  auto loaded = loadInterface(constraints(R"(["a.width == 10", "a.width == 20"])"));
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(LayoutEngine::main().takeConflicts(), std::vector<std::string>{"a.width == 20"});
  ASSERT_EQ(screen.log.size(), 1u);
  EXPECT_NE(screen.log[0].find("a.width == 10"), std::string::npos) << screen.log[0];
}

TEST(InterfaceFileTest, FilesFindPicturesBesideThemAndNameWhatTheyCannotRead) {
  TestScreen screen;
  ScopedTemporaryDirectory folder("nivora-interface");
  ASSERT_TRUE(folder.ok());
  auto swatch = UIView::make<UIView>(CGRect{0, 0, 6, 4});
  swatch->setBackgroundColor(UIColor{1, 0, 0, 1});
  std::filesystem::create_directories(folder.path() / "art");
  ASSERT_TRUE(renderViewPNG(*swatch, 2, folder.path() / "art" / "swatch.png").ok());
  std::ofstream(folder.path() / "art" / "notes.png") << "not a picture";
  auto write = [&](const std::string& name, const std::string& image) {
    auto path = folder.path() / name;
    std::ofstream(path) << document(R"([{"id":"logo","class":"UIImageView","image":")" + image +
                                    "\"}]");
    return path;
  };

  auto loaded = loadInterfaceFile(write("good.json", "art/swatch.png"), CGRect{0, 0, 100, 100});
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  auto logo = std::dynamic_pointer_cast<UIImageView>(loaded->views.at("logo"));
  ASSERT_TRUE(logo && logo->image());
  EXPECT_EQ(logo->image()->size(), (CGSize{12, 8}));  // decoded at one pixel a point
  EXPECT_EQ(loaded->root->frame(), (CGRect{0, 0, 100, 100}));

  struct Case {
    std::string file;
    std::string mentions;
  } cases[] = {
      {write("missing.json", "art/none.png").string(),
       R"(view "logo", property "image": cannot read "art/none.png")"},
      {write("notes.json", "art/notes.png").string(),
       R"(view "logo", property "image": "art/notes.png" is not a PNG)"},
      // A NUL would cut the path short at the file system: this names no file, not the swatch.
      {write("nul.json", R"(art/swatch.png\u0000.txt)").string(),
       R"(view "logo", property "image": a file path cannot hold a NUL character)"},
      {(folder.path() / "absent.json").string(), "absent.json: cannot be read: no such file"},
      {(folder.path() / "art").string(), "art: cannot be read: a folder, not an interface file"},
      {write("folder.json", "art").string(),
       R"(view "logo", property "image": cannot read "art": a folder, not a picture)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto failed = loadInterfaceFile(c.file);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().rfind(c.file, 0), 0u) << failed.error();  // the path comes first
    EXPECT_NE(failed.error().find(c.mentions), std::string::npos) << failed.error();
  }
}

}  // namespace
}  // namespace platform
