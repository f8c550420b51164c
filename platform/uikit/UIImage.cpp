#include "platform/uikit/UIImage.h"

#include "platform/ui/Drawing.h"
#include "platform/uikit/CGContext.h"

namespace platform {

std::shared_ptr<UIImage> UIImage::fromData(std::span<const std::uint8_t> bytes,
                                           ui::PixelSize drawn) {
  const auto drawing = ui::drawing();
  if (!drawing) return nullptr;
  auto decoded = (*drawing)->decodeImage(bytes, 1, drawn);
  if (!decoded) return nullptr;
  return std::make_shared<UIImage>(*decoded);
}

std::shared_ptr<UIImage> UIImage::render(CGSize size, double scale,
                                         const std::function<void(CGContext&)>& draw) {
  if (!(size.width > 0) || !(size.height > 0) || !(scale > 0)) return nullptr;
  CGContext context({0, 0, size.width, size.height});
  draw(context);
  ui::DisplayList list;
  list.size = size;
  list.commands = context.takeCommands();
  auto played = ui::drawDisplayList(list, scale);
  if (!played) return nullptr;
  return std::make_shared<UIImage>(std::make_shared<const ui::Bitmap>(std::move(played->bitmap)));
}

}  // namespace platform
