#include "native/Png.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace kit::native {

using lime::graphics::Image;
using lime::graphics::ImagePtr;


namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size, pos = 0;
};

cairo_status_t readChunk(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  if (r->size - r->pos < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// cairo hands out premultiplied pixels; ours are straight.
ImagePtr fromSurface(cairo_surface_t* s) {
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_t* argb = s;
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                      cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  cairo_surface_flush(argb);
  auto img = std::make_shared<Image>();
  img->width = cairo_image_surface_get_width(argb);
  img->height = cairo_image_surface_get_height(argb);
  int stride = cairo_image_surface_get_stride(argb);
  const unsigned char* data = cairo_image_surface_get_data(argb);
  img->pixels.resize(static_cast<std::size_t>(img->width) * img->height);
  for (int y = 0; y < img->height; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < img->width; ++x) {
      std::uint32_t p = row[x];
      std::uint32_t a = p >> 24;
      if (a != 0 && a != 255) {
        auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
        p = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
      }
      img->pixels[static_cast<std::size_t>(y) * img->width + x] = p;
    }
  }
  cairo_surface_destroy(argb);
  return img;
}

}  // namespace

ImagePtr decodePng(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!data || size < 8 || std::memcmp(data, signature, 8) != 0) return nullptr;
  Reader r{data, size};
  return fromSurface(cairo_image_surface_create_from_png_stream(readChunk, &r));
}

ImagePtr decodePngFile(const std::string& path) {
  return fromSurface(cairo_image_surface_create_from_png(path.c_str()));
}

}  // namespace kit::native
