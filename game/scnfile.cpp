// Reading and writing scenario and saved-game files.
#include "scnfile.h"

#include "log.h"

#include "file.h"

#include <climits>
#include <cstring>
#include <string>

// Keyword tests compare a prefix of the line.
static bool starts_with(const char *line, const char *word) {
  return std::strncmp(line, word, std::strlen(word)) == 0;
}

// Opens a scenario or saved game for reading; none unless it is a regular
// file. A FIFO or a terminal would block the reader, a device like
// /dev/zero never ends and a folder holds no lines: none of them is a game
// file. The name is looked at before opening, so that nothing else is ever
// opened, and the opened file again, in case the name changed meanwhile.
static FILE *open_game_file(const char *path) { return file_open_regular(path); }

int scn_number(const char *field) {
  const char *p = field;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') p++;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return static_cast<int>(v);
}

int next_line(char *buf, int n, FILE *f) {
  while (std::fgets(buf, n, f)) {
    if (buf[0] != '#') return 1;
  }
  return 0;
}

int split_fields(char *line, char **fields, char sep) {
  int count = 0;
  char *start = line;
  for (char *p = line;; p++) {
    if (*p == '\n' || *p == '\0' || *p == sep) {
      if (count < SPLIT_FIELDS_MAX) fields[count] = start;
      count++;
      if (*p != sep) {
        *p = '\0';
        return count;
      }
      *p = '\0';
      start = p + 1;
    }
  }
}

int read_parms(FILE *f, Scenario *s) {
  char line[SCN_LINE_MAX];
  char *fields[SPLIT_FIELDS_MAX];
  if (!next_line(line, sizeof line, f) || !starts_with(line, "PARMS")) return -3;
  log_message("read_parms:1: got PARMS line '%s' okay\n", line);
  if (!next_line(line, sizeof line, f)) return -4;
  int n = split_fields(line, fields, ':');
  log_message("read_parms:2: PARMS line1 parse rc=%d, pw[0]='%s'\n", n, fields[0]);
  if (n != 5) return -2;
  s->size = scn_number(fields[0]);
  s->intel = fields[1][0];
  s->rows = scn_number(fields[2]);
  s->col = scn_number(fields[3]);
  s->shots = scn_number(fields[4]);
  // Both maps must fit a Board.
  if (s->rows < 1 || s->rows > 9 || s->col < 1 || s->col > 9) return -2;
  if (!next_line(line, sizeof line, f)) return -4;
  if (!starts_with(line, "ENDPARMS")) return -5;
  return 0;
}

int read_map(FILE *f, MapList *m) {
  char line[SCN_LINE_MAX];
  char *fields[SPLIT_FIELDS_MAX];
  int count = 0;
  if (!next_line(line, sizeof line, f) || !starts_with(line, "MAP")) return -3;
  for (;;) {
    m->count = static_cast<int16_t>(count);
    if (!next_line(line, sizeof line, f)) return -4;
    if (starts_with(line, "ENDMAP")) return 0;
    if (split_fields(line, fields, ':') != 4) return -2;
    // Every entry must name a cell of a Board, and the list has room for 100.
    int down = scn_number(fields[0]), over = scn_number(fields[1]);
    if (count >= MAPLIST_MAX || down < 0 || down > 8 || over < 0 || over > 8) return -2;
    m->entries[count++] = MapEntry{down, over, static_cast<uint8_t>(scn_number(fields[2])),
                                   static_cast<uint8_t>(scn_number(fields[3]))};
  }
}

int read_scnfile(const char *path, Scenario *s) {
  std::memset(s, 0, sizeof *s);
  FILE *f = open_game_file(path);
  if (!f) return -1;
  int rc = read_parms(f, s);
  if (rc == 0) {
    rc = read_map(f, &s->human);
    if (rc == 0) {
      rc = read_map(f, &s->comp);
      if (rc != 0) rc -= 30;
    } else {
      rc -= 20;
    }
  } else {
    rc -= 10;
  }
  std::fclose(f);
  return rc;
}

int write_parms(FILE *f, const Scenario *s) {
  std::fputs("PARMS\n# size:intel:rows:col:shots\n", f);
  // A letter 0 is written as an empty field, which reads back as 0; a NUL
  // byte would end the line for the reader.
  char intel[2] = {s->intel, '\0'};
  std::fprintf(f, "%d:%s:%d:%d:%d\n", s->size, intel, s->rows, s->col, s->shots);
  std::fputs("ENDPARMS\n", f);
  return std::ferror(f) ? -1 : 0;
}

int write_map(FILE *f, const MapList *m) {
  std::fputs("MAP\n# down:over:terrain:known\n", f);
  int n = m->count < 0 ? 0 : m->count > MAPLIST_MAX ? MAPLIST_MAX : m->count;
  for (int i = 0; i < n; i++) {
    const MapEntry &e = m->entries[i];
    std::fprintf(f, "%d:%d:%d:%d\n", e.down, e.over, e.terrain, e.known);
  }
  std::fputs("ENDMAP\n", f);
  return std::ferror(f) ? -1 : 0;
}

int write_scnfile(const char *path, const Scenario *s) {
  // The old file is replaced only once the new one is complete on disk, so a
  // failed or interrupted save leaves the previous war as it was.
  // It is written with LF line ends on every host, so that it moves
  // between hosts unchanged.
  std::string temp = std::string(path) + ".tmp";
  file_delete(temp.c_str());
  FILE *f = file_create_new(temp.c_str());
  if (!f) return -1;
  int rc = 0;
  if (write_parms(f, s) != 0)
    rc = -2;
  else if (write_map(f, &s->human) != 0)
    rc = -5;
  else if (write_map(f, &s->comp) != 0)
    rc = -7;
  else if (!file_sync(f))
    rc = -8;
  if (std::fclose(f) != 0 && rc == 0) rc = -8;
  if (rc == 0 && !file_replace(temp.c_str(), path)) rc = -9;
  if (rc != 0) file_delete(temp.c_str());
  return rc;
}
