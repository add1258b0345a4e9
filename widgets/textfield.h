// Text fields: a single-line UTF-8 text entry Control that scrolls sideways,
// with a caret, a selection (Shift+arrows or dragging), cut, copy and paste
// through the host clipboard, and optional limits on the length and on the
// characters typed. The field's text is the Control's text.
#pragma once
#include <cstdint>

struct Control;
struct Window;

// The widget_data record of a text field. Positions are byte indices on
// character boundaries.
struct TextFieldState {
  int32_t scroll;     // first byte shown
  int32_t caret;      // byte index of the caret
  int32_t extent;     // selection: signed byte count from the caret to the anchor; 0 for none
  char *accept;       // own copy, or none: only characters found in it are typed in
  char *refuse;       // own copy, or none: keys found in it are passed on untouched
  int32_t max_chars;  // above 0: typing stops once the text holds that many characters
  int32_t paste_echo; // set by a Ctrl+V until the next key: its character echo is dropped
};

// A field at the Window's top level holding a copy of text (none means ""),
// caret at the end, in the App's default font. None when it cannot be made.
Control *text_field_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height,
                           const char *text);
// The same inside a parent Control.
Control *text_field_create_child(Control *parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                 const char *text);
// Typing stops (keys are passed on) once the text holds n characters; 0 or
// less lifts the limit.
void text_field_set_max_chars(Control *field, int32_t n);
// Only characters whose UTF-8 text occurs in accept are typed; none accepts all.
void text_field_set_accept(Control *field, const char *accept);
// Keys whose UTF-8 text occurs in refuse are passed on; none refuses nothing.
void text_field_set_refuse(Control *field, const char *refuse);
// Replaces the selection, if any, by length bytes of text (0 only deletes
// the selection) and puts the caret after it. A text that cannot be grown
// leaves the field unchanged.
void text_field_insert(Control *field, const char *text, int32_t length);
// The field's state record, or none when the Control is not a text field.
TextFieldState *text_field_state(Control *field);
