// Scenario and saved-game files: one line-oriented text format with a PARMS
// section and two MAP sections (Humania's map, then Computerdom's).
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int MAPLIST_MAX = 100;       // entries a MAP section may hold
constexpr int SCN_LINE_MAX = 699;      // line buffer: 698 characters and the end
constexpr int SPLIT_FIELDS_MAX = 12;   // fields split_fields keeps

// One listed cell: row (down), column (over), terrain code and known flag.
struct MapEntry {
  int down;
  int over;
  uint8_t terrain;
  uint8_t known;
};

struct MapList {
  MapEntry entries[MAPLIST_MAX];
  int16_t count;
};

// A war's parameters and both maps, as read from or written to a file.
struct Scenario {
  int size;      // size number, carried unchanged from file to file
  char intel;    // 'm' Standard, 'h' Intelligent
  int rows;      // 1 to 9
  int col;       // 1 to 9
  int shots;     // shots per turn; -1 draws 3 to 5 for each selection
  MapList human;
  MapList comp;
};

// Reads path into s (cleared first). 0 on success; -1 when the file cannot be
// opened or is not a regular file (a FIFO, a device, a folder); otherwise the failing section's code (-2 wrong field count or a
// value out of range, -3 missing opening keyword, -4 early end of file, -5
// missing ENDPARMS) minus 10 for PARMS, 20 for the first MAP, 30 for the second.
int read_scnfile(const char *path, Scenario *s);
// Writes s to path through a temporary file in the same folder that replaces
// path only when all of it was written. 0 on success; -1 the temporary file
// cannot be created; -2, -5, -7 writing PARMS, the first or the second MAP
// failed; -8 the file could not be completed; -9 it could not replace path.
// On every failure path is left as it was.
int write_scnfile(const char *path, const Scenario *s);

// The PARMS section: 0 or -2 .. -5 as above.
int read_parms(FILE *f, Scenario *s);
// 0, or -1 when the stream reports a write failure.
int write_parms(FILE *f, const Scenario *s);
// One MAP section: 0 or -2 .. -4.
int read_map(FILE *f, MapList *m);
// 0, or -1 when the stream reports a write failure.
int write_map(FILE *f, const MapList *m);

// Reads the next line that is not a comment (first character '#') into buf,
// at most n - 1 characters; a longer line comes as several lines. 1, or 0 at
// the end of the file.
int next_line(char *buf, int n, FILE *f);
// Splits line in place at every sep and ends it at the first newline; fields
// gets up to SPLIT_FIELDS_MAX field starts. Returns the number of fields,
// also those not kept.
int split_fields(char *line, char **fields, char sep);
// A decimal number field: leading white space, a sign, digits up to the first
// other character; no digits give 0, values beyond int saturate.
int scn_number(const char *field);
