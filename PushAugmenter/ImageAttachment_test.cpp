#include "PushAugmenter/ImageAttachment.h"

#include <gtest/gtest.h>

#include <fstream>

#include "PushAugmenter/TestEnvironment.h"

namespace nivora::push {
namespace {

using platform::json::Json;

std::string fileContents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ImageAttachmentTest : public testing::PushAugmenterTest {};

TEST_F(ImageAttachmentTest, EachAttachmentGetsAFileInAFolderOfItsOwn) {
  const std::vector<uint8_t> bytes(picture_.begin(), picture_.end());
  const auto first = makeAttachment("image.png", bytes);
  const auto second = makeAttachment("image.png", bytes);
  ASSERT_TRUE(first && second) << output_.str();
  for (const auto& attachment : {*first, *second}) {
    EXPECT_EQ(attachment.identifier(), "image.png");
    EXPECT_EQ(attachment.options(), Json::object());
    const std::filesystem::path file = *platform::filePath(attachment.url());
    EXPECT_EQ(file.filename(), "image.png");
    EXPECT_EQ(file.parent_path().parent_path(), temporary_.path());
    EXPECT_EQ(file.parent_path().filename().string().size(), 36u);  // a UUID
    EXPECT_EQ(fileContents(file), picture_);
  }
  EXPECT_NE(first->url(), second->url());
  EXPECT_EQ(temporaryFolders().size(), 2u);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(ImageAttachmentTest, IdentifiersThatAreNoPlainFileNameAreRefused) {
  for (const char* identifier : {"", ".", "..", "../image.png", "a/b.png", "/etc/passwd"}) {
    SCOPED_TRACE(identifier);
    EXPECT_EQ(makeAttachment(identifier, {1, 2, 3}), std::nullopt);
  }
  EXPECT_EQ(makeAttachment(std::string_view("a\0b", 3), {1}), std::nullopt);
  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), 7u);
  for (const std::string& line : lines)
    EXPECT_EQ(line, "error the attachment identifier is not a plain file name");
  EXPECT_TRUE(temporaryFolders().empty());
}

TEST_F(ImageAttachmentTest, AnAttachmentThePlatformRefusesIsLogged) {
  EXPECT_EQ(makeAttachment("image.png", {1, 2}, Json::array({"not", "a", "dictionary"})),
            std::nullopt);
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_EQ(logLines()[0], "error the attachment options are not a dictionary");
}

TEST_F(ImageAttachmentTest, DownloadsAreAttachedAsImagePng) {
  const auto attachment = downloadImageAttachment(*platform::URL::parse(server_.url("/moved.png")));
  ASSERT_TRUE(attachment) << output_.str();
  EXPECT_EQ(attachment->identifier(), "image.png");
  EXPECT_EQ(fileContents(*platform::filePath(attachment->url())), picture_);

  EXPECT_EQ(downloadImageAttachment(*platform::URL::parse(server_.url("/missing.png"))),
            std::nullopt);
  EXPECT_EQ(logLines(), std::vector<std::string>{"Error downloading image: HTTP status 404"});
}

}  // namespace
}  // namespace nivora::push
