// Radio buttons: a round mark and a label; of the buttons of one group
// exactly the one chosen last is checked. A group is the run of radio buttons
// of one parent (a Window's top level or a Control's children) created after
// the same group marker, a hidden empty Control that records the selection.
#pragma once
#include <cstdint>

#include "button.h"

struct Window;
struct Control;

// A new group marker at the Window's top level: radio buttons created there
// from now on join its group. None when it cannot be made.
Control *radio_group_create(Window *window);
// The same among the parent Control's children.
Control *radio_group_create_child(Control *parent);

// A radio button at the top of the Window's controls with a copy of the
// label, in the newest group there (one is made first when there is none).
// The action runs when the user chooses the button while it is not yet
// selected. None when the button or its group cannot be made.
Control *radio_button_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height,
                             const char *label, ButtonFn action);
// The same as the newest child of the parent Control.
Control *radio_button_create_child(Control *parent, int32_t x, int32_t y, int32_t width,
                                   int32_t height, const char *label, ButtonFn action);
// Makes the button the checked one of its group, unchecking the one before;
// does not run the action.
void radio_button_select(Control *button);
// The group marker of a radio button, or none when it has no group.
Control *radio_group_of(Control *button);
// 1 when the Control is a group marker.
int radio_is_group(const Control *c);
