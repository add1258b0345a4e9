// The headless backend's test API: the screen size it reports, an idle hook,
// input injected as if a user gave it, and what the program showed and
// played. Works on the headless backend and is refused on others (a pixel
// read and the PNG writer work on every backend).
#pragma once

#include <cstdint>

#include "host.h"

// Screen size of the headless backend; takes effect at the next start.
// Also read from KR_HEADLESS_SCREEN="WxH" at start. Default 1024 x 768.
void host_headless_set_screen(int width, int height);

// Called when host_get_message or host_peek_message finds nothing queued; it
// may inject input or post messages. Null removes it.
using host_idle_fn = void (*)(void* ctx);
void host_headless_set_idle(host_idle_fn fn, void* ctx);

enum : int { HOST_BUTTON_LEFT = 1, HOST_BUTTON_RIGHT = 2, HOST_BUTTON_MIDDLE = 3 };
// Queues a mouse move to (x, y) of the window's client area.
int host_inject_mouse_move(host_window w, int x, int y);
// Queues a press or release of the button at (x, y); updates the button state.
int host_inject_mouse_button(host_window w, int button, int down, int x, int y);
// Press and release at (x, y) with Shift/Control (HOST_MK_SHIFT|CONTROL) held.
int host_inject_click(host_window w, int button, int x, int y, uint32_t mods);
// Queues a key press or release (HOST_KEY_* code); Shift, Control and Alt
// presses change the modifier state. A press carries the character a US
// keyboard types with the current modifiers.
int host_inject_key(host_window w, int key, int down);
// Types each Latin-1 character of the text as key presses (Shift as needed);
// characters no key types are sent as a bare CHAR message.
int host_inject_text(host_window w, const char* text);
// A pixel of the window's client area; HOST_COLOUR_INVALID outside it.
host_colour host_window_pixel(host_window w, int x, int y);
// Writes the client area as a PNG file; 1 on success. Works on every backend.
int host_window_save_png(host_window w, const char* path);
// Number of beeps, and the last sound file started ("" after a stop or none);
// the last command line launched ("" when none).
int host_headless_beeps();
// Number of sound files started since the backend started.
int host_headless_sounds();
const char* host_headless_sound();
const char* host_headless_launched();
