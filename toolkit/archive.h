// The resource archive appended to a program file: members read by name.
// Layout, from the start of the file: each member's bytes followed by a 0;
// the directory (for each member its name, 0, its size in decimal, 0); a 0;
// the directory's length in decimal; a 0; the trailer ARCHIVE_TRAILER.
#pragma once
#include <cstdio>

// The last 26 bytes of a file that carries an archive.
inline constexpr char ARCHIVE_TRAILER[] = "\nApp Resource File Type 1\n";
inline constexpr int ARCHIVE_TRAILER_LENGTH = 26;

// 1 when the file at path can be read and ends with an archive trailer.
int archive_present(const char *path);
// Opens the file at path positioned at the first byte of the first member
// whose name matches pattern (archive_match) and stores the member's size
// through length_out (when given; 0 on failure). The stream ends with the
// member: reads stop at its last byte and no seek goes past it (positions
// are the file's). The caller closes the stream. None when the file cannot
// be read, carries no archive, its directory is damaged or no member matches.
// The member list of a file asked about before is kept while the file stays
// as it was, so a lookup that finds nothing need not read it again.
FILE *archive_open(const char *path, const char *pattern, int *length_out);
// 1 when name matches pattern: '*' matches any run of bytes, '?' exactly one
// character (a whole UTF-8 sequence), any other byte itself; case counts.
int archive_match(const char *pattern, const char *name);
