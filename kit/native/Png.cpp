#include "native/Png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace kit::native {

using lime::graphics::Image;
using lime::graphics::ImagePtr;

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size, pos = 0;
};

void readChunk(png_structp png, png_bytep out, std::size_t length) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->size - r->pos < length) png_error(png, "truncated");
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
}

// A picture that does not decode is null to the caller, not a line on stderr.
void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

// libpng reports failures by a jump back here, so this frame holds nothing
// with a destructor: what it fills lives in the caller.
bool decodeInto(Reader& reader, Image& img, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, readChunk);
  // The largest picture the drawing surfaces take.
  png_set_user_limits(png, 32767, 32767);
  // Each chunk's CRC-32 still guards the data; the zlib stream's own
  // checksum over the same bytes took as long as the inflating.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  // Any colour type and depth to straight 8-bit ARGB in native words: bytes
  // B, G, R, A on the little-endian machines this runs on.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) png_error(png, "unexpected row size");
  img.width = static_cast<int>(width);
  img.height = static_cast<int>(height);
  img.pixels.resize(static_cast<std::size_t>(width) * height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = reinterpret_cast<png_bytep>(img.pixels.data() + static_cast<std::size_t>(y) * width);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

ImagePtr decodePng(const std::uint8_t* data, std::size_t size) {
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return nullptr;
  Reader reader{data, size};
  auto img = std::make_shared<Image>();
  std::vector<png_bytep> rows;
  if (!decodeInto(reader, *img, rows)) return nullptr;
  return img;
}

ImagePtr decodePngFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return decodePng(bytes.data(), bytes.size());
}

}  // namespace kit::native
