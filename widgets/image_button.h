// Image buttons: a push button whose face is an Image, drawn at its own
// size and centred; darker while checked, grey while disabled.
#pragma once
#include <cstdint>

#include "button.h"

struct Window;
struct Control;
struct Image;

// An image button at the top of the Window's controls. The image is not
// copied: the caller keeps it alive as long as the button. None when the
// button cannot be made.
Control *image_button_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height,
                             Image *image, ButtonFn action);
// The same as the newest child of the parent Control.
Control *image_button_create_child(Control *parent, int32_t x, int32_t y, int32_t width,
                                   int32_t height, Image *image, ButtonFn action);
