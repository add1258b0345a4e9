// The game's icon, drawn with the toolkit's renderer at any size: a missile
// falling on a green island under a night sky, on a rounded square.
#pragma once
#include <cstdint>

struct App;

// Sizes the icon is drawn at.
constexpr int ICON_MIN_SIZE = 16;
constexpr int ICON_MAX_SIZE = 512;

// Fills argb (size * size pixels, rows top to bottom) with the icon as
// 0xAARRGGBB, alpha not premultiplied. Edges are smoothed by drawing four
// times larger and averaging. Returns 0 for a size out of range or no
// memory, with argb left as it was.
int icon_draw(int size, uint32_t *argb);
// The class name the game's windows (the help viewer's too) are grouped
// under: "kettlerain", as the desktop entry's StartupWMClass says.
constexpr const char *ICON_CLASS_NAME = "kettlerain";

// Puts the icon on every window of the App, at the size window systems
// show best (64 pixels).
void icon_for_windows(App *app);
