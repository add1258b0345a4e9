// The game sequencer: the eight states, moving between them, the main
// window's callbacks and the start-up loading.
#include "screens.h"

#include "app.h"
#include "bitmap.h"
#include "bvf.h"
#include "colour.h"
#include "control.h"
#include "dialog.h"
#include "font.h"
#include "graphics.h"
#include "image.h"
#include "grid.h"
#include "log.h"
#include "mem.h"
#include "rng.h"
#include "window.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr int FONT_SIZES[12] = {72, 48, 32, 28, 24, 22, 20, 18, 16, 14, 12, 8};
constexpr const char *SERIF_FACE = "SERIF", *ARIAL_FACE = "ARIAL";
constexpr uint32_t FONT_STYLE = FONT_BOLD;

// The slot of a font of the face (the record keeps them in its own order).
Font **font_slot(BVF *b, bool serif, int size) {
  // The default answers for 8, and for a size with no case too: a size added to FONT_SIZES alone
  // would overwrite the slot of size 8.
  switch (size) {
    case 72: return serif ? &b->serif72 : &b->arial72;
    case 48: return serif ? &b->serif48 : &b->arial48;
    case 32: return serif ? &b->serif32 : &b->arial32;
    case 28: return serif ? &b->serif28 : &b->arial28;
    case 24: return serif ? &b->serif24 : &b->arial24;
    case 22: return serif ? &b->serif22 : &b->arial22;
    case 20: return serif ? &b->serif20 : &b->arial20;
    case 18: return serif ? &b->serif18 : &b->arial18;
    case 16: return serif ? &b->serif16 : &b->arial16;
    case 14: return serif ? &b->serif14 : &b->arial14;
    case 12: return serif ? &b->serif12 : &b->arial12;
    default: return serif ? &b->serif8 : &b->arial8;
  }
}

void load_face(App *app, BVF *b, const char *face, bool serif, const char *failure) {
  for (int size : FONT_SIZES) *font_slot(b, serif, size) = font_new(app, face, FONT_STYLE, size);
  for (int size : FONT_SIZES)
    if (!*font_slot(b, serif, size)) {
      dialog_message(app, "Error", failure);
      game_exit(0);
    }
}

void init_fonts(App *app, BVF *b) {
  load_face(app, b, SERIF_FACE, true, "Can't load SERIF font!");
  load_face(app, b, ARIAL_FACE, false, "Can't load ARIAL font!");
}

void init_pictures(Window *win, BVF *b) {
  init_rd_chk(win, &b->mush, "mush.gif");
  init_rd_chk(win, &b->mush2, "mush2.gif");
  init_rd_chk(win, &b->city, "city.gif");
  init_rd_chk(win, &b->dcity, "dcity.gif");
  init_rd_chk(win, &b->grass, "grass.gif");
  init_rd_chk(win, &b->ques, "ques.gif");
  init_rd_chk(win, &b->cross1, "cross1.gif");
  init_rd_chk(win, &b->crater, "crater.gif");
  init_rd_chk(win, &b->blast, "blast.gif");
  init_rd_chk(win, &b->smoke1, "smoke1.gif");
  init_rd_chk(win, &b->smoke2, "smoke2.gif");
  init_rd_chk_image(win, &b->fire, "fire.gif");
}

void make_water_tile(Window *win, BVF *b) {
  b->water = bitmap_new(win, 50, 50);
  // One test covers both a bitmap and a drawing context that could not be made. g is used right
  // after it, so dialog_fatal must not return.
  Graphics *g = b->water ? gr_new_bitmap(b->water) : nullptr;
  if (!g) dialog_fatal(b->app, "Can't make the water tile!");
  gr_set_colour(g, colour_rgb(0, 0, 255));
  g->fill_rect(g, 0, 0, 50, 50);
  gr_del(g);
}

void close_handler(Window *) { game_exit(0); }

// Both formats are filled with st alone, so each must hold one %d. game_bvf may be null here, and
// the message is then shown with a null app.
void unknown_state(const char *text_format, const char *trace_format, int st) {
  char text[80];
  std::snprintf(text, sizeof text, text_format, st);
  log_message(trace_format, st);
  dialog_message(game_bvf ? game_bvf->app : nullptr, "Error", text);
}

// A state's screen: its entering, drawing and leaving routines and the state
// that follows it. destroy is given end_hndlr's flg: the scenario screen
// builds the new war only when it is left by advancing.
struct Screen {
  int state;
  void (*create)(Window *win);
  void (*draw)(Window *win, Graphics *g);  // none: the state never lasts until a redraw
  void (*destroy)(Window *win, int flg);
  int next;
  bool strike;  // a strike's results: the war may be over instead
};

// A leaving routine that the flag does not concern.
template <void (*destroy)(Window *)>
void leave(Window *win, int) {
  destroy(win);
}

void leave_scenario(Window *win, int flg) { scnscr_destroy(win, flg == 1); }

// screen_of indexes this table by state number, so the rows stay in enum order. Following next
// from the title screen gives 1, 8, 2, 3, 4, 5, 6 and then 2 again; a strike row can leave that
// round for 7, whose next is 1.
constexpr Screen SCREENS[] = {
    {STATE_INTRO, intro_create, intro_draw, leave<intro_destroy>, STATE_SCENARIO, false},
    {STATE_TURN_START, sturn_create, nullptr, leave<sturn_destroy>, STATE_SELECT, false},
    {STATE_SELECT, hsel_create, hsel_draw, leave<hsel_destroy>, STATE_HUMAN_STRIKE, false},
    {STATE_HUMAN_STRIKE, hrslt_create, hrslt_draw, leave<hrslt_destroy>, STATE_COMPUTER_STRIKE, true},
    {STATE_COMPUTER_STRIKE, crslt_create, crslt_draw, leave<crslt_destroy>, STATE_TURN_END, true},
    {STATE_TURN_END, eturn_create, eturn_draw, leave<eturn_destroy>, STATE_TURN_START, false},
    {STATE_WAR_OVER, egame_create, egame_draw, leave<egame_destroy>, STATE_INTRO, false},
    {STATE_SCENARIO, scnscr_create, scnscr_draw, leave_scenario, STATE_TURN_START, false},
};

// n counts the rows, and row n must hold state STATE_INTRO + n. With 8 rows it ends at 8, which
// equals 8 - 1 + 1, so a missing, doubled or misplaced row stops the build.
constexpr bool one_row_per_state_in_order() {
  int n = 0;
  for (const Screen &s : SCREENS)
    if (s.state != STATE_INTRO + n++) return false;
  return n == STATE_SCENARIO - STATE_INTRO + 1;
}
static_assert(one_row_per_state_in_order(), "SCREENS holds the states in order, one row each");

// The screen of a state, none for a number that is no state.
const Screen *screen_of(int st) {
  return st >= STATE_INTRO && st <= STATE_SCENARIO ? &SCREENS[st - STATE_INTRO] : nullptr;
}

}  // namespace

void prepare_fonts() {
  // The faces, sizes and style come from the constants load_face uses too, so what is prepared is
  // just what init asks for.
  for (const char *face : {SERIF_FACE, ARIAL_FACE})
    for (int size : FONT_SIZES) font_prepare(face, FONT_STYLE, size);
}

void start_hndlr(Window *win) {
  BVF *b = bvf_of(win);
  if (const Screen *s = screen_of(b->st))
    s->create(win);
  else
    unknown_state("strt: Unknown state %d!", "start_hndlr: Unknown state %d!\n", b->st);
}

// Leaves the old screen, picks the next state, then enters it. With flg 0 the old screen is torn
// down but b->st stays as it was, so moving on is left to the caller.
void end_hndlr(Window *win, int flg) {
  BVF *b = bvf_of(win);
  log_message("end_hndlr:1: st= %d, flg= %d\n", b->st, flg);
  const Screen *s = screen_of(b->st);
  if (s)
    s->destroy(win, flg);
  else
    unknown_state("end: Unknown state %d!", "end_hndlr: Unknown state %d!\n", b->st);
  if (!flg) return;
  if (!s) {
    unknown_state("end:2: Unknown state %d!", "end_hndlr:2: Unknown state %d!\n", b->st);
    return;
  }
  // strike is tested first, because war_over gives 1 in any state but the two strikes. war_over
  // reads b->st, so the new state is stored only after it returns.
  b->st = s->strike && war_over(win) ? STATE_WAR_OVER : s->next;
  // This call can nest: entering STATE_TURN_START calls end_hndlr again, so START on the scenario
  // screen runs through state 2 into 3 before control returns here. b->st may have moved on by
  // then.
  start_hndlr(win);
}

void draw_scrn(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  gr_set_colour(g, colour_rgb(0, 0, 0));
  const Screen *s = screen_of(b->st);
  if (s && s->draw) {
    s->draw(win, g);
    return;
  }
  char text[80];
  std::snprintf(text, sizeof text, "draw_scrn: Unknown state %d", b->st);
  dialog_message(b->app, "Error", text);
}

// Leaving a screen can delete the very button that was pressed, as scnscr_destroy does with
// okbutton, so c must not be used after end_hndlr.
void okbutton_action(Control *c) { end_hndlr(control_window(c), 1); }

void click_handler(Window *win, int button, int x, int y) {
  if (bvf_of(win)->st == STATE_SELECT) hsel_mclick(win, button, x, y);
}

int war_over(Window *win) {
  BVF *b = bvf_of(win);
  int h = count_cities(&b->human_brd), c = count_cities(&b->comp_brd);
  if (b->st == STATE_HUMAN_STRIKE && h > 0) return 0;
  if (b->st == STATE_COMPUTER_STRIKE && c > 0) return 0;
  return 1;
}

void game_exit(int code) {
  if (BVF *b = game_bvf) {
    // A bitmap added to the record has to be listed here to be freed. The pointers may be null,
    // since a font that fails to load ends the program before init has loaded the pictures.
    for (Bitmap *p : {b->mush, b->mush2, b->water, b->city, b->dcity, b->grass, b->ques, b->cross1,
                      b->crater, b->smoke1, b->smoke2, b->blast, b->hsel_backgrd, b->hrslt_backgrd})
      if (p) bitmap_del(p);
    if (b->fire) image_free(b->fire);
    mem_free(b->cty_grid);
    mem_free(b->program);
    // The record goes last, as b points to the same block and the lines above still read it.
    mem_free(game_bvf);
    game_bvf = nullptr;
  }
  log_close();
  std::exit(code);
}

void init(App *app, Window *win) {
  BVF *b = bvf_of(win);
  log_message("init:1:\n");
  init_fonts(app, b);
  log_message("init:2: allocated fonts\n");
  // Replaces whatever seed was set before, so a fixed seed has to be set after init.
  rng_seed_time();
  init_menus(win);
  b->cty_grid = static_cast<CellGrid *>(mem_alloc_zero(sizeof(CellGrid)));
  if (!b->cty_grid) {
    dialog_message(app, "Error", "Can't alloc cty_grid!");
    game_exit(1);
  }
  b->col2 = 308;
  b->row2 = 70;
  // 318 and 80 lie 10 beyond col2 and row2, and 450 over 9 gives 50, the side of the water tile;
  // change these numbers together.
  grid_setup(b->cty_grid, 318, 80, 450, 450, 9, 9);
  init_pictures(win, b);
  make_water_tile(win, b);
  win_on_mouse_down(win, click_handler);
  win_on_close(win, close_handler);
}

void sturn_create(Window *win) {
  log_message("sturn_create:1:\n");
  // Advancing from inside a create routine works because start_hndlr has already read b->st and
  // does nothing after the call.
  end_hndlr(win, 1);
}

void sturn_destroy(Window *) { log_message("sturn_destroy:1:\n"); }
