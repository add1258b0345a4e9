// The operating system's services, in one narrow interface: files and
// folders, replacing a file, the program's own path, starting programs,
// clocks, large zeroed memory and local time. One source file per system
// family implements it (posix.cpp, win32.cpp), chosen by the build. Paths
// here are host paths, as the system writes them; the toolkit converts its
// own '/' paths on the way in (app/file.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// Inline byte reads of the system's C library (os_getc_unlocked).
#include "os_inline.h"

// --- Paths --------------------------------------------------------------

// The folder separator of host paths: '/' or '\\'.
char os_separator();
// Whether a path in toolkit form ('/' separators) names its file without
// the current folder: "/x" everywhere, and "C:/x" on a host with drive letters.
bool os_path_absolute(const char *path);
// The longest name of one folder entry, in bytes.
size_t os_name_max();

// --- Files --------------------------------------------------------------

// What the system says about a file.
struct os_file_info {
  bool folder = false;
  bool regular = false;   // a plain file: not a folder, device, pipe or socket
  bool writable = false;  // this program may write it
  bool runnable = false;  // this program may run it
  int64_t size = 0;
  int64_t mtime = 0;  // last write, seconds since 1970-01-01 00:00:00 UTC
  // Identity: the same file with the same contents, as far as the system
  // can tell (device, file number, size and times to the nanosecond).
  uint64_t device = 0, node = 0;
  int64_t mtime_ns = 0, ctime_ns = 0;
};

// The status of the file a path names (links followed); false when none.
bool os_stat(const char *path, os_file_info *out);
// The status of the file, taken from the file itself once it is open for
// reading; the open never waits (a pipe without a writer does not block).
bool os_stat_opened(const char *path, os_file_info *out);
// The status of an open stream's file.
bool os_stat_stream(FILE *f, os_file_info *out);

// Opens a file with a C stream mode ("rb", "wb", ...), its path in UTF-8.
FILE *os_fopen(const char *path, const char *mode);
// Opens a file for reading as text only when it is a plain file, without
// ever waiting on it (a FIFO, a terminal, a device or a folder gives none);
// the descriptor is not passed on to programs started later.
FILE *os_open_regular(const char *path);
// Creates a new file for binary writing; none when it exists already. The
// descriptor is not passed on to programs started later.
FILE *os_create_new(const char *path);
// Writes the stream's buffer and makes the file's contents durable.
bool os_sync(FILE *f);
// Gives to_path the contents of from_path in one step, replacing a file
// that is there: a reader sees the old file or the new, never neither.
bool os_replace(const char *from_path, const char *to_path);
// Renames a file or folder, as the system's own rename does.
bool os_rename(const char *from_path, const char *to_path);
bool os_remove(const char *path);
// A temporary file for reading and writing, gone once closed.
FILE *os_temp_stream();
// The folder for temporary files, as a host path: TMPDIR when it is
// absolute, else /tmp; the user's temporary folder on Windows.
std::string os_temp_dir();

// --- Folders ------------------------------------------------------------

bool os_make_dir(const char *path);
bool os_remove_dir(const char *path);
// The current folder, without a separator at its end unless it is a root;
// false when the system cannot say.
bool os_current_dir(std::string *out);
bool os_change_dir(const char *path);

// A folder listing in progress.
struct os_dir;
// Starts listing the folder ("" is the current folder); none when it
// cannot be listed.
os_dir *os_dir_open(const char *path);
// The next entry's name ("." and ".." included), valid until the next
// call; none at the end.
const char *os_dir_next(os_dir *d);
// Ends the listing; false (and d kept) when the system refused.
bool os_dir_close(os_dir *d);

// --- Programs -----------------------------------------------------------

// The program's arguments in UTF-8 (a system that hands them to main in
// another code page is asked again).
std::vector<std::string> os_arguments(int argc, char **argv);
// The path of this program's own file, as the system knows it; "" when
// it cannot say.
std::string os_program_path();
// Starts a program with these arguments (the first names it, searched on
// the system's path when it holds no separator); env entries ("NAME=value")
// replace or add to the program's own environment. False when it could not
// be started. A program that ends is reaped soon after (on POSIX as it
// ends, from SIGCHLD; elsewhere by later calls), so none stays a zombie.
bool os_spawn(const std::vector<std::string> &args, const std::vector<std::string> &env = {});
// Reaps the programs started earlier that have ended.
void os_reap();

// --- Time ---------------------------------------------------------------

// A clock that only moves forward, in microseconds from an arbitrary start.
uint64_t os_monotonic_us();
// Waits ms milliseconds.
void os_sleep_ms(uint32_t ms);
// The calendar fields of t in local time; false when it cannot be found.
bool os_local_time(time_t t, struct tm *out);

// --- Memory -------------------------------------------------------------

// The size of the system's huge pages this program may ask for; 0 when
// there are none.
size_t os_huge_page_size();
// At least `bytes` zeroed bytes in a mapping of their own, aligned to and
// rounded up to huge pages, which the system is asked to use; none when
// the system has no huge pages or cannot map. *mapped is the length to
// give back.
void *os_map_huge(size_t bytes, size_t *mapped);
void os_unmap(void *p, size_t mapped);
