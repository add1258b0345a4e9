// Labels: static text laid out in the Control's rectangle with the text
// flags of gr_text_in_rect (TEXT_* of text.h), no background and no input,
// so clicks go through to what lies below.
#pragma once
#include <cstdint>

struct Window;
struct Control;

// A label at the top of the Window's controls with a copy of the text; the
// flags are kept as the Control's value. None when it cannot be made.
Control *label_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height,
                      const char *text, uint32_t text_flags);
// The same as the newest child of the parent Control.
Control *label_create_child(Control *parent, int32_t x, int32_t y, int32_t width, int32_t height,
                            const char *text, uint32_t text_flags);
