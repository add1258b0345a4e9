// Scroll bars: a Control whose value runs from 0 to a maximum. The arrows
// step it, the track pages it, the thumb drags it, arrow and page keys move
// it, and every change calls the action. Vertical when at least as tall as
// wide, horizontal otherwise.
#pragma once
#include <cstdint>

#include "control.h"
#include "geometry.h"

struct Window;

// The part of a scroll bar held down.
constexpr int SCROLL_PART_NONE = 0;
constexpr int SCROLL_PART_FIRST_ARROW = 1;   // up or left
constexpr int SCROLL_PART_SECOND_ARROW = 2;  // down or right
constexpr int SCROLL_PART_THUMB = 3;
constexpr int SCROLL_PART_TRACK_BEFORE = 4;
constexpr int SCROLL_PART_TRACK_AFTER = 5;

// The widget_data of a scroll bar Control; its value is the Control's value.
struct ScrollBar {
  Control *owner;   // the scroll bar Control
  int32_t step;     // change for an arrow or arrow key (1 when made)
  int32_t page;     // change for a track click or page key; visible size
  int32_t maximum;  // largest value
  int part;         // SCROLL_PART_* held down
  Point grab;       // pointer minus thumb origin at the press on the thumb
};

// A scroll bar with value 0 at the Window's top level; none on failure.
Control *scroll_bar_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t maximum, int32_t page, ControlFn action);
// The same inside a parent Control.
Control *scroll_bar_create_child(Control *parent, int32_t x, int32_t y, int32_t width,
                                 int32_t height, int32_t maximum, int32_t page, ControlFn action);
// Sets the range and the value (clamped to 0 .. maximum) and redraws a
// visible bar; does not call the action.
void scroll_bar_set(Control *bar, int32_t value, int32_t maximum, int32_t page);
