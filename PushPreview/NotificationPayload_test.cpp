#include "PushPreview/NotificationPayload.h"

#include <gtest/gtest.h>

namespace nivora::preview {
namespace {

using platform::json::Json;

TEST(NotificationPayload, OnlyATextAtImageThatParsesIsAPictureAddress) {
  const struct {
    Json userInfo;
    const char* address;  // nullptr: none
  } cases[] = {
      {{{"image", "https://example.com/moon.png"}}, "https://example.com/moon.png"},
      {{{"image", "http://127.0.0.1:8080/a.png?x=1"}}, "http://127.0.0.1:8080/a.png?x=1"},
      {{{"image", 42}}, nullptr},
      {{{"image", nullptr}}, nullptr},
      {{{"image", Json::array({"https://example.com/moon.png"})}}, nullptr},
      {{{"Image", "https://example.com/moon.png"}}, nullptr},
      {{{"image", "http://exa mple.com/a b.png"}}, nullptr},
      {Json::object(), nullptr},
      {Json::array({"image"}), nullptr},
      {Json("image"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userInfo.dump());
    const std::optional<platform::URL> address = pictureAddress(c.userInfo);
    if (c.address == nullptr) {
      EXPECT_EQ(address, std::nullopt);
    } else {
      ASSERT_TRUE(address);
      EXPECT_EQ(address->absoluteString(), c.address);
    }
  }
}

}  // namespace
}  // namespace nivora::preview
