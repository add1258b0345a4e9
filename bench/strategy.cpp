// Plays the computer's strikes on Humania until every city is destroyed, for
// both strategies on every scenario map with eight random cities, and prints
// the mean and worst number of strikes each strategy needs. Both strategies
// meet the same city layouts (war i is seeded with i for both), so the ratio
// compares like with like.
//
//   bench_strategy [wars per map and strategy, default 2000] [data folder]
#include "board.h"
#include "bvf.h"
#include "crslt.h"
#include "log.h"
#include "rng.h"
#include "scnfile.h"
#include "scnscr.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kStrikeCap = 10000;   // far beyond any war; guards a runaway loop

struct Result {
  double mean;
  int worst;
};

Result play(const Scenario &s, char intel, int wars) {
  static BVF record;
  game_bvf = &record;
  long total = 0;
  int worst = 0;
  for (int war = 0; war < wars; war++) {
    Board &b = record.human_brd;
    b = Board{};
    b.dmax = s.rows;
    b.omax = s.col;
    scnscr_brd_setup(nullptr, &b, &s.human);
    rng_seed(static_cast<uint64_t>(war) + 1);
    place_cities(&b, 8);
    int strikes = 0;
    while (count_cities(&b) > 0 && strikes < kStrikeCap) {
      crslt_tgt(nullptr, &tl, intel);
      apply_strike(&tl, &b);
      strikes++;
    }
    total += strikes;
    if (strikes > worst) worst = strikes;
  }
  return Result{static_cast<double>(total) / wars, worst};
}

}  // namespace

int main(int argc, char **argv) {
  int wars = argc > 1 ? std::atoi(argv[1]) : 2000;
  std::string data = argc > 2 ? argv[2] : KR_DATA_DIR;
  if (wars < 1) wars = 1;
  log_set_enabled(0);
  std::printf("Computer strikes needed to destroy every city of Humania\n");
  std::printf("(%d wars per map and strategy; the map's own cities and 8 placed at random)\n\n", wars);
  std::printf("%-8s %-5s %6s | %-20s | %-20s | %s\n", "map", "size", "cities", "Standard mean/worst",
              "Intelligent mean/worst", "mean ratio I/S");
  for (const char *name : {"sml.map", "med.map", "lrg.map"}) {
    Scenario s;
    std::string path = data + "/" + name;
    int rc = read_scnfile(path.c_str(), &s);
    if (rc != 0) {
      std::fprintf(stderr, "%s: read_scnfile returned %d\n", path.c_str(), rc);
      return 1;
    }
    Board probe{};
    probe.dmax = s.rows;
    probe.omax = s.col;
    scnscr_brd_setup(nullptr, &probe, &s.human);
    int cities = count_cities(&probe) + 8;
    Result m = play(s, 'm', wars), h = play(s, 'h', wars);
    char size[16], std_col[32], int_col[32];
    std::snprintf(size, sizeof size, "%dx%d", s.rows, s.col);
    std::snprintf(std_col, sizeof std_col, "%6.2f / %3d", m.mean, m.worst);
    std::snprintf(int_col, sizeof int_col, "%6.2f / %3d", h.mean, h.worst);
    std::printf("%-8s %-5s %6d | %-20s | %-20s | %.2f\n", name, size, cities, std_col, int_col, h.mean / m.mean);
  }
  return 0;
}
