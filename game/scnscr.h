// Scenario screen and the conversion between a Board and a file's MapList.
#pragma once
#include "board.h"
#include "scnfile.h"

struct Window;

// Sets terrain and known of the cell of every entry; other cells stay as they
// are. Entries outside the Board are skipped.
void scnscr_brd_setup(Window *win, Board *b, const MapList *m);
// Lists every cell of the map, row by row, into m and sets its count.
void scnscr_brd_store(Window *win, const Board *b, MapList *m);
// Writes the Board to the trace, one row of cell codes per line.
void scnscr_log_brd(const Board *b);
