// Scenario screen and the conversion between a Board and a file's MapList.
#pragma once
#include "board.h"
#include "scnfile.h"

struct Window;
struct Control;

// The scenario screen's part of the game record: its radio buttons and the
// markers of their two groups, all none while the screen is not shown. Each
// visit makes its own groups and leaving deletes them, so no group outlives
// the buttons whose choice it records.
struct ScenarioChoice {
  Control *rd_smlc, *medc, *lrgc;  // Small, Medium, Large
  Control *rd_m, *rd_h;            // Standard, Intelligent
  Control *country_group, *player_group;
};

// Sets terrain and known of the cell of every entry; other cells stay as they
// are. Entries outside the Board are skipped.
void scnscr_brd_setup(Window *win, Board *b, const MapList *m);
// Lists every cell of the map, row by row, into m and sets its count.
void scnscr_brd_store(Window *win, const Board *b, MapList *m);
// Writes the Board to the trace, one row of cell codes per line.
void scnscr_log_brd(const Board *b);
