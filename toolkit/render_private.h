// Private to the toolkit library: the four slots on Images.
#pragma once
#include "graphics.h"

int render_copy_area(Graphics *dst, int32_t dx, int32_t dy, Graphics *src, int32_t sx, int32_t sy,
                     int32_t w, int32_t h);
int render_fill_rect(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h);
int render_draw_text(Graphics *g, int32_t x, int32_t y, const char *text, int32_t length);

// Whether blended rows may use the processor's 256-bit vector instructions
// (where it has them); tests turn them off to check the 128-bit rows.
void render_allow_wide_rows(bool allow);
