#pragma once
// Draws a stage's display list with cairo into an ARGB32 image of the
// stage's size: what a window shows, and what tests look at.

#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace openfl::display {
class Stage;
}

namespace kit::native {

// Draws the stage into `target` (an ARGB32 image surface), replacing what
// it held.
void renderStage(openfl::display::Stage& stage, cairo_surface_t* target);

// A new ARGB32 image of the stage; width and height below 1 take the
// stage's size. The caller destroys it.
cairo_surface_t* renderStageToSurface(openfl::display::Stage& stage, int width = 0, int height = 0);

// Writes the stage's image to a PNG file; false when it cannot be written.
// The file is replaced as a whole, never left half written.
bool renderStageToPng(const std::shared_ptr<openfl::display::Stage>& stage, const std::string& path, int width = 0,
                      int height = 0);
bool writeSurfaceToPng(cairo_surface_t* surface, const std::string& path);

}  // namespace kit::native
