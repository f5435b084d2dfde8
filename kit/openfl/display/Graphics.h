/*
 * Declares the drawing list shared by Shape and Sprite. The private style fields are the current
 * pen state, which is stamped into each Command when it is drawn. The owner pointer does not own
 * its object; the drawing methods check it before marking the owner dirty, so a null owner is
 * tolerated.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "openfl/geom/Rectangle.h"

namespace openfl::display {

class DisplayObject;

// Vector drawing commands of a Shape or Sprite, drawn in order.
class Graphics {
public:
  explicit Graphics(DisplayObject* owner) : owner_(owner) {}

  void beginFill(std::uint32_t color = 0, double alpha = 1);
  void endFill();
  void lineStyle(double thickness = 0, std::uint32_t color = 0, double alpha = 1);
  void drawRect(double x, double y, double width, double height);
  void drawRoundRect(double x, double y, double width, double height, double ellipseWidth, double ellipseHeight);
  void clear();

  struct Command {
    enum class Kind { Rect, RoundRect } kind;
    double x, y, width, height, ellipse;
    bool filled;
    std::uint32_t fillColor;
    double fillAlpha;
    double lineThickness;  // < 0: no line
    std::uint32_t lineColor;
    double lineAlpha;
  };
  const std::vector<Command>& __commands() const { return commands_; }
  openfl::geom::Rectangle __bounds() const;

private:
  DisplayObject* owner_;
  std::vector<Command> commands_;
  bool filling_ = false;
  std::uint32_t fillColor_ = 0;
  double fillAlpha_ = 1;
  // Starts at -1, so shapes drawn before any lineStyle call have no outline, and clear() returns
  // it to that state.
  double lineThickness_ = -1;
  std::uint32_t lineColor_ = 0;
  double lineAlpha_ = 1;
};

}  // namespace openfl::display
