#include "tools/gallery/GalleryPage.h"

#include <cstring>

#include "platform/foundation/AsideFile.h"

namespace nivora::tools {

namespace page {
// The page's styles and scripts (tools/gallery/page/), carried by the program.
extern const std::string_view kStyle;
extern const std::string_view kCommonScript;
extern const std::string_view kIndexScript;
extern const std::string_view kCompareScript;
}  // namespace page

using platform::Error;
using Json = platform::json::Json;

namespace {

std::string document(std::string_view title, std::string_view body, std::string_view dataId,
                     const Json& data, std::string_view script) {
  std::string html = "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  // No icon: a browser would otherwise ask for /favicon.ico.
  html += "<link rel=\"icon\" href=\"data:,\">\n<title>";
  html += title;
  html += "</title>\n<style>";
  html += page::kStyle;
  html += "</style>\n</head>\n<body>\n";
  html += body;
  html += "\n<script type=\"application/json\" id=\"";
  html += dataId;
  html += "\">";
  html += scriptSafeJson(data);
  html += "</script>\n<script>";
  html += page::kCommonScript;
  html += script;
  html += "</script>\n</body>\n</html>\n";
  return html;
}

}  // namespace

platform::Status writeGalleryFile(const std::filesystem::path& file, std::string_view text) {
  if (const platform::Status written = platform::writeFileAtomically(file, text); !written) {
    return Error{"cannot write " + file.string() + ": " + written.error()};
  }
  return {};
}

std::string scriptSafeJson(const Json& json) {
  const std::string text = json.dump();
  std::string safe;
  safe.reserve(text.size());
  for (char c : text) {
    if (c == '<') {
      safe += "\\u003c";
    } else if (c == '>') {
      safe += "\\u003e";
    } else if (c == '&') {
      safe += "\\u0026";
    } else {
      safe += c;
    }
  }
  return safe;
}

Json indexPageData(const std::vector<GalleryPicture>& pictures, const Json& about,
                   const std::vector<std::string>& failures, const Json& names,
                   const std::optional<CompareSummary>& compare) {
  Json data;
  data["about"] = about;
  data["pictures"] = Json::array();
  for (const GalleryPicture& picture : pictures) data["pictures"].push_back(toJson(picture));
  data["failures"] = Json::array();
  for (const std::string& failure : failures) data["failures"].push_back(failure);
  data["names"] = names;
  if (compare) {
    data["compare"]["page"] = compare->page;
    data["compare"]["changed"] = Json::array();
    for (const std::string& id : compare->changed) data["compare"]["changed"].push_back(id);
  }
  return data;
}

std::string indexPageHtml(const Json& data) {
  constexpr std::string_view body =
      "<header><div class=\"title-row\"><h1>Nivora gallery</h1>"
      "<span class=\"about\" id=\"about\"></span>"
      "<span class=\"status\" id=\"status\" role=\"status\" aria-live=\"polite\"></span></div>"
      "<details class=\"controls\" id=\"controls\"><summary>filters and controls</summary>"
      "<div class=\"filters\" id=\"live-controls\"></div>"
      "<div class=\"filters\" id=\"filters\"></div></details></header>\n"
      "<main><div class=\"failures\" id=\"failures\" hidden></div><div class=\"layout\">"
      "<div id=\"cards\"></div>"
      "<details id=\"live\" hidden open><summary>stored records and the push lab</summary>"
      "<h2>Push lab</h2><div class=\"tools\"><section class=\"tool\" id=\"push-lab\" "
      "aria-label=\"Push lab\"></section></div>"
      "<h2>Stored records</h2><div class=\"tools\" id=\"records\"></div></details>"
      "</div></main>\n"
      "<aside class=\"link-panel\" id=\"link-panel\" hidden role=\"dialog\" "
      "aria-label=\"What a tap does\"></aside>";
  return document("Nivora gallery", body, "gallery-data", data, page::kIndexScript);
}

platform::Status writeIndexPage(const std::filesystem::path& file, const Json& data) {
  return writeGalleryFile(file, indexPageHtml(data));
}

platform::Status writeComparePage(const std::filesystem::path& file, const CompareReport& report,
                                  const std::string& referenceDir, int tolerance) {
  Json data;
  data["reference"] = referenceDir;
  data["tolerance"] = tolerance;
  data["unchanged"] = report.unchanged;
  data["changed"] = Json::array();
  for (const PictureChange& change : report.changed) {
    Json item;
    item["id"] = change.id;
    item["reference"] = change.reference;
    item["current"] = change.current;
    item["difference"] = change.difference;
    item["changedPixels"] = change.changedPixels;
    item["changedShare"] = change.changedShare;
    item["note"] = change.note;
    data["changed"].push_back(std::move(item));
  }
  data["added"] = Json::array();
  for (const GalleryPicture& picture : report.added) data["added"].push_back(toJson(picture));
  data["removed"] = Json::array();
  for (const GalleryPicture& picture : report.removed) data["removed"].push_back(toJson(picture));
  constexpr std::string_view body =
      "<header><h1>Nivora gallery: what changed</h1><div class=\"about\" id=\"summary\"></div>"
      "<div class=\"about\"><a href=\"index.html\">the gallery</a></div>"
      "</header>\n<main></main>";
  return writeGalleryFile(file, document("Nivora gallery: what changed", body, "compare-data", data,
                                         page::kCompareScript));
}

}  // namespace nivora::tools
