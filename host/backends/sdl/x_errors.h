// X errors under the sdl backend (x_errors.cpp).
#pragma once

namespace hostimpl {

// From now on, an X error that names a window or drawable that no longer
// exists is reported on stderr instead of ending the program. Set before
// SDL's video starts, so that SDL's own handler passes errors on to it.
void catch_x_errors();

}  // namespace hostimpl
