// Strike results: the struck map, the animation of every target cell
// (blast, smoke, mushroom cloud, then the cell after the hit) with its sound,
// and the screen of the player's strike. The computer's strike screen uses
// the same machinery on Humania's map.
#pragma once

#include "board.h"
#include "grid.h"

struct Window;
struct Graphics;
struct Bitmap;

// A strike screen keeps the struck map without the target pictures and its
// list in the game record (BVF::hrslt_backgrd, hrslt_blts); the strike is
// BVF::tl.

// Builds BVF::hrslt_backgrd for the strike on the Board and makes every
// target cell known. Target squares keep only their plain colour; in
// STATE_COMPUTER_STRIKE (the player's own map) every cell shows its terrain,
// otherwise unseen cells show the question mark.
void hrslt_cr_back(Window *win, Board *b, const TargetList *list);
// Sets the pictures of every target before and after the hit.
void hrslt_pictures(Window *win, TargetList *list, const Board *b);
// Sets up the list: the background at the map's top-left cell, then the
// before picture of every target on its cell.
void hrslt_cr_blts(Window *win, BlitList *list, Bitmap *background, const TargetList *targets);
// Plays the strike: the sound, then seven frames on the target cells only,
// sleeping between them (800 + 140 ms per target). Handles no events.
void hrslt_anim(Window *win);
// Redraws BVF::hrslt_backgrd from the Board as it is after the damage.
void hrslt_cr_fullback(Window *win, const Board *b);
// 1 when an active target of the list is at (row, column).
int hrslt_is_target(const TargetList *list, int row, int column);
// Shows the strike of BVF::tl on the Board and applies it: the map with the
// targets as they were, the animation, then the damage.
void hrslt_strike(Window *win, Board *b);
// Gives the screen its OK button (when it has none) and repaints.
void hrslt_ok_button(Window *win);
// Draws "Click OK when" / "finished viewing" in the text panel.
void hrslt_draw_ok_hint(Window *win, Graphics *g);
// Takes the screen's button away and frees BVF::hrslt_backgrd (both strike
// screens).
void hrslt_release(Window *win);
