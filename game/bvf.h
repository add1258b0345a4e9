// The game record: everything the game holds for the whole run.
#pragma once
#include "board.h"
#include "grid.h"
#include "keys.h"
#include "scnfile.h"
#include "scnscr.h"

struct App;
struct Window;
struct Bitmap;
struct Image;
struct Font;
struct Control;
struct MenuBar;

struct BVF {
  // Pictures of the map cells and the strike.
  Bitmap *mush;      // mushroom cloud
  Bitmap *mush2;
  Bitmap *water;     // plain blue 50 x 50 tile
  Bitmap *city;
  Bitmap *dcity;     // destroyed city
  Bitmap *grass;
  Bitmap *ques;      // cell whose terrain is hidden
  Bitmap *cross1;    // target marker
  Bitmap *crater;
  Bitmap *smoke1;
  Bitmap *smoke2;
  Bitmap *blast;
  Image *fire;       // face of the FIRE button
  // "SERIF" and "ARIAL", bold, in the size the name gives.
  Font *serif48, *serif32, *serif28, *serif72, *serif24, *serif18;
  Font *serif16, *serif8, *serif12, *serif20, *serif14, *serif22;
  Font *arial48, *arial32, *arial28, *arial72, *arial24, *arial18;
  Font *arial16, *arial8, *arial12, *arial20, *arial14, *arial22;
  Control *okbutton; // the current screen's one button, or none
  App *app;
  Window *win;       // the main window
  MenuBar *menubar;
  Board human_brd;   // Humania's map
  Board comp_brd;    // Computerdom's map
  Scenario scn;      // last read from or written to a file
  int cnty_size;     // the scenario's size number
  char intel;        // 'm' Standard, 'h' Intelligent
  char save_flg;     // 1: save at the end of this turn
  int nshots;        // the player's shots this turn; -1: 3 to 5 at random
  CellGrid *cty_grid;
  int screen_w, screen_h;
  int st;            // sequencer state, a GameState (screens.h)
  int col2;          // width of the left text panel
  int row2;
  char *program;     // copy of the program path: its archive holds the pictures
  // What the screens keep between their routines.
  TargetList tl;            // the strike in progress, either country's
  Bitmap *hsel_backgrd;     // target selection: Computerdom's map as Humania knows it
  BlitList hsel_blts;       // entry 0 that map, entries 1 to 6 the target markers
  int maxshots;             // shots allowed in this selection
  Bitmap *hrslt_backgrd;    // strike results: the struck map without the targets
  BlitList hrslt_blts;      // entry 0 that map, entry k + 1 the picture of target k
  ScenarioChoice scnscr;    // the scenario screen's buttons
  int eturn_saved;          // end of turn: 1 once its save is on disk
  char egame_result[200];   // end of war: the result line
  int egame_ncities;        // end of war: the winner's cities shown
  KeyState keys;            // keyboard play
};

// The one game record of the run (also the main window's user data).
extern BVF *game_bvf;
// The game record of the main window (the module pointer when it has none).
BVF *bvf_of(Window *win);
