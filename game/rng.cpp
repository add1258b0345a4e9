// The game's pseudo-random generator: splitmix64, whose every seed gives a
// full-period sequence, reduced to 31-bit values.
#include "rng.h"

#include <ctime>

static uint64_t rng_state = 0x853c49e6748fea9bULL;

void rng_seed(uint64_t seed) { rng_state = seed; }

void rng_seed_time() { rng_seed(static_cast<uint64_t>(std::time(nullptr))); }

int rng_next() {
  uint64_t z = (rng_state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return static_cast<int>(z >> 33);
}

int rng_mod(int n) { return n > 0 ? rng_next() % n : 0; }
