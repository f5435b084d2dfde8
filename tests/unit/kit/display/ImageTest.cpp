// Pictures from bytes and files, bitmap data and the asset store.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "lime/graphics/Image.h"
#include "openfl/display/BitmapData.h"
#include "openfl/utils/Assets.h"
#include "openfl/utils/ByteArray.h"
#include "runtime/Resources.h"
#include "runtime/Thrown.h"

using namespace openfl::display;
using lime::graphics::Image;

namespace {

const std::string kAssets = std::string(SNS_FIXTURES_DIR) + "/display";

runtime::BytesPtr fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::make_shared<runtime::Bytes>(
      std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

TEST(Image, DecodesPngBytesIntoStraightArgb) {
  auto img = Image::fromBytes(fileBytes(kAssets + "/img/probe.png"));
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 4);
  EXPECT_EQ(img->height, 3);
  EXPECT_EQ(img->pixels[0], 0xFFFF0000u);
  // Half-transparent blue stays full blue, not darkened by premultiplying.
  EXPECT_EQ(img->pixels[3] & 0xFFu, 0xFFu);
  EXPECT_NEAR(int(img->pixels[3] >> 24), 127, 1);
}

TEST(Image, BytesThatAreNoPngGiveNull) {
  EXPECT_EQ(Image::fromBytes(nullptr), nullptr);
  EXPECT_EQ(Image::fromBytes(runtime::Bytes::ofString("")), nullptr);
  EXPECT_EQ(Image::fromBytes(fileBytes(kAssets + "/img/broken.png")), nullptr);
  auto png = fileBytes(kAssets + "/img/probe.png");
  png->b.resize(png->b.size() / 2);  // cut short
  EXPECT_EQ(Image::fromBytes(png), nullptr);
}

TEST(BitmapData, FillPixelsAndTakeImages) {
  auto d = BitmapData::__new(3, 2, true, 0x80112233u);
  EXPECT_EQ(d->get_width(), 3);
  EXPECT_EQ(d->getPixel32(2, 1), 0x80112233u);
  EXPECT_EQ(d->getPixel32(3, 0), 0u);
  d->setPixel32(0, 0, 0x01020304u);
  EXPECT_EQ(d->getPixel32(0, 0), 0x01020304u);

  auto opaque = BitmapData::__new(1, 1, false, 0x00ABCDEFu);
  EXPECT_EQ(opaque->getPixel32(0, 0), 0xFFABCDEFu);

  auto v = d->__version();
  d->__fromImage(nullptr);  // nothing to take: unchanged
  EXPECT_EQ(d->get_width(), 3);
  EXPECT_EQ(d->__version(), v);
  d->__fromImage(Image::fromBytes(openfl::utils::ByteArray::fromBytes(
      runtime::Resources::getBytes("__ASSET__:bitmap_ui_LoadingScreen"))));
  EXPECT_GT(d->get_width(), 0);
  EXPECT_GT(d->get_height(), 0);
  EXPECT_NE(d->__version(), v);
}

TEST(Assets, GetBitmapDataReadsAndCachesByPath) {
  openfl::utils::Assets::__setRootDirectory(kAssets);
  auto a = openfl::utils::Assets::getBitmapData("img/probe.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->get_width(), 4);
  EXPECT_EQ(a->getPixel32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(openfl::utils::Assets::getBitmapData("img/probe.png"), a);
  EXPECT_NE(openfl::utils::Assets::getBitmapData("img/probe.png", false), a);
  openfl::utils::Assets::__setRootDirectory(std::nullopt);
}

TEST(Assets, PathsItDoesNotHoldThrowNamingThePath) {
  openfl::utils::Assets::__setRootDirectory(kAssets);
  for (std::string path : {"img/minimize-icon-missing.png", "img/broken.png", "img", ""}) {
    SCOPED_TRACE(path);
    try {
      openfl::utils::Assets::getBitmapData(path);
      ADD_FAILURE() << "no error";
    } catch (const runtime::Thrown& t) {
      EXPECT_EQ(std::string(t.what()), "There is no BitmapData asset with an ID of \"" + path + "\"");
    }
  }
  openfl::utils::Assets::__setRootDirectory(std::nullopt);
}

}  // namespace
