#include "NivoraUI/FontsService.h"

#include <string>

namespace nivora {
namespace {

platform::UIFont font(std::string_view face, double size) { return {std::string(face), size}; }

}  // namespace

FontsService& FontsService::instance() {
  static FontsService service;
  return service;
}

platform::UIFont FontsService::headerFont(double size) const {
  return font(FontFace::recoletaBold, size);
}

platform::UIFont FontsService::roobertRegularFont(double size) const {
  return font(FontFace::roobertRegular, size);
}

platform::UIFont FontsService::roobertMediumFont(double size) const {
  return font(FontFace::roobertMedium, size);
}

platform::UIFont FontsService::roobertSemiBoldFont(double size) const {
  return font(FontFace::roobertSemiBold, size);
}

platform::UIFont FontsService::roobertBoldFont(double size) const {
  return font(FontFace::roobertBold, size);
}

}  // namespace nivora
