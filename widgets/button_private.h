// What the button kinds of this folder share: the mouse cycle of arming,
// tracking and releasing, and the font and text colour of their labels.
#pragma once
#include <cstdint>

#include "colour.h"

struct Control;
struct Graphics;

// Text colour of a label: the foreground, grey when disabled.
Colour button_text_colour(const Control *c);
// Selects the Control's font, or the App's default font when it has none.
void button_use_font(Graphics *g, const Control *c);
// Lays the Control's text out in the rectangle with the flags (nothing without text).
void button_draw_text(Graphics *g, const Control *c, int32_t x, int32_t y, int32_t w, int32_t h,
                      uint32_t flags);

// Mouse down: armed and pressed.
void button_arm(Control *c, int buttons, int32_t x, int32_t y);
// Mouse drag and move: pressed while a button is held inside, else released.
void button_track(Control *c, int buttons, int32_t x, int32_t y);
// The end of an armed press: disarmed and released; 1 when the pointer is
// inside the Control (the press counts), 0 otherwise or when nothing ends.
int button_end_press(Control *c, int buttons, int32_t x, int32_t y);
