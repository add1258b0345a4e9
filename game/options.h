// The program's command line and KR_ environment variables: window scale,
// sound, the random seed, and recording or replaying a session's input.
#pragma once
#include <cstdint>
#include <cstdio>

struct Options {
  int scale;            // 1..16, or 0: chosen from the display
  int mute;             // 1: play no sound
  int has_seed;         // 1: seed is fixed
  uint64_t seed;
  const char *record;   // file to write the session's input to, or none
  const char *replay;   // recording to play back, or none
};

// Exit statuses of options_parse besides OPTIONS_RUN.
constexpr int OPTIONS_RUN = -1;  // go on and start the game
constexpr int OPTIONS_USAGE = 2; // a bad command line

// Reads the environment (KR_SCALE, KR_MUTE; a bad KR_SCALE is reported on
// err and left aside), then the options, which win over it. Returns
// OPTIONS_RUN with *opts filled, or the status to end with: 0 after --help
// or --version (printed on out), OPTIONS_USAGE after a message on err for
// an unknown option, a missing argument or a bad number. Arguments that are
// not options are left alone, as is everything after "--".
int options_parse(int argc, char **argv, Options *opts, FILE *out, FILE *err);

// The smallest screen the game runs on, in its own pixels.
constexpr int SCREEN_MIN_WIDTH = 790, SCREEN_MIN_HEIGHT = 590;
// What stops the game on a screen of width x height (its own pixels at the
// scale asked for, 0: chosen from the display): none when it fits. A scale
// that was asked for and is too large says so, with the largest that fits.
// The text lives until the next call.
const char *options_screen_problem(int width, int height, int scale);
