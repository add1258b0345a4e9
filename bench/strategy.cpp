// Plays the computer's strikes on Humania until every city is destroyed, for
// both strategies on every scenario map with eight random cities, and prints
// the mean, median, 90th percentile and worst number of strikes each strategy
// needs. Both strategies meet the same city layouts (war i is seeded with i
// for both), so the ratio compares like with like. A second table gives the
// share of Standard's first shots per row on an open 9 x 9 map, where every
// row holds the same land and so should draw the same share.
//
//   bench_strategy [wars per map and strategy, default 2000] [data folder]
#include "board.h"
#include "bvf.h"
#include "crslt.h"
#include "log.h"
#include "rng.h"
#include "scnfile.h"
#include "scnscr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kStrikeCap = 10000;   // far beyond any war; guards a runaway loop

struct Result {
  double mean;
  int median, p90, worst;
};

Result play(const Scenario &s, char intel, int wars) {
  static BVF record;
  game_bvf = &record;
  std::vector<int> strikes_per_war;
  long total = 0;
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
      crslt_tgt(nullptr, &record.tl, intel);
      apply_strike(&record.tl, &b);
      strikes++;
    }
    total += strikes;
    strikes_per_war.push_back(strikes);
  }
  std::sort(strikes_per_war.begin(), strikes_per_war.end());
  auto at = [&](double q) { return strikes_per_war[static_cast<size_t>(q * (wars - 1) + 0.5)]; };
  return Result{static_cast<double>(total) / wars, at(0.5), at(0.9), strikes_per_war.back()};
}

// Share of Standard's first shot of a strike per row of an open 9 x 9 map.
std::vector<double> first_shot_rows(int strikes) {
  static BVF record;
  game_bvf = &record;
  std::vector<long> rows(9);
  for (int i = 0; i < strikes; i++) {
    Board &b = record.human_brd;
    b = Board{};
    b.dmax = b.omax = 9;
    rng_seed(static_cast<uint64_t>(i) + 1);
    crslt_tgt(nullptr, &record.tl, 'm');
    if (record.tl.count > 0) rows[record.tl.targets[0].row]++;
  }
  std::vector<double> share;
  for (long n : rows) share.push_back(100.0 * n / strikes);
  return share;
}

}  // namespace

int main(int argc, char **argv) {
  int wars = argc > 1 ? std::atoi(argv[1]) : 2000;
  std::string data = argc > 2 ? argv[2] : KR_DATA_DIR;
  if (wars < 1) wars = 1;
  log_set_enabled(0);
  std::printf("Computer strikes needed to destroy every city of Humania\n");
  std::printf("(%d wars per map and strategy; the map's own cities and 8 placed at random)\n\n", wars);
  std::printf("%-8s %-5s %6s | %-30s | %-30s | %s\n", "map", "size", "cities", "Standard mean/med/p90/worst",
              "Intelligent mean/med/p90/worst", "mean ratio I/S");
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
    char size[16], std_col[40], int_col[40];
    std::snprintf(size, sizeof size, "%dx%d", s.rows, s.col);
    std::snprintf(std_col, sizeof std_col, "%6.2f / %3d / %3d / %4d", m.mean, m.median, m.p90, m.worst);
    std::snprintf(int_col, sizeof int_col, "%6.2f / %3d / %3d / %4d", h.mean, h.median, h.p90, h.worst);
    std::printf("%-8s %-5s %6d | %-30s | %-30s | %.2f\n", name, size, cities, std_col, int_col, h.mean / m.mean);
  }
  int strikes = wars * 10;
  std::printf("\nStandard's first shot per row, open 9x9 map (%d strikes; even is 11.1 %% each)\n", strikes);
  std::vector<double> share = first_shot_rows(strikes);
  for (int r = 0; r < 9; r++) std::printf("row %d: %5.1f %%\n", r + 1, share[r]);
  return 0;
}
