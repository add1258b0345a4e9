// Controls in a headless Window: visible regions, stacking, hit testing,
// flags and their redraws, focus, and deletion.
#include <string>

#include "../app/app_fixture.h"
#include "control.h"
#include "graphics.h"
#include "region.h"

namespace {

// Shared by the hooks below, which are plain functions and have no object to keep a count in. The
// counters outlive each test, so SetUp() zeroes them.
int draws = 0;
void count_draw(Control *, Graphics *) { draws++; }
// Does nothing when called. Its presence as a hook is what counts, since control_at() passes over
// a Control without mouse hooks.
void any_mouse(Control *, int, int32_t, int32_t) {}
int actions = 0;
void count_action(Control *) { actions++; }
int destroyed = 0;
void count_destroy(Control *) { destroyed++; }

class Controls : public HeadlessApp {
 protected:
  // The counters are zeroed last, so hook calls made while the Window is being set up are not
  // counted in a test.
  void SetUp() override {
    HeadlessApp::SetUp();
    w = shown_window();
    drain();
    draws = actions = destroyed = 0;
  }
  // A null region counts as holding no point, so a failed EXPECT_TRUE covers both a missing region
  // and a wrong one, and EXPECT_FALSE also passes on null.
  static bool in(const Region *r, int x, int y) { return r && region_contains_point(x, y, r); }
  Window *w = nullptr;
};

// A covers 10 .. 49 both ways and B 30 .. 69, so 35 lies in both, 15 only in A, 65 only in B, and
// (150, 90) in neither. The newest Control stands at index 0, which makes the array run from front
// to back.
TEST_F(Controls, OverlappingOpaqueControlsNewestInFront) {
  Control *a = control_create(w, 10, 10, 40, 40);
  Control *b = control_create(w, 30, 30, 40, 40);
  control_on_mouse_down(a, any_mouse);
  control_on_mouse_down(b, any_mouse);
  ASSERT_EQ(w->control_count, 2);
  EXPECT_EQ(w->controls[0], b);
  EXPECT_EQ(control_at(w, 35, 35), b);
  EXPECT_EQ(control_at(w, 15, 15), a);
  EXPECT_EQ(control_at(w, 150, 90), nullptr);
  EXPECT_FALSE(in(a->visible_region, 35, 35)) << "A loses the overlap to B";
  EXPECT_TRUE(in(a->visible_region, 15, 15));
  EXPECT_TRUE(in(b->visible_region, 35, 35));
  // The open region is what the opaque Controls leave of the Window.
  EXPECT_FALSE(in(w->open_region, 15, 15));
  EXPECT_FALSE(in(w->open_region, 65, 65));
  EXPECT_TRUE(in(w->open_region, 150, 90));
}

TEST_F(Controls, TransparentControlOverAnOpaqueOne) {
  Control *under = control_create(w, 10, 10, 40, 40);
  control_on_mouse_down(under, any_mouse);
  Control *glass = control_create(w, 10, 10, 40, 40);
  // Written straight to the field, so the regions still treat the Control as opaque until
  // control_layout() works them out again. control_set_background() needs no such extra call.
  glass->background = colour_trgb(255, 255, 255, 255);
  control_layout(w);
  EXPECT_EQ(control_at(w, 20, 20), under) << "no mouse hook: the click goes beneath";
  EXPECT_TRUE(in(under->visible_region, 20, 20));
  EXPECT_TRUE(in(glass->visible_region, 20, 20)) << "both draw in the overlap";
  // A hook for the button going up is enough to make a Control a target; it need not be the one
  // for going down.
  control_on_mouse_up(glass, any_mouse);
  EXPECT_EQ(control_at(w, 20, 20), glass);
}

// Draws a mark whose look depends on the Control's value: value 1 fills the
// left half, value 2 the right half.
void half_mark(Control *c, Graphics *g) {
  draws++;
  const int32_t half = c->width / 2;
  // Coordinates count from the Control's own corner. With the Control at x 20 and 40 wide, value 1
  // fills window columns 20 .. 39 and value 2 columns 40 .. 59.
  g->fill_rect(g, c->value == 1 ? 0 : half, 0, half, c->height);
}

// The probes at x 25 and 45 fall in the left and the right half, and (150, 90) is bare Window to
// compare with. A transparent Control has no background to cover its old mark, so a redraw has to
// bring back what lies beneath first.
TEST_F(Controls, RedrawingATransparentControlShowsOnlyItsNewLook) {
  Control *glass = control_create(w, 20, 20, 40, 20);
  glass->background = colour_trgb(255, 255, 255, 255);
  control_on_draw(glass, half_mark);
  control_layout(w);
  glass->value = 1;
  control_redraw(glass);
  EXPECT_NE(pixel(w, 25, 30), pixel(w, 150, 90)) << "value 1 marks the left half";
  glass->value = 2;
  control_redraw(glass);
  EXPECT_EQ(pixel(w, 25, 30), pixel(w, 150, 90)) << "the old mark must not stay under a transparent Control";
  EXPECT_NE(pixel(w, 45, 30), pixel(w, 150, 90)) << "value 2 marks the right half";
}

// Positions add up along the parents: the child is at 20 + 10, 20 + 5 = (30, 25) and the
// grandchild at 30 + 2, 25 + 3 = (32, 28). The grandchild ends at column 41, so (45, 28) hits the
// child alone.
TEST_F(Controls, ChildrenAndHiddenParents) {
  Control *parent = control_create(w, 20, 20, 100, 60);
  Control *child = control_create_child(parent, 10, 5, 30, 20);
  Control *grandchild = control_create_child(child, 2, 3, 10, 10);
  control_on_mouse_down(parent, any_mouse);
  control_on_mouse_down(grandchild, any_mouse);
  EXPECT_EQ(control_window(grandchild), w);
  EXPECT_EQ(grandchild->abs_x, 32);
  EXPECT_EQ(grandchild->abs_y, 28);
  EXPECT_EQ(control_at(w, 33, 29), grandchild);
  EXPECT_EQ(control_at(w, 45, 28), parent) << "a child without mouse hooks lets its parent take it";
  EXPECT_FALSE(in(parent->visible_region, 35, 30)) << "opaque children take their area from the parent";
  // Hiding empties the regions of the whole subtree, yet control_is_visible() still holds for the
  // grandchild: it tells of the Control's own flag, not of its parents. Showing the parent
  // therefore brings the descendants back without touching them.
  control_hide(parent);
  EXPECT_EQ(parent->visible_region->count, 0);
  EXPECT_EQ(child->visible_region->count, 0);
  EXPECT_EQ(grandchild->visible_region->count, 0);
  EXPECT_TRUE(control_is_visible(grandchild));
  EXPECT_EQ(control_at(w, 33, 29), nullptr);
  control_show(parent);
  EXPECT_TRUE(in(grandchild->visible_region, 33, 29));
}

TEST_F(Controls, MovingLaysOutAgain) {
  Control *c = control_create(w, 10, 10, 20, 20);
  int layouts = 0;
  // The hook is a plain function pointer, so the lambda cannot capture the local count. A static
  // pointer needs no capture and leads it there.
  static int *counter;
  counter = &layouts;
  control_on_layout(c, [](Control *) { (*counter)++; });
  control_move(c, 50, 60);
  EXPECT_EQ(c->abs_x, 50);
  EXPECT_TRUE(in(c->visible_region, 55, 65));
  // The second layout, after the one from control_move(). The new area is 0 .. 4 both ways, so (6,
  // 6) lies just outside.
  control_set_rect(c, 0, 0, 5, 5);
  EXPECT_FALSE(in(c->visible_region, 6, 6));
  EXPECT_EQ(layouts, 2);
  EXPECT_EQ(control_area(c).width, 5);
}

// Starts at -1, which is no position used here, so a hook that was not called shows up as a
// failure.
int32_t abs_x_seen = -1;
void note_abs_x(Control *c) { abs_x_seen = c->abs_x; }

// Positions have to follow even when nothing can be seen. The child goes to 20 + 40 = 60, and
// moving the parent to 0 then takes it to 0 + 40 = 40 although the child itself was not moved.
TEST_F(Controls, MovingInAHiddenWindowUpdatesThePositionInTheWindow) {
  Control *parent = control_create(w, 20, 20, 100, 60);
  Control *child = control_create_child(parent, 10, 5, 30, 20);
  control_on_layout(child, note_abs_x);
  win_hide(w);
  control_move(child, 40, 5);
  EXPECT_EQ(child->abs_x, 60);
  // The hook reads the field while it runs, so abs_x has to be updated before on_layout is called.
  EXPECT_EQ(abs_x_seen, 60) << "on_layout sees the new position";
  control_set_rect(parent, 0, 0, 100, 60);
  EXPECT_EQ(child->abs_x, 40);
  EXPECT_EQ(child->visible_region->count, 0) << "nothing is on screen while hidden";
}

TEST_F(Controls, DeletingFocusAndGrabbedClearsThem) {
  Control *parent = control_create(w, 0, 0, 100, 50);
  Control *field = control_create_child(parent, 5, 5, 20, 20);
  Control *other = control_create(w, 120, 0, 20, 20);
  control_set_focus(field);
  // Set by hand in place of a mouse press, so that the deletion of other has a pointer to clear.
  w->grabbed = other;
  control_on_destroy(field, count_destroy);
  // Only the parent is named, but the child goes with it: its destroy hook runs once and the
  // Window's focus, which pointed at the child, becomes null.
  control_delete(parent);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(w->focus, nullptr);
  EXPECT_EQ(w->control_count, 1);
  control_delete(other);
  EXPECT_EQ(w->grabbed, nullptr);
  EXPECT_EQ(w->control_count, 0);
  // With the last Control gone the array itself is null, not just empty.
  EXPECT_EQ(w->controls, nullptr);
  EXPECT_TRUE(in(w->open_region, 10, 10));
}

// Front covers 30 .. 69 and its child 35 .. 44, so (35, 35) was taken by both. It returns to the
// Control beneath only if the child's area is given up too.
TEST_F(Controls, DestroyingAControlGivesItsAreaBack) {
  Control *under = control_create(w, 10, 10, 40, 40);
  Control *front = control_create(w, 30, 30, 40, 40);
  control_create_child(front, 5, 5, 10, 10);
  ASSERT_FALSE(in(under->visible_region, 35, 35));
  control_destroy(front);
  EXPECT_TRUE(in(under->visible_region, 35, 35)) << "the Control beneath gets the overlap back";
  EXPECT_TRUE(in(w->open_region, 65, 65)) << "the Window gets the rest back";
  EXPECT_EQ(w->control_count, 1);
}

// A new Control starts opaque and white, so the blue Window shows at (20, 20) only after the
// background changes. No control_layout() call is needed: the setter itself updates the open
// region.
TEST_F(Controls, BackgroundTurnedTransparentLetsTheWindowDrawUnder) {
  w->background = colour_rgb(0, 0, 255);
  Control *c = control_create(w, 10, 10, 30, 30);
  win_redraw(w);
  EXPECT_EQ(hex(pixel(w, 20, 20)), hex(RGB_WHITE));
  EXPECT_FALSE(in(w->open_region, 20, 20));
  control_set_background(c, colour_trgb(255, 255, 255, 255));
  EXPECT_TRUE(in(w->open_region, 20, 20));
  win_redraw(w);
  EXPECT_EQ(hex(pixel(w, 20, 20)), hex(RGB_BLUE));
}

// Each real change costs one draw: disable 1, the first check 2, press 3, release 4, text 5, value
// 6. Setting a flag to what it already is adds none.
TEST_F(Controls, FlagsRedrawOnlyOnChange) {
  Control *c = control_create(w, 10, 10, 30, 30);
  control_on_draw(c, count_draw);
  EXPECT_TRUE(control_is_enabled(c));
  control_enable(c);
  EXPECT_EQ(draws, 0);
  control_disable(c);
  EXPECT_EQ(draws, 1);
  EXPECT_FALSE(control_is_enabled(c));
  control_check(c);
  control_check(c);
  EXPECT_EQ(draws, 2);
  EXPECT_TRUE(control_is_checked(c));
  control_press(c);
  control_release(c);
  EXPECT_EQ(draws, 4);
  control_arm(c);
  EXPECT_TRUE(control_is_armed(c));
  control_disarm(c);
  EXPECT_EQ(draws, 4) << "armed never redraws";
  control_set_text(c, "hello");
  EXPECT_STREQ(control_text(c), "hello");
  control_set_value(c, 7);
  EXPECT_EQ(control_value(c), 7);
  EXPECT_EQ(draws, 6);
  // The hook has the same signature as an action hook, so the counter of actions serves here.
  control_on_refresh(c, count_action);
  control_set_text(c, "again");
  EXPECT_EQ(draws, 6);
  EXPECT_EQ(actions, 1) << "on_refresh replaces the redraw";
}

TEST_F(Controls, TextSetFromItsOwnCopy) {
  Control *c = control_create(w, 10, 10, 30, 30);
  control_set_text(c, "Place 5 shots");
  // The argument is the string the Control itself holds, so the setter has to copy it before
  // letting go of the old one.
  control_set_text(c, control_text(c));
  EXPECT_STREQ(control_text(c), "Place 5 shots");
  control_set_text(c, nullptr);
  // Null text stays null and does not turn into an empty string.
  EXPECT_EQ(control_text(c), nullptr);
}

// The probes fall on the Control alone (12), its child at 15 .. 24 (17), the overlap with the
// front Control (35), and the front Control alone (60). Only the first changes colour between the
// two draws.
TEST_F(Controls, RedrawPaintsTheControlAndItsChildrenClipped) {
  Control *c = control_create(w, 10, 10, 40, 40);
  c->background = colour_rgb(255, 0, 0);
  Control *child = control_create_child(c, 5, 5, 10, 10);
  child->background = colour_rgb(0, 255, 0);
  Control *front = control_create(w, 30, 30, 40, 40);
  front->background = colour_rgb(255, 255, 0);
  win_redraw(w);
  c->background = colour_rgb(0, 0, 255);
  control_redraw(c);
  EXPECT_EQ(hex(pixel(w, 12, 12)), hex(RGB_BLUE));
  EXPECT_EQ(hex(pixel(w, 17, 17)), hex(RGB_GREEN));
  EXPECT_EQ(hex(pixel(w, 35, 35)), hex(RGB_YELLOW)) << "the Control in front is not painted over";
  EXPECT_EQ(hex(pixel(w, 60, 60)), hex(RGB_YELLOW));
}

TEST_F(Controls, NothingIsDrawnInAHiddenWindow) {
  Control *c = control_create(w, 10, 10, 30, 30);
  control_on_draw(c, count_draw);
  win_hide(w);
  control_redraw(c);
  control_draw(c);
  // The third way to a draw: a flag that changes and would redraw in a shown Window.
  control_disable(c);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(c->visible_region->count, 0);
}

TEST_F(Controls, FocusAndActions) {
  Control *a = control_create(w, 0, 0, 20, 20);
  Control *b = control_create(w, 30, 0, 20, 20);
  control_on_draw(a, count_draw);
  control_on_draw(b, count_draw);
  control_set_focus(a);
  EXPECT_EQ(draws, 1);
  control_set_focus(a);
  EXPECT_EQ(draws, 1) << "the focus did not change";
  control_set_focus(b);
  // Two draws for one call: A loses its focus look and B gains one.
  EXPECT_EQ(draws, 3);
  EXPECT_TRUE(control_has_focus(b));
  EXPECT_FALSE(control_has_focus(a));
  control_on_action(a, count_action);
  control_fire(a);
  EXPECT_EQ(actions, 1);
  control_disable(a);
  control_fire(a);
  EXPECT_EQ(actions, 1) << "a disabled Control does not fire";
  const uint32_t before = app_time();
  // Returns only after the flash, at least 150 on the app_time() clock, and with the pressed flag
  // cleared again.
  control_press_flash(b);
  EXPECT_GE(app_time() - before, 150u);
  EXPECT_FALSE(control_is_pressed(b));
}

TEST_F(Controls, NullParentsAndPassingOn) {
  Control *c = control_create(w, 0, 0, 10, 10);
  EXPECT_EQ(control_create(nullptr, 0, 0, 1, 1), nullptr);
  EXPECT_EQ(control_create_child(nullptr, 0, 0, 1, 1), nullptr);
  control_pass_on(c);
  // The request is kept on the Window, not on the Control that made it.
  EXPECT_EQ(w->pass_on, 1);
  w->pass_on = 0;
}

}  // namespace
