#pragma once
// What PushPreview reads from a notification's payload: the address of its picture, at "image".

#include <optional>

#include "platform/foundation/Json.h"
#include "platform/foundation/URL.h"

namespace nivora::preview {

// The payload's text at "image" parsed as a URL; none when the payload is not a dictionary, the
// key is absent, its value is not a text or the text does not parse as a URL.
std::optional<platform::URL> pictureAddress(const platform::json::Json& userInfo);

}  // namespace nivora::preview
