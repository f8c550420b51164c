// drawing() for programs that load the drawing stack as a module on first use (the module
// nivora_drawing beside the binary). The module takes the view layer, the asset catalogue, the
// JSON reader, the file reader and the aside-file writer from the program itself, so there is one
// copy of each and of their state; the program links this file in full and exports its platform
// symbols for that.
#include "platform/bundle/AssetCatalog.h"
#include "platform/bundle/Bundle.h"
#include "platform/foundation/AsideFile.h"
#include "platform/foundation/FileContents.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Drawing.h"

namespace platform::ui {
namespace {

// What the module calls in the program: naming them here keeps them linked into every program
// that loads the module, whatever else the program uses.
[[gnu::used]] const auto kLayout = static_cast<LayoutResult (*)(
    const View&, Size, const Environment&, const TextMeasurer&, const AssetSizes&)>(&layout);
[[gnu::used]] const auto kDisplayList = &makeDisplayList;
[[gnu::used]] const auto kCatalog = &AssetCatalog::main;
[[gnu::used]] const auto kAsset = &AssetCatalog::asset;
[[gnu::used]] const auto kResources = &Bundle::resourcesDirectory;
[[gnu::used]] const auto kAsideWrite = &AsideFile::write;
[[gnu::used]] const auto kAsideCommit = &AsideFile::commit;
[[gnu::used]] const auto kDescribeFileError = &describeFileError;
[[gnu::used]] const auto kReadFile = &readFile;
[[gnu::used]] const auto kParse =
    static_cast<Expected<json::Json> (*)(std::string_view, const json::ParseOptions&)>(
        &json::parse);

}  // namespace

Expected<const DrawingFunctions*> drawing() {
  static const Expected<const DrawingFunctions*> functions =
      []() -> Expected<const DrawingFunctions*> {
    Expected<void*> entry = moduleEntry("nivora_drawing", "nivora_drawing_functions");
    if (!entry) return Error{entry.error()};
    using Entry = const DrawingFunctions* (*)();
    return reinterpret_cast<Entry>(*entry)();
  }();
  return functions;
}

}  // namespace platform::ui
