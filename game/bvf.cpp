// The module pointer to the game record.
#include "bvf.h"

BVF *game_bvf;
