// Target selection: Computerdom's map as Humania knows it, the target
// markers the player places on it and the FIRE button that ends the choice.
#pragma once
#include <cstdint>

#include "board.h"
#include "grid.h"

struct Window;
struct Graphics;
struct Bitmap;

// Markers a selection can hold (entries 1 to 6 of the list).
constexpr int HSEL_MARKERS = 6;

// The screen keeps its map picture, its list and the shots allowed in the
// game record (BVF::hsel_backgrd, hsel_blts, maxshots).

// The picture of a terrain code (the unknown-cell picture for a code the
// game does not know).
Bitmap *hsel_ter2bmp(Window *win, int terrain);
// Paints one 50 x 50 map square at (x, y): blue for water, else green, then
// the picture (none leaves the plain colour).
void hsel_paint_cell(Graphics *g, int x, int y, int terrain, Bitmap *picture);
// Draws "FINAL" at y and "RETALIATION" 55 pixels below it, in red across
// the text panel.
void hsel_draw_final(Window *win, Graphics *g, int y);

// Clears the list and starts it with the background at the map's top-left
// cell (both screens' lists), writing the trace lines of the routine named.
void hsel_blts_start(Window *win, BlitList *list, Bitmap *background, const char *routine);

// Builds BVF::hsel_backgrd from the Board: known cells show their terrain, the
// others the question mark.
void hsel_cr_back(Window *win, const Board *b);
// Sets up the list: the background at the map's top-left cell, six
// inactive markers.
void hsel_cr_blts(Window *win, BlitList *list, Bitmap *background);
// The number of active markers.
int hsel_count_shots(Window *win);
// Redraws the "Place %d shots" label with the shots still free.
void hsel_show_shots_left(Window *win, Graphics *g);
// Mode 1: the active marker on the cell; mode 0: the first inactive marker.
// None when there is no such marker.
Blit *hsel_find_marker(Window *win, Rect cell, int mode);
