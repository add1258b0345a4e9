// The main window's menus: File (New Game, Load Game, Save Game, Exit) and
// Help (Help, About). init_menus (screens.h) builds them; these are the
// items' actions, each finding the main window through the item's bar.
#pragma once

struct MenuItem;

// Leaves the current screen without advancing and opens the scenario screen.
void new_game_action(MenuItem *item);
// Resumes the saved war from "game.sav" at the player's target selection;
// on failure the current screen stays.
void intro_load_game(MenuItem *item);
// Asks for a save at the end of this turn.
void save_game_action(MenuItem *item);
// Ends the program.
void exit_action(MenuItem *item);
// Opens the help file in the help viewer at the introduction.
void init_help(MenuItem *item);
// Shows the About box and returns when it is closed.
void about_action(MenuItem *item);
// The About box's text.
const char *about_text();
