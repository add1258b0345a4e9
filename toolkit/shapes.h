// Shapes on any Graphics. Everything here is built from the Graphics' slots
// alone (every outline, span and run is one fill_rect call), so a shape looks
// the same on windows, bitmaps and images. Each operation uses the current
// colour and line width and returns the bitwise and of the slot results: 1
// when everything drew.
#pragma once
#include <cstdint>

#include "colour.h"
#include "geometry.h"

struct Graphics;

// The outline of the rectangle, line_width thick, inside the rectangle; a
// rectangle too small for the outline is filled. Negative sizes move the
// corner left or up.
int gr_frame_rect(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h);
// A raised or sunken edge line_width deep: top and left in light, right and
// bottom in dark. The current colour is kept.
int gr_bevel(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h, Colour light, Colour dark);
// The filled ellipse inscribed in the rectangle.
int gr_fill_ellipse(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h);
// The outline of the inscribed ellipse, line_width thick, inside the rectangle.
int gr_frame_ellipse(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h);
// The filled polygon through the count points (closed implicitly). Its
// bottom row and the right end of every span are left out, so polygons that
// share an edge do not overlap.
int gr_fill_polygon(Graphics *g, const Point *points, int32_t count);
