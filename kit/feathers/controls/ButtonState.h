#pragma once

namespace feathers::controls {

// What a button shows: at rest, under the pointer, pressed, or disabled.
enum class ButtonState { UP, HOVER, DOWN, DISABLED };

}  // namespace feathers::controls
