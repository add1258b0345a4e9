// Push buttons: a Control with a text label on a grey 3-D bevel that looks
// pushed in while pressed and runs its action when clicked (released inside)
// or when it holds the focus and gets Enter.
#pragma once
#include <cstdint>

struct Window;
struct Control;

// The action of a button of any kind, called with the button itself.
using ButtonFn = void (*)(Control *button);

// A push button at the top of the Window's controls, with a copy of the
// label; none when it cannot be made.
Control *button_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height,
                       const char *label, ButtonFn action);
// The same as the newest child of the parent Control.
Control *button_create_child(Control *parent, int32_t x, int32_t y, int32_t width, int32_t height,
                             const char *label, ButtonFn action);
