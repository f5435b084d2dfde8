/*
 * Declares a skin control whose fill and border are optional styles. Setting either invalidates
 * it, and its update draws one rectangle at the size its owner sets, inset by half the border
 * thickness.
 */
#pragma once
// A skin that draws one rectangle of its own width and height.

#include <optional>

#include "feathers/core/FeathersControl.h"
#include "feathers/graphics/FillStyle.h"
#include "feathers/graphics/LineStyle.h"

namespace feathers::skins {

class RectangleSkin : public feathers::core::FeathersControl {
public:
  SNS_FEATHERS_NEW(RectangleSkin)
  void __construct(std::optional<feathers::graphics::FillStyle> fill = std::nullopt,
                   std::optional<feathers::graphics::LineStyle> border = std::nullopt);

  const std::optional<feathers::graphics::FillStyle>& get_fill() const { return fill_; }
  void set_fill(const std::optional<feathers::graphics::FillStyle>& v);
  const std::optional<feathers::graphics::LineStyle>& get_border() const { return border_; }
  void set_border(const std::optional<feathers::graphics::LineStyle>& v);

protected:
  void update() override;

private:
  // Without a fill the rectangle is only an outline; with neither a fill nor a border nothing
  // shows.
  std::optional<feathers::graphics::FillStyle> fill_;
  std::optional<feathers::graphics::LineStyle> border_;
};
using RectangleSkinPtr = std::shared_ptr<RectangleSkin>;

}  // namespace feathers::skins
