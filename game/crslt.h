// The computer's strike on Humania: choosing its targets.
#pragma once
#include "board.h"

struct Window;

// Fills list with the computer's 3 to 5 targets on Humania's Board: first
// every intact city already seen, then the best-scoring cells of the
// strategy ('m' Standard scores at random, any other letter by how much
// unexplored land a shot reveals). Fewer when no land is left to choose.
void crslt_tgt(Window *win, TargetList *list, char intel);
// Picks the best cell for one more shot; among cells of equal best score one
// more random draw, after the scoring draws, chooses. 1 with row and column
// set, 0 when no cell other than water and this strike's targets is left.
int crslt_sel_unkn(Board *b, int *row, int *column, char intel);
// Appends the target (row, column), marks it chosen and, for intel 'h',
// marks its neighbours as near a target.
void crslt_addshot(Window *win, TargetList *list, int row, int column, char intel);
