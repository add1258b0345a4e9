// Scenario and saved-game reader on arbitrary input. A file that reads
// cleanly must respect every bound of the format, fill a Board without
// leaving it, and come back the same after the game saves and reloads it.
#include "board.h"
#include "log.h"
#include "scnfile.h"
#include "scnscr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static std::string in_path, out_path;

static void check(bool ok, const char *what) {
  if (!ok) {
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
  }
}

static void check_map(const MapList &m) {
  check(m.count >= 0 && m.count <= MAPLIST_MAX, "entry count");
  for (int i = 0; i < m.count; i++)
    check(m.entries[i].down >= 0 && m.entries[i].down < BOARD_MAX && m.entries[i].over >= 0 &&
              m.entries[i].over < BOARD_MAX,
          "entry cell");
}

static bool same_board_entries(const MapList &a, const MapList &b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; i++)
    if (a.entries[i].down != b.entries[i].down || a.entries[i].over != b.entries[i].over ||
        a.entries[i].terrain != b.entries[i].terrain || a.entries[i].known != b.entries[i].known)
      return false;
  return true;
}

// The two scratch files go when the run ends.
static void remove_scratch_files() {
  unlink(in_path.c_str());
  unlink(out_path.c_str());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  log_set_enabled(0);
  const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  in_path = std::string(dir) + "/kr_fuzz_scenario_in." + std::to_string(getpid());
  out_path = std::string(dir) + "/kr_fuzz_scenario_out." + std::to_string(getpid());
  std::atexit(remove_scratch_files);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = std::fopen(in_path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  static Scenario s, back;
  int rc = read_scnfile(in_path.c_str(), &s);
  static const int codes[] = {0, -12, -13, -14, -15, -22, -23, -24, -32, -33, -34};
  check(std::find(std::begin(codes), std::end(codes), rc) != std::end(codes), "return code");
  if (rc != 0) return 0;
  check(s.rows >= 1 && s.rows <= 9 && s.col >= 1 && s.col <= 9, "rows and col");
  check_map(s.human);
  check_map(s.comp);

  // What the game does with it: fill the Boards, save them, read them back.
  static Board human, comp;
  std::memset(&human, 0, sizeof human);
  std::memset(&comp, 0, sizeof comp);
  human.dmax = comp.dmax = s.rows;
  human.omax = comp.omax = s.col;
  scnscr_brd_setup(nullptr, &human, &s.human);
  scnscr_brd_setup(nullptr, &comp, &s.comp);
  count_cities(&human);
  scnscr_brd_store(nullptr, &human, &s.human);
  scnscr_brd_store(nullptr, &comp, &s.comp);
  check(write_scnfile(out_path.c_str(), &s) == 0, "save");
  check(read_scnfile(out_path.c_str(), &back) == 0, "reload");
  check(back.size == s.size && back.intel == s.intel && back.rows == s.rows && back.col == s.col &&
            back.shots == s.shots,
        "parameters survive a save");
  check(same_board_entries(back.human, s.human) && same_board_entries(back.comp, s.comp),
        "maps survive a save");
  return 0;
}
