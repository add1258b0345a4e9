// Drawing Images onto any Graphics through its copy_area slot, so that an
// image looks the same on windows, bitmaps and images. Each operation
// returns 1 when everything drew.
#pragma once
#include <cstdint>

struct Graphics;
struct Image;

// The source rectangle (sx, sy, sw, sh) of the image into the destination
// rectangle (dx, dy, dw, dh), scaled by sampling when the sizes differ.
// Transparent pixels show what is below.
int gr_draw_image(Graphics *g, int32_t dx, int32_t dy, int32_t dw, int32_t dh, Image *image,
                  int32_t sx, int32_t sy, int32_t sw, int32_t sh);
// The same with every colour darkened.
int gr_draw_image_darker(Graphics *g, int32_t dx, int32_t dy, int32_t dw, int32_t dh, Image *image,
                         int32_t sx, int32_t sy, int32_t sw, int32_t sh);
// The same reduced to four greys and white: the look of something disabled.
int gr_draw_image_grey(Graphics *g, int32_t dx, int32_t dy, int32_t dw, int32_t dh, Image *image,
                       int32_t sx, int32_t sy, int32_t sw, int32_t sh);
