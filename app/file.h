// Files and folders. Paths inside the toolkit use '/' as the separator; every
// operation turns a path into the host's form on the way in. Strings handed
// back are new strings from mem_alloc, owned by the caller, unless said.
#pragma once
#include <cstdio>

// Bits of file_type.
enum {
  FILE_RUNNABLE = 1,  // a plain file the user may execute
  FILE_WRITABLE = 2,  // the user may write the path
  FILE_EXISTS = 4,
  FILE_FOLDER = 8,
  FILE_PLAIN = 16,  // anything that is not a folder
};

// A folder listing in progress (dir_open, dir_next, dir_close).
struct DirList;

// A copy of a toolkit path in the host's form: '/' becomes the host's separator.
char *path_to_host(const char *path);
// A copy of a host path in the toolkit's form: the host's separator becomes '/'.
char *path_from_host(const char *path);
// folder + '/' (unless folder is empty or ends in '/') + name, normalised.
char *path_join(const char *folder, const char *name);
// Tidies a path in place: drops "//", "/./", leading "./" and "/../", and
// folds "name/../" pairs; leading "../" pieces stay.
void path_normalise(char *path);
// 1 when a toolkit path names its file without the current folder: one
// that starts with '/', or with a drive ("C:/") on a host that has drives.
int path_absolute(const char *path);
// The part after the last '/', or the whole path when it has none; points
// into the same string. None for none.
const char *path_last(const char *path);
inline char *path_last(char *path) { return const_cast<char *>(path_last(const_cast<const char *>(path))); }

// The current folder in toolkit form, ending in '/'; none when the host cannot say.
char *dir_current();
// Makes path the current folder; 1 or 0.
int dir_change(const char *path);
// The folder for temporary files in toolkit form, without a '/' at its end
// (TMPDIR when absolute, else /tmp; the user's temporary folder on Windows).
char *dir_temp();

// Opens a file with a standard stream mode ("rb", "wb", ...); none on failure.
FILE *file_open(const char *path, const char *mode);
// Closes a stream; 1 when closing succeeded.
int file_close(FILE *stream);
// Deletes a file; 1 or 0.
int file_delete(const char *path);
// Renames a file or folder; 1 or 0.
int file_rename(const char *old_path, const char *new_path);
int dir_rename(const char *old_path, const char *new_path);
// The FILE_* bits of a path; 0 when it does not exist.
int file_type(const char *path);
// Size in bytes; -1 when the file cannot be opened for reading, its size
// cannot be read or does not fit the result.
int file_size(const char *path);
// Last write time in seconds since 1970-01-01 00:00:00 UTC; -1 when the
// file cannot be opened or its time read or fit in the result.
int file_time(const char *path);

// Opens a file for reading as text only when it is a plain file, never
// waiting on it: a FIFO, a terminal, a device or a folder gives none. Programs
// started later do not inherit it.
FILE *file_open_regular(const char *path);
// Creates a new file for binary writing; none when one is there already.
FILE *file_create_new(const char *path);
// Writes out the stream's buffer and makes its file's contents durable; 1 or 0.
int file_sync(FILE *stream);
// Puts the file old_path in the place of new_path in one step, replacing a
// file that is there; 1 or 0.
int file_replace(const char *old_path, const char *new_path);

// Creates a folder; 1 or 0.
int dir_make(const char *path);
// Removes an empty folder; 1 or 0.
int dir_remove(const char *path);
// Starts listing every entry of a folder; none when it cannot be listed.
DirList *dir_open(const char *path);
// The next entry's name in host form ("." and ".." included), valid until
// the next call; none at the end.
const char *dir_next(DirList *list);
// Ends the listing; the DirList is freed only when the host closed it (1).
int dir_close(DirList *list);
