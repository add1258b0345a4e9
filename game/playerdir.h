// The player's own folder for a game that runs from a folder of its own
// (the Windows installation or the portable archive): the program file with
// a `share` folder beside it holding the maps, sounds and help file.
#pragma once

struct Options;

// The files the player gets a copy of in their folder.
extern const char *const PLAYER_FILES[];
extern const int PLAYER_FILE_COUNT;

// When a `share` folder lies beside the program at program_path and the
// environment names a folder for the user's application data (APPDATA),
// makes APPDATA/Kettlerain when it is missing, copies in each shared file
// the player has not got yet (never replacing one, so an edited map stays
// as it is), makes the recording names of opts whole and makes that folder
// the current one, where the game reads and writes its files. Returns 0
// after a message on stderr when the folder cannot be made or entered,
// 1 otherwise (also when there is nothing to do).
int player_folder_enter(const char *program_path, Options *opts);
