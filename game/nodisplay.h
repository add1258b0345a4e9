// The first start on a machine with no window system to show the game on.
#pragma once

// Says on standard error that no window system could be reached, which
// variables were looked at and how to play with a virtual display; then
// ends the program with status 2.
[[noreturn]] void nodisplay_exit();
