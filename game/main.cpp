// Kettlerain: start-up, the main loop and shut-down.
#include "app.h"
#include "bvf.h"
#include "colour.h"
#include "dialog.h"
#include "grid.h"
#include "host.h"
#include "icon.h"
#include "keys.h"
#include "mem.h"
#include "nodisplay.h"
#include "options.h"
#include "playerdir.h"
#include "rng.h"
#include "screens.h"
#include "window.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr const char *kSaveFile = "game.sav";

// A replayed session saves where its player saved: the saved war that was
// in the folder before is put back when the program ends, however it ends.
struct KeptSave {
  bool had;
  std::string bytes;
};
KeptSave kept_save;

void put_back_save() {
  if (!kept_save.had) {
    std::remove(kSaveFile);
    return;
  }
  std::ofstream out(kSaveFile, std::ios::binary | std::ios::trunc);
  out.write(kept_save.bytes.data(), std::streamsize(kept_save.bytes.size()));
  if (!out) std::fprintf(stderr, "kettlerain: could not put back %s after the replay\n", kSaveFile);
}

void keep_save() {
  std::ifstream in(kSaveFile, std::ios::binary);
  kept_save.had = bool(in);
  if (in) kept_save.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::atexit(put_back_save);
}

// Starts playing or recording the session as the options ask; false after
// a message when a file cannot be used. The seed of the war comes from
// --seed, else from the recording played, else from the clock.
bool start_session(const Options &opts, uint64_t *seed, bool *fixed) {
  *fixed = opts.has_seed;
  *seed = opts.has_seed ? opts.seed : static_cast<uint64_t>(std::time(nullptr));
  if (opts.replay) {
    if (!host_replay_recording(opts.replay)) {
      std::fprintf(stderr, "kettlerain: cannot replay '%s'\n", opts.replay);
      return false;
    }
    keep_save();
    uint64_t recorded = 0;
    if (!opts.has_seed && host_script_seed(&recorded)) {
      *seed = recorded;
      *fixed = true;
    }
  }
  if (opts.record) {
    if (!host_record_input(opts.record, *seed)) {
      std::fprintf(stderr, "kettlerain: cannot write the recording '%s'\n", opts.record);
      return false;
    }
    *fixed = true;
  }
  return true;
}

// Reads the command line; what it prints goes to the standard streams, or
// into a message box when they reach nobody (a Windows program started
// from its icon).
int parse_options(int argc, char **argv, Options *opts) {
  if (host_user_streams()) return options_parse(argc, argv, opts, stdout, stderr);
  // The system's temporary folder, not tmpfile's: on Windows that one is
  // the root of the drive, where a user may not write.
  std::error_code ec;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path(ec) / ("kettlerain-" + std::to_string(std::time(nullptr)) + ".txt");
  std::FILE *text = ec ? nullptr : std::fopen(file.string().c_str(), "w+b");
  if (!text) return options_parse(argc, argv, opts, stdout, stderr);
  int status = options_parse(argc, argv, opts, text, text);
  std::string said;
  std::rewind(text);
  for (int c; (c = std::fgetc(text)) != EOF;) said += char(c);
  std::fclose(text);
  std::filesystem::remove(file, ec);
  if (!said.empty()) host_show_text("Kettlerain", said.c_str(), status != 0 && status != OPTIONS_RUN);
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  Options opts;
  int status = parse_options(argc, argv, &opts);
  if (status != OPTIONS_RUN) return status;
  host_set_scale(opts.scale);
  host_sound_mute(opts.mute);
  app_set_class_name(ICON_CLASS_NAME);
  // The fonts init makes are made while the window system starts.
  prepare_fonts();
  App *app = app_new(argc, argv);
  if (!app->host) nodisplay_exit();
  if (!player_folder_enter(app->program_path, &opts)) {
    app_del(app);
    return 1;
  }
  icon_for_windows(app);
  uint64_t seed = 0;
  bool fixed_seed = false;
  if (!start_session(opts, &seed, &fixed_seed)) {
    app_del(app);
    return OPTIONS_USAGE;
  }
  Window *win = win_new(app, 0, 0, GAME_WIDTH, GAME_HEIGHT, "Vorli's Kettlerain",
                        WIN_TITLE_BAR | WIN_SYSTEM_MENU | WIN_RESIZABLE | WIN_MAXIMISE_BOX |
                            WIN_MINIMISE_BOX);
  win_set_background(win, colour_rgb(224, 224, 224));
  BVF *b = static_cast<BVF *>(mem_alloc_zero(sizeof(BVF)));
  if (!b) dialog_fatal(app, "Unable to allocate BVF!");
  game_bvf = b;
  win_set_data(win, b);
  b->win = win;
  b->app = app;
  b->st = STATE_INTRO;
  // The archive is read from the program file; the App knows its full path
  // even when argv[0] is a bare name found on PATH.
  grid_set_program(win, app->program_path && app->program_path[0] ? app->program_path
                        : argc > 0                                 ? argv[0]
                                                                   : "");
  b->screen_w = app->screen.width;
  b->screen_h = app->screen.height;
  if (b->screen_w < 790 || b->screen_h < 590)
    dialog_fatal(app, "Screen resolution must be at least 800x600!");
  int x = (b->screen_w - 788) / 2;
  int y = b->screen_h >= 610 ? (b->screen_h - 620) / 2 : 0;
  win_set_pos(win, Rect{x, y, 0, 0});
  win_set_size(win, Rect{0, 0, GAME_WIDTH, GAME_HEIGHT});
  init(app, win);
  // init seeds the war from the clock; a fixed or recorded seed replaces it
  // before the first draw.
  if (fixed_seed) rng_seed(seed);
  keys_install(win);
  win_on_redraw(win, keys_draw_scrn);
  b->st = STATE_INTRO;
  win_show(win);
  intro_create(win);
  app_main_loop(app);
  app_del(app);
  return 0;
}
