// Kettlerain: start-up, the main loop and shut-down.
#include "app.h"
#include "bvf.h"
#include "colour.h"
#include "dialog.h"
#include "file.h"
#include "grid.h"
#include "host.h"
#include "icon.h"
#include "keys.h"
#include "log.h"
#include "mem.h"
#include "nodisplay.h"
#include "options.h"
#include "playerdir.h"
#include "rng.h"
#include "screens.h"
#include "utf8.h"
#include "window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// The files the game reads from its folder, and the saved war it may load.
constexpr const char *kGameFiles[] = {"sml.map", "med.map", "lrg.map", "crunch.wav", "cheer.wav",
                                      "boo.wav", "taps.wav", "help.hlp", "game.sav"};

// A replay plays in a private folder of its own, made for it and removed
// when it ends: a recording that saves writes its game.sav there, so nothing
// of the player's is at risk, even when the replay is killed (then only the
// private folder is left behind in the temporary folder). The trace "log"
// stays where the program was started.
std::string replay_folder;

void remove_replay_folder() {
  if (replay_folder.empty()) return;
  if (DirList *list = dir_open(replay_folder.c_str())) {
    while (const char *name = dir_next(list))
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
        char *path = path_join(replay_folder.c_str(), name);
        file_delete(path);
        string_free(path);
      }
    dir_close(list);
  }
  dir_remove(replay_folder.c_str());
  replay_folder.clear();
}

bool copy_file(const char *from, const std::string &to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return true;  // not there: the game says so when it needs it
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  return bool(out.flush());
}

bool enter_replay_folder() {
  char *tmp = dir_temp();
  std::string base = tmp;
  string_free(tmp);
  std::random_device random;
  for (int attempt = 0; attempt < 100 && replay_folder.empty(); attempt++) {
    char name[64];
    std::snprintf(name, sizeof name, "/kettlerain-replay-%08x", unsigned(random()));
    // Making the folder is the test that it is new: nobody else's folder or
    // link of that name is ever used.
    if (dir_make((base + name).c_str())) replay_folder = base + name;
  }
  if (replay_folder.empty()) {
    std::fprintf(stderr, "kettlerain: cannot make a folder for the replay in %s\n", base.c_str());
    return false;
  }
  std::atexit(remove_replay_folder);
  std::error_code ignored;
  std::filesystem::permissions(replay_folder, std::filesystem::perms::owner_all, ignored);
  log_open();
  for (const char *f : kGameFiles)
    if (!copy_file(f, replay_folder + "/" + f)) {
      std::fprintf(stderr, "kettlerain: cannot copy %s for the replay into %s\n", f, replay_folder.c_str());
      return false;
    }
  if (!dir_change(replay_folder.c_str())) {
    std::fprintf(stderr, "kettlerain: cannot enter the replay's folder %s\n", replay_folder.c_str());
    return false;
  }
  return true;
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
  // The recording is read and the new one open: the files named on the
  // command line are settled before the replay leaves this folder.
  return !opts.replay || enter_replay_folder();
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
                            WIN_MINIMISE_BOX | WIN_CENTRED);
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
  if (const char *problem = options_screen_problem(b->screen_w, b->screen_h, opts.scale))
    dialog_fatal(app, problem);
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
  // A replay that stopped at a step it could not play did not play its war.
  int end_status = opts.replay && host_script_failed() ? 2 : 0;
  app_del(app);
  return end_status;
}
