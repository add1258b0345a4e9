// The module pointer to the game record.
#include "bvf.h"

#include "window.h"

BVF *game_bvf;

BVF *bvf_of(Window *win) {
  BVF *b = win ? static_cast<BVF *>(win_get_data(win)) : nullptr;
  return b ? b : game_bvf;
}
