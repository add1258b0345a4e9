// Mouse and keyboard input: the toolkit's encodings (button bits, special
// keys, control letters, compose sequences) and the delivery of events from
// a Control up through its parents to the Window.
#pragma once
#include <cstdint>

struct Window;

// Button bits.
constexpr int BUTTON_LEFT = 1;    // left, with neither Shift nor Control
constexpr int BUTTON_MIDDLE = 2;  // middle, or left with Shift
constexpr int BUTTON_RIGHT = 4;   // right, or left with Control

// Kinds of key events.
constexpr int KEY_KIND_CHAR = 0;
constexpr int KEY_KIND_CONTROL = 1;
constexpr int KEY_KIND_SPECIAL = 2;

// Special key codes.
constexpr int KEY_PAGE_UP = 0x21DE;
constexpr int KEY_PAGE_DOWN = 0x21DF;
constexpr int KEY_HOME = 0x21F1;
constexpr int KEY_END = 0x21F2;
constexpr int KEY_LEFT = 0x2190;
constexpr int KEY_UP = 0x2191;
constexpr int KEY_RIGHT = 0x2192;
constexpr int KEY_DOWN = 0x2193;
constexpr int KEY_SHIFT_LEFT = 0x219E;
constexpr int KEY_SHIFT_UP = 0x219F;
constexpr int KEY_SHIFT_RIGHT = 0x21A0;
constexpr int KEY_SHIFT_DOWN = 0x21A1;
constexpr int KEY_INSERT = 0x21AF;
constexpr int KEY_DELETE = 0x2326;
constexpr int KEY_F1 = 0x276C;  // .. KEY_F1 + 9 for F10
constexpr int KEY_ENTER = 10;   // Enter always arrives as line feed
constexpr int KEY_ESCAPE = 27;
// Control letters (KEY_KIND_CONTROL).
constexpr int KEY_CONTROL_A = 1;  // .. KEY_CONTROL_A + 25 for Control+Z

// The button bits of a host key-state word.
int button_bits(uintptr_t key_state);

// Mouse messages at client point (x, y).
void win_mouse_down(Window *window, uintptr_t key_state, int x, int y);
void win_mouse_up(Window *window, uintptr_t key_state, int x, int y);
void win_mouse_moved(Window *window, uintptr_t key_state, int x, int y);

// A host key press: translated to a special key, control letter or plain
// code and handed to win_key_event. 0 (not consumed), 1 or 2.
int win_key_down(Window *window, int host_key, int shift, int control);
// Delivers a control letter (kind 1, then the menu shortcut) or a special key
// (kind 2): 1 for a consumed control letter, 2 for a consumed special key, else 0.
int win_key_event(Window *window, int code, int kind);
// Delivers a character to the focus chain and the Window; 1 when consumed.
int win_key(Window *window, int code);
// Feeds a character into the two-key compose sequence; 1 when it took it.
int win_compose(Window *window, int ch, int alt);

// The code point the two keys compose to, 0 when they make no pair.
uint32_t compose_lookup(int first, int second);
// Number of entries of the compose table.
int compose_table_size();
