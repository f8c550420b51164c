#include "PushAugmenter/ImageAttachment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "PushAugmenter/TestEnvironment.h"
#include "platform/foundation/FaultInjectionFileSystem.h"
#include "platform/net/HTTPClient.h"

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
  const auto attachment = downloadImageAttachment(*platform::HTTPClient::shared().value(),
                                                  *platform::URL::parse(server_.url("/moved.png")));
  ASSERT_TRUE(attachment) << output_.str();
  EXPECT_EQ(attachment->identifier(), "image.png");
  EXPECT_EQ(fileContents(*platform::filePath(attachment->url())), picture_);

  EXPECT_EQ(downloadImageAttachment(*platform::HTTPClient::shared().value(),
                                    *platform::URL::parse(server_.url("/missing.png"))),
            std::nullopt);
  EXPECT_EQ(logLines(), std::vector<std::string>{"Error downloading image: HTTP status 404"});
}

TEST_F(ImageAttachmentTest, ALargePictureIsAttachedFromItsFinalFile) {
  std::string large(4 * 1024 * 1024 + 3, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 31 + i / 251) % 256);
  server_.serve("/large.png", 200, large, "image/png");

  const auto attachment = downloadImageAttachment(*platform::HTTPClient::shared().value(),
                                                  *platform::URL::parse(server_.url("/large.png")));
  ASSERT_TRUE(attachment) << output_.str();
  const std::filesystem::path file = *platform::filePath(attachment->url());
  EXPECT_EQ(file.filename(), "image.png");
  EXPECT_EQ(fileContents(file), large);
  ASSERT_EQ(temporaryFolders().size(), 1u);
  EXPECT_EQ(file.parent_path(), temporaryFolders()[0]);
  // The file written aside was renamed into place: nothing else is in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(ImageAttachmentTest, AFailedDownloadLeavesNoFolderBehind) {
  server_.serve("/too-large.png", 200, std::string(platform::kDefaultMaxBodyBytes + 1, 'x'));
  server_.serveCutShort("/cut-short.png", picture_);
  const std::pair<const char*, const char*> cases[] = {
      {"/too-large.png", "Error downloading image: the response is larger than 20971520 bytes"},
      {"/missing.png", "Error downloading image: HTTP status 404"},
      {"/cut-short.png", "Error downloading image: "},
      {"/to-file.png", "Error downloading image: "},
  };
  for (const auto& [path, logStart] : cases) {
    SCOPED_TRACE(path);
    output_.str("");
    EXPECT_EQ(downloadImageAttachment(*platform::HTTPClient::shared().value(),
                                      *platform::URL::parse(server_.url(path))),
              std::nullopt);
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_TRUE(logLines()[0].starts_with(logStart)) << logLines()[0];
    EXPECT_TRUE(temporaryFolders().empty());
  }
}

// A disk that refuses the picture, whether given or downloaded: the failure is logged with its
// reason and no part of the picture is left; a download's folder goes too.
TEST_F(ImageAttachmentTest, APictureTheDiskRefusesIsLoggedAndLeavesNoFile) {
  platform::FaultInjectionFileSystem faults(platform::realFileSystem());
  faults.fail(platform::FileCall::write, ENOSPC, temporary_.path());
  platform::ScopedFileSystem scoped(faults);
  EXPECT_EQ(makeAttachment("image.png", {1, 2, 3}), std::nullopt);
  EXPECT_EQ(downloadImageAttachment(*platform::HTTPClient::shared().value(),
                                    *platform::URL::parse(server_.url("/picture.png"))),
            std::nullopt);
  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.starts_with("error cannot write the file " + temporary_.path().string()))
        << line;
    EXPECT_TRUE(line.ends_with("/image.png: No space left on device")) << line;
  }
  const std::vector<std::filesystem::path> folders = temporaryFolders();
  ASSERT_EQ(folders.size(), 1u);  // the given picture's, now empty
  EXPECT_TRUE(std::filesystem::is_empty(folders[0]));
}

}  // namespace
}  // namespace nivora::push
