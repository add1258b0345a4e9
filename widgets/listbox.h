// List boxes: one line per string with a single selection, a vertical and a
// horizontal scroll bar. The selection is the outer Control's value (-1 for
// none); the action is called with the outer Control.
#pragma once
#include <cstdint>

#include "control.h"

struct Window;

// The widget_data of a list box's outer Control.
struct ListBox {
  int32_t count;       // number of strings
  char **items;        // own copies, ended by none
  int32_t offset;      // horizontal scroll in pixels
  int32_t top;         // index of the first visible line
  int32_t saved;       // selection remembered at a press or key
  int32_t top_max;     // vertical scroll maximum
  int32_t page_lines;  // lines per page
  int32_t offset_max;  // horizontal scroll maximum
  int32_t view_width;  // view width in pixels
  Control *box;        // the outer Control
  Control *vertical;   // the two scroll bars
  Control *horizontal;
  Control *content;    // the Control that shows the lines
};

// A list box of copies of the strings (an array ended by none) at the
// Window's top level; none on failure.
Control *list_box_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height,
                         const char *const *strings, ControlFn action);
// The same inside a parent Control.
Control *list_box_create_child(Control *parent, int32_t x, int32_t y, int32_t width,
                               int32_t height, const char *const *strings, ControlFn action);
// Replaces the strings with copies: no selection, scrolled to the top-left,
// laid out and redrawn.
void list_box_set_items(Control *box, const char *const *strings);
