// Map area: the cell grid, the game's pictures from the program's archive
// and the compositor that paints a list of pictures onto the window.
#pragma once
#include "colour.h"
#include "geometry.h"

struct Window;
struct Graphics;
struct Bitmap;
struct Image;
struct Font;

constexpr int GRID_MAX = 49;   // rows and columns a CellGrid can hold
constexpr int BLITS_MAX = 50;  // entries and dirty rectangles of a BlitList

struct CellGrid {
  Rect cells[GRID_MAX][GRID_MAX];
  int rows;
  int cols;
};

// One picture of a BlitList, at (x, y) of the canvas.
struct Blit {
  int x, y;
  int width, height;
  Bitmap *picture;
  int active;          // 1: painted
  int reserved[4];
};

struct BlitList {
  Blit entries[BLITS_MAX];
  int count;
  Rect dirty[BLITS_MAX];
  int ndirty;          // 0: copy the whole canvas
  int origin_x, origin_y;
  int width, height;
};

// Lays the grid out: rows and cols clamped to 1..GRID_MAX, x and y to 0 or
// more; cell (i, j) at (x + j * width / cols, y + i * height / rows).
void grid_setup(CellGrid *grid, int x, int y, int width, int height, int rows, int cols);
// The cell that holds the point, or -1, -1.
void grid_cell_at(const CellGrid *grid, int px, int py, int *row, int *col);
// The rectangle of a cell of the grid.
Rect grid_cell_rect(const CellGrid *grid, int row, int col);

// Copies the whole bitmap to (x, y) of g.
void draw_bitmap_at(Graphics *g, int x, int y, Bitmap *b);
// Draws text in the font and colour centred across (x, y, w, h), from its top.
void screen_text(Graphics *g, Font *font, Colour colour, int x, int y, int w, int h,
                 const char *text);
// Keeps a copy of the program path the pictures are read from (argv[0]) in
// the window's game record.
void grid_set_program(Window *win, const char *path);
// The program path set above ("" before it is set).
const char *grid_program(Window *win);
// Reads a picture of the archive appended to the program file as an 8-bit
// Image; none with *reason set (a static text) when it cannot.
Image *load_picture_image(const char *program, const char *name, const char **reason);
// The same picture as a Bitmap for the window.
Bitmap *load_picture_bitmap(Window *win, const char *program, const char *name,
                            const char **reason);
// Loads one picture into a slot at start-up (slot_image for "fire.gif"),
// or stops the game naming the picture.
void init_rd_chk(Window *win, Bitmap **slot, const char *name);
void init_rd_chk_image(Window *win, Image **slot, const char *name);

// Fills one entry with the picture at (x, y).
void blts_add(Blit *b, Bitmap *picture, int x, int y, int active);
// Paints the list's active pictures onto a canvas and copies the canvas (or
// its dirty rectangles) to (origin) of g. None on success, else an error text.
const char *upd_scrn(Window *win, Graphics *g, BlitList *list);
// upd_scrn, stopping the game on failure.
void blts_check(Window *win, Graphics *g, BlitList *list, const char *name);
