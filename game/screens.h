// The game's screens as the sequencer drives them: every state has an
// entering (create), a drawing (draw) and a leaving (destroy) routine, and
// the sequencer routines that move between them.
#pragma once

struct Window;
struct Graphics;
struct Control;
struct App;

// The main window's client area: every screen is laid out in it.
constexpr int GAME_WIDTH = 778;
constexpr int GAME_HEIGHT = 520;

// Sequencer: the states BVF::st holds, by the numbers the trace shows. A
// war runs SCENARIO, TURN_START, SELECT, HUMAN_STRIKE, COMPUTER_STRIKE,
// TURN_END and round again from TURN_START, until a strike ends it in
// WAR_OVER, which leads back to INTRO.
enum GameState : int {
  STATE_INTRO = 1,
  STATE_TURN_START = 2,       // no screen: passes on at once
  STATE_SELECT = 3,           // the player selects targets
  STATE_HUMAN_STRIKE = 4,     // the player's strike results
  STATE_COMPUTER_STRIKE = 5,  // the computer's strike results
  STATE_TURN_END = 6,
  STATE_WAR_OVER = 7,
  STATE_SCENARIO = 8,         // scenario selection
};

// Enters the current state.
void start_hndlr(Window *win);
// Leaves the current state; with flg non-zero also enters the next one.
void end_hndlr(Window *win, int flg);
// The main window's redraw callback: the drawing routine of the state.
void draw_scrn(Window *win, Graphics *g);
// The action of every screen button (FIRE, OK, START): advances the state.
void okbutton_action(Control *c);
// The main window's mouse-down callback; clicks count only in STATE_SELECT.
void click_handler(Window *win, int button, int x, int y);
// 1 when the war has ended after the strike just shown (the two strike
// states).
int war_over(Window *win);
// Frees the game record and ends the process with code.
[[noreturn]] void game_exit(int code);
// Start-up loading: fonts, seed, menu bar, cell grid, pictures, water tile,
// window callbacks.
void init(App *app, Window *win);
// Asks for the fonts init makes to be made while the window system starts
// (before app_new).
void prepare_fonts();

// STATE_INTRO: the title screen.
void intro_create(Window *win);
void intro_draw(Window *win, Graphics *g);
void intro_destroy(Window *win);

// STATE_TURN_START: start of turn (no screen; passes on at once).
void sturn_create(Window *win);
void sturn_destroy(Window *win);

// STATE_SELECT: the player selects targets.
void hsel_create(Window *win);
void hsel_draw(Window *win, Graphics *g);
void hsel_destroy(Window *win);
// A click on the main window while targets are selected.
void hsel_mclick(Window *win, int button, int x, int y);

// STATE_HUMAN_STRIKE: the player's strike results.
void hrslt_create(Window *win);
void hrslt_draw(Window *win, Graphics *g);
void hrslt_destroy(Window *win);

// STATE_COMPUTER_STRIKE: the computer's strike results.
void crslt_create(Window *win);
void crslt_draw(Window *win, Graphics *g);
void crslt_destroy(Window *win);

// STATE_TURN_END: end of turn (saves when asked).
void eturn_create(Window *win);
void eturn_draw(Window *win, Graphics *g);
void eturn_destroy(Window *win);

// STATE_WAR_OVER: end of war.
void egame_create(Window *win);
void egame_draw(Window *win, Graphics *g);
void egame_destroy(Window *win);

// STATE_SCENARIO: scenario selection. start: 1 when left through START, which
// builds the new war from the selections.
void scnscr_create(Window *win);
void scnscr_draw(Window *win, Graphics *g);
void scnscr_destroy(Window *win, int start);
// Builds the new war from the screen's selections.
void scnscr_newgame(Window *win);
// The radio buttons of the screen: Small, Medium, Large and Standard,
// Intelligent. 1 while the screen shows them all, else 0.
int scnscr_choices(Window *win, Control *sizes[3], Control *players[2]);
// Loads a scenario or saved game into the game record: 1, or 0 after a
// message with the war in progress left as it was.
int scnscr_rdscn(Window *win, const char *path);
// Saves the war to "game.sav"; ends the program with code -1 when it cannot.
void scnscr_wrtscn(Window *win);

// Menus: builds the menu bar and its two menus on the main window into
// BVF::menubar (called by init).
void init_menus(Window *win);
