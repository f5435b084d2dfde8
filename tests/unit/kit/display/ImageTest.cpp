// Pictures from bytes and files, bitmap data and the asset store.
#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "lime/graphics/Image.h"
#include "openfl/display/BitmapData.h"
#include "openfl/utils/Assets.h"
#include "openfl/utils/ByteArray.h"
#include "runtime/Resources.h"
#include "runtime/Thrown.h"

using namespace openfl::display;
using lime::graphics::Image;

namespace {

// Every fixture path in this file is relative to the display folder under the build-time fixture
// root.
const std::string kAssets = std::string(SNS_FIXTURES_DIR) + "/display";

// Reads the whole file as raw bytes. A path that cannot be opened yields an empty buffer rather
// than an error, because the stream simply gives no bytes.
runtime::BytesPtr fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::make_shared<runtime::Bytes>(
      std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Pixels are 0xAARRGGBB words, so opaque red is 0xFFFF0000. The fourth pixel checks straight
// alpha: its blue byte stays 0xFF while its alpha is about 127, give or take one for rounding.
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

// A 2x2 PNG of the given header fields and scanlines (filter byte 0 before
// each), with optional PLTE and tRNS chunks.
runtime::BytesPtr makePng(std::uint8_t depth, std::uint8_t colourType, std::uint8_t interlace,
                          const std::vector<std::uint8_t>& scanlines, const std::vector<std::uint8_t>& plte = {},
                          const std::vector<std::uint8_t>& trns = {}) {
  // The fixed eight-byte PNG signature comes first.
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Appends a 32-bit value most significant byte first, so a length of 13 becomes 00 00 00 0D.
  auto be32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
  };
  // Each chunk is a length, a four-letter type, the data and a CRC. The CRC covers only the type
  // and the data, which is why `start` is taken after the length is written.
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    be32(static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
  };
  // Width and height are both 2, as big-endian words, followed by the depth and colour type.
  // Compression and filter method are 0, and the interlace flag comes last.
  chunk("IHDR", {0, 0, 0, 2, 0, 0, 0, 2, depth, colourType, 0, 0, interlace});
  if (!plte.empty()) chunk("PLTE", plte);
  if (!trns.empty()) chunk("tRNS", trns);
  // `compressBound` sizes the buffer for the worst case. `compress` writes the zlib stream that
  // IDAT holds and sets `n` to its real length.
  std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(scanlines.size())));
  uLongf n = static_cast<uLongf>(packed.size());
  compress(packed.data(), &n, scanlines.data(), static_cast<uLong>(scanlines.size()));
  packed.resize(n);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return std::make_shared<runtime::Bytes>(std::move(out));
}

// Every colour type and depth becomes the same straight ARGB words.
TEST(Image, EveryPngColourTypeGivesStraightArgb) {
  struct Case {
    const char* name;
    runtime::BytesPtr png;
    std::vector<std::uint32_t> pixels;
  };
  // Worked cases: grey and alpha 255,0 gives 0x00FFFFFF, because the colour is kept even at alpha
  // 0. Palette index 1 is green with tRNS 0, giving 0x0000FF00. In 16-bit RGB only the high byte
  // of each sample is kept, so 0x12AB, 0x34CD, 0x56EF become 0xFF123456. In RGBA the bytes 1,2,3,4
  // move alpha to the top, giving 0x04010203.
  const Case cases[] = {
      {"grey, 8 bits", makePng(8, 0, 0, {0, 0, 255, 0, 128, 64}),
       {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFF404040u}},
      {"grey and alpha", makePng(8, 4, 0, {0, 255, 0, 255, 128, 0, 10, 1, 200, 255}),
       {0x00FFFFFFu, 0x80FFFFFFu, 0x010A0A0Au, 0xFFC8C8C8u}},
      {"palette with transparency", makePng(8, 3, 0, {0, 0, 1, 0, 1, 0}, {255, 0, 0, 0, 255, 0}, {255, 0}),
       {0xFFFF0000u, 0x0000FF00u, 0x0000FF00u, 0xFFFF0000u}},
      {"RGB, 16 bits", makePng(16, 2, 0, {0, 0x12, 0xAB, 0x34, 0xCD, 0x56, 0xEF, 0, 0, 0, 0, 0, 0,  //
                                          0, 0xFF, 0xFF, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6}),
       {0xFF123456u, 0xFF000000u, 0xFFFF0000u, 0xFF010305u}},
      // Adam7 of 2x2: pass 1 holds (0,0), pass 6 (1,0), pass 7 the second row.
      {"RGBA, interlaced", makePng(8, 6, 1, {0, 1, 2, 3, 4, 0, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16}),
       {0x04010203u, 0x08050607u, 0x0C090A0Bu, 0x100D0E0Fu}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto img = Image::fromBytes(c.png);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 2);
    EXPECT_EQ(img->height, 2);
    EXPECT_EQ(img->pixels, c.pixels);
  }
}

// A null pointer, empty bytes, a broken fixture and a PNG cut to half its length must each give
// null rather than throw.
TEST(Image, BytesThatAreNoPngGiveNull) {
  EXPECT_EQ(Image::fromBytes(nullptr), nullptr);
  EXPECT_EQ(Image::fromBytes(runtime::Bytes::ofString("")), nullptr);
  EXPECT_EQ(Image::fromBytes(fileBytes(kAssets + "/img/broken.png")), nullptr);
  auto png = fileBytes(kAssets + "/img/probe.png");
  png->b.resize(png->b.size() / 2);  // cut short
  EXPECT_EQ(Image::fromBytes(png), nullptr);
}

TEST(BitmapData, FillPixelsAndTakeImages) {
  // Transparent 3x2 bitmap filled with 0x80112233. Reading (3,0) is one column past the width and
  // gives 0.
  auto d = BitmapData::__new(3, 2, true, 0x80112233u);
  EXPECT_EQ(d->get_width(), 3);
  EXPECT_EQ(d->getPixel32(2, 1), 0x80112233u);
  EXPECT_EQ(d->getPixel32(3, 0), 0u);
  d->setPixel32(0, 0, 0x01020304u);
  EXPECT_EQ(d->getPixel32(0, 0), 0x01020304u);

  // A bitmap made without transparency forces the alpha byte to 0xFF, so 0x00ABCDEF reads back as
  // 0xFFABCDEF.
  auto opaque = BitmapData::__new(1, 1, false, 0x00ABCDEFu);
  EXPECT_EQ(opaque->getPixel32(0, 0), 0xFFABCDEFu);

  // The version must change when an image is taken, and must stay the same when null is passed.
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

// A second call with the same path returns the same cached object. Passing false for the cache
// flag returns a different object.
TEST(Assets, GetBitmapDataReadsAndCachesByPath) {
  openfl::utils::Assets::__setRootDirectory(kAssets);
  auto a = openfl::utils::Assets::getBitmapData("img/probe.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->get_width(), 4);
  EXPECT_EQ(a->getPixel32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(openfl::utils::Assets::getBitmapData("img/probe.png"), a);
  EXPECT_NE(openfl::utils::Assets::getBitmapData("img/probe.png", false), a);
  // Clears the root again so that later tests do not see this fixture directory.
  openfl::utils::Assets::__setRootDirectory(std::nullopt);
}

TEST(Assets, PathsItDoesNotHoldThrowNamingThePath) {
  openfl::utils::Assets::__setRootDirectory(kAssets);
  // A missing file, an undecodable file, a directory and the empty path all fail the same way,
  // with the path quoted in the message.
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
