// X errors under the sdl backend, and the position hint of a window
// (x_errors.cpp).
#pragma once

struct SDL_Window;

namespace hostimpl {

// From now on, an X error that names a window or drawable that no longer
// exists is reported on stderr instead of ending the program. Set before
// SDL's video starts, so that SDL's own handler passes errors on to it.
void catch_x_errors();

// Where an X11 window has a position hint (WM_NORMAL_HINTS), it says where
// the window now is: SDL writes it when the window is made and keeps it when
// the window moves. Nothing on other video drivers.
void x_update_position_hint(SDL_Window* sw);

}  // namespace hostimpl
