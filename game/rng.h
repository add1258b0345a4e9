// The game's one pseudo-random generator. Every random draw of the game is
// the next value reduced modulo n, in a fixed order per routine, so a seed
// fixes a whole war.
#pragma once
#include <cstdint>

// Starts the sequence for this seed.
void rng_seed(uint64_t seed);
// Seeds with the current time in seconds (done once at start-up).
void rng_seed_time();
// The next value, 0 .. 2^31 - 1.
int rng_next();
// The next value modulo n (n > 0); 0 for n <= 0.
int rng_mod(int n);
