/*
 * Draws a display list with cairo: renderStage paints the stage colour, then drawObject walks the
 * children recursively, wrapping each object's drawing in its translation, scale, scroll rectangle
 * and alpha group. Bitmap data is converted to premultiplied cairo images that are cached by
 * address, and entries whose data is gone are dropped at the start of each render. PNG output is
 * written to a file beside the target, then moved over it.
 */
#include "native/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

#include "native/Fonts.h"
#include "platform/FileReplace.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Stage.h"
#include "openfl/text/TextField.h"

namespace kit::native {

using namespace openfl::display;

namespace {

// rgb is 0xRRGGBB: 0xFF8000 gives red 1, green 128/255, blue 0.
void setColor(cairo_t* cr, std::uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha);
}

// Each command builds a path that is filled, then stroked with the same path kept, then cleared so
// the next command starts empty; a negative thickness means no stroke, and 0 strokes one unit
// wide.
void drawGraphics(cairo_t* cr, const Graphics& g) {
  for (auto& c : g.__commands()) {
    if (c.kind == Graphics::Command::Kind::RoundRect && c.ellipse > 0) {
      // The radius is half the ellipse, capped by half of each side: ellipse 20, width 10, height
      // 30 gives 5. Negative sizes are folded back so x and y are the top left.
      double r = std::min({c.ellipse / 2, std::abs(c.width) / 2, std::abs(c.height) / 2});
      double x = std::min(c.x, c.x + c.width), y = std::min(c.y, c.y + c.height);
      double w = std::abs(c.width), h = std::abs(c.height);
      cairo_new_sub_path(cr);
      // Four quarter arcs, from the top right corner round through bottom right, bottom left and
      // top left.
      cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
      cairo_arc(cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
      cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
      cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
      cairo_close_path(cr);
    } else {
      // Every other command, and a round rectangle with no ellipse, is a plain rectangle.
      cairo_rectangle(cr, c.x, c.y, c.width, c.height);
    }
    if (c.filled) {
      setColor(cr, c.fillColor, c.fillAlpha);
      cairo_fill_preserve(cr);
    }
    if (c.lineThickness >= 0) {
      setColor(cr, c.lineColor, c.lineAlpha);
      cairo_set_line_width(cr, c.lineThickness > 0 ? c.lineThickness : 1);
      cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
  }
}

// cairo wants premultiplied pixels; bitmap data holds straight ones. The
// converted image is kept until the data's pixels change.
struct CachedImage {
  // Weak, so the cache keeps no data alive; once expired, the address in the key may belong to a
  // new object.
  std::weak_ptr<BitmapData> data;
  std::uint64_t version = 0;
  cairo_surface_t* surface = nullptr;
};
// Keyed by address; the map owns each surface until dropStaleImages or a rebuild destroys it.
std::map<const BitmapData*, CachedImage>& imageCache() {
  static std::map<const BitmapData*, CachedImage> m;
  return m;
}

void dropStaleImages() {
  auto& m = imageCache();
  for (auto it = m.begin(); it != m.end();) {
    if (it->second.data.expired()) {
      cairo_surface_destroy(it->second.surface);
      it = m.erase(it);
    } else {
      ++it;
    }
  }
}

cairo_surface_t* imageOf(const BitmapDataPtr& data) {
  auto& c = imageCache()[data.get()];
  // A surface is reused only while its data lives and its version matches; otherwise it is
  // rebuilt.
  if (c.surface && c.version == data->__version() && !c.data.expired()) return c.surface;
  if (c.surface) cairo_surface_destroy(c.surface);
  int w = data->get_width(), h = data->get_height();
  c.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  c.data = data;
  c.version = data->__version();
  // Flushed before its bytes are written directly, and marked dirty after, so cairo rereads them.
  cairo_surface_flush(c.surface);
  unsigned char* out = cairo_image_surface_get_data(c.surface);
  int stride = cairo_image_surface_get_stride(c.surface);
  auto& px = data->__pixels();
  for (int y = 0; y < h; ++y) {
    // Rows are reached by stride, which may exceed four bytes per pixel.
    auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) * stride);
    const std::uint32_t* in = px.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = in[x], a = p >> 24;
      if (a == 255) {
        row[x] = p;
      } else if (a == 0) {
        row[x] = 0;
      } else {
        // Rounds to nearest: channel 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        auto pm = [a](std::uint32_t v) { return (v * a + 127) / 255; };
        row[x] = (a << 24) | (pm((p >> 16) & 255) << 16) | (pm((p >> 8) & 255) << 8) | pm(p & 255);
      }
    }
  }
  cairo_surface_mark_dirty(c.surface);
  return c.surface;
}

void drawBitmap(cairo_t* cr, Bitmap& b) {
  auto data = b.get_bitmapData();
  if (!data || data->get_width() <= 0 || data->get_height() <= 0) return;
  // A missing setting counts as "auto"; anything but "never" snaps.
  if (b.pixelSnapping.value_or("auto") != "never") {
    // Unscaled bitmaps sit on whole pixels, so they stay crisp.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Only a pure translation is rounded; scaled or rotated bitmaps keep their position.
    if (m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0) {
      m.x0 = std::round(m.x0);
      m.y0 = std::round(m.y0);
      cairo_set_matrix(cr, &m);
    }
  }
  cairo_set_source_surface(cr, imageOf(data), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), b.smoothing ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  // Padding repeats the edge pixels, so smoothed edges do not blend with transparency outside.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, data->get_width(), data->get_height());
  cairo_fill(cr);
}

constexpr double kGutter = 2;

// Clipped to the box; lines are placed by alignment inside the gutter and margins.
void drawText(cairo_t* cr, openfl::text::TextField& t) {
  auto& layout = t.__layout();
  double w = t.__boxWidth(), h = t.__boxHeight();
  if (layout.lines.empty() || w <= 0 || h <= 0) return;
  auto& f = t.__format();
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_clip(cr);
  selectFont(cr, f);
  setColor(cr, f.color.value_or(0), 1);
  std::string align = f.align.value_or("left");
  double leftMargin = f.leftMargin.value_or(0), rightMargin = f.rightMargin.value_or(0);
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    auto& line = layout.lines[i];
    double x = kGutter + leftMargin;
    // Width 100, no margins, line width 30: right gives x 68, center gives 2 + (100 - 4 - 30) / 2
    // = 35.
    if (align == "right" || align == "end")
      x = w - kGutter - rightMargin - line.width;
    else if (align == "center")
      x = kGutter + leftMargin + (w - 2 * kGutter - leftMargin - rightMargin - line.width) / 2;
    double baseline = kGutter + i * layout.lineHeight + layout.ascent;
    // Stops at the first line whose top lies below the box.
    if (baseline - layout.ascent > h) break;
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, line.text.c_str());
  }
}

void drawObject(cairo_t* cr, DisplayObject& o) {
  // A hidden, fully transparent or zero-scaled object is skipped with all its children.
  if (!o.get_visible() || o.get_alpha() <= 0 || o.get_scaleX() == 0 || o.get_scaleY() == 0) return;
  // Each save has a restore on every path, including the empty scroll rectangle, so transforms and
  // clips stay with this object.
  cairo_save(cr);
  cairo_translate(cr, o.get_x(), o.get_y());
  cairo_scale(cr, o.get_scaleX(), o.get_scaleY());
  if (auto r = o.get_scrollRect()) {
    // Only the rectangle shows, its top left at the object's origin.
    if (r->isEmpty()) {
      cairo_restore(cr);
      return;
    }
    cairo_rectangle(cr, 0, 0, r->width, r->height);
    cairo_clip(cr);
    // Shifts the content so the rectangle's top left lands on the clip's origin.
    cairo_translate(cr, -r->x, -r->y);
  }
  // Below full alpha, the object draws into a group painted once with its alpha, so overlapping
  // children do not show through one another.
  bool group = o.get_alpha() < 1;
  if (group) cairo_push_group(cr);
  if (auto* s = dynamic_cast<Shape*>(&o)) {
    drawGraphics(cr, s->get_graphics());
  } else if (auto* b = dynamic_cast<Bitmap*>(&o)) {
    drawBitmap(cr, *b);
  } else if (auto* t = dynamic_cast<openfl::text::TextField*>(&o)) {
    drawText(cr, *t);
  } else if (auto* c = dynamic_cast<DisplayObjectContainer*>(&o)) {
    // A sprite's own graphics lie beneath its children.
    if (auto* sp = dynamic_cast<Sprite*>(&o)) drawGraphics(cr, sp->get_graphics());
    // The loop walks a copy of the child list.
    auto children = c->__children();
    for (auto& child : children) drawObject(cr, *child);
  }
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, o.get_alpha());
  }
  cairo_restore(cr);
}

// A short write returns an error, which makes cairo end the PNG output.
cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                  : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

void renderStage(Stage& stage, cairo_surface_t* target) {
  dropStaleImages();
  cairo_t* cr = cairo_create(target);
  setColor(cr, stage.get_color(), 1);
  // SOURCE replaces every pixel, alpha included, with the stage colour; objects then blend over
  // it.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  auto children = stage.__children();
  for (auto& c : children) drawObject(cr, *c);
  cairo_destroy(cr);
  cairo_surface_flush(target);
}

cairo_surface_t* renderStageToSurface(Stage& stage, int width, int height) {
  // Width 0 with a stage width of 0 still gives a 1-pixel surface.
  if (width < 1) width = std::max(1, stage.get_stageWidth());
  if (height < 1) height = std::max(1, stage.get_stageHeight());
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  renderStage(stage, s);
  return s;
}

bool writeSurfaceToPng(cairo_surface_t* surface, const std::string& path) {
  std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = cairo_surface_write_to_png_stream(surface, writeChunk, f) == CAIRO_STATUS_SUCCESS;
  // The close result counts too, as buffered bytes are written then.
  ok = std::fclose(f) == 0 && ok;
  // std::rename does not replace an existing file on Windows.
  std::string error;
  if (ok) ok = platform::replaceFile(tmp, path, error);
  // A failed write or replace leaves no temporary file behind.
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

bool renderStageToPng(const std::shared_ptr<Stage>& stage, const std::string& path, int width, int height) {
  if (!stage) return false;
  cairo_surface_t* s = renderStageToSurface(*stage, width, height);
  bool ok = writeSurfaceToPng(s, path);
  // The surface is destroyed whether or not the write worked.
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace kit::native
