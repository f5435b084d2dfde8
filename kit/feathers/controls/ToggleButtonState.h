#pragma once
// The states of a toggle, each with or without the selection.

#include "feathers/controls/ButtonState.h"

namespace feathers::controls {

struct ToggleButtonState {
  ButtonState kind = ButtonState::UP;
  bool selected = false;

  static ToggleButtonState UP(bool selected = false) { return {ButtonState::UP, selected}; }
  static ToggleButtonState HOVER(bool selected = false) { return {ButtonState::HOVER, selected}; }
  static ToggleButtonState DOWN(bool selected = false) { return {ButtonState::DOWN, selected}; }
  static ToggleButtonState DISABLED(bool selected = false) { return {ButtonState::DISABLED, selected}; }

  // One number per state, for tables of skins and formats by state.
  int key() const { return static_cast<int>(kind) * 2 + (selected ? 1 : 0); }
  friend bool operator==(const ToggleButtonState& a, const ToggleButtonState& b) {
    return a.kind == b.kind && a.selected == b.selected;
  }
};

}  // namespace feathers::controls
