// Byte reads of the POSIX C library without the stream's lock.
#pragma once

#include <cstdio>

// One byte of a stream only this thread uses, without taking its lock.
inline int os_getc_unlocked(FILE *f) { return getc_unlocked(f); }
