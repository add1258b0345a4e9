// Kettlerain as its players meet it: the real program on the sdl backend in
// a private Xvfb (driven by xdotool), on the wayland backend on weston
// nested in that Xvfb, and on the headless backend (driven by an input
// script), playing whole wars from one saved game.
//
// Each run loads a 9 x 9 war with 5 shots, fires 5, 3, 1 and 0 missiles in
// its first four turns and 3 a turn at Computerdom's cities after that until
// the war is over, then leaves by File / Exit. The host's timing probe
// (KR_HOST_TIMES=1) stamps the first present, every click and the present
// after it, the start of each strike sound and the end of each sleep.
//
// Figures, each the median of the runs:
//   startup_ms_*          program start to the first present
//   startup_presents      presents before the first click (the first frame
//                         once: 1)
//   startup_scale3_ms     program start to the first present with --scale 3,
//                         on an X server of its own large enough for it
//   startup_vs_bare_sdl   a bare SDL2 program's first frame in a window of
//                         the game's size (this program, --bare-sdl), started
//                         in turns with the wars, against ours
//   click_from_event_us   the 99th percentile over all wars of a marker
//                         click sent through XTEST to the first damage of
//                         the window the X server reports (DAMAGE)
//   click_us_*            a target-marker click taken to the present of its cell
//   animation_error_pct_* |measured - (800 + 140 n)| / (800 + 140 n), the
//                         worst over n = 0, 1, 3 and 5 targets
//   peak_rss_mb_*         the peak resident memory of a whole war
// then each against its goal, and RATIO lines (goal / measured).
//
// The start's steps (the probe's "phase" stamps) are printed too, each the
// median over the wars, as ms from the program's start.
//
// Usage: bench_window [RUNS] (default 5). KR_BENCH_GAME names another build
// of the program to measure (a copy of an older one, say); KR_BENCH_RESET=1
// lets the X server reset between wars (see start_xvfb); KR_BENCH_KEEP=1
// keeps the wars' folders, which stay anyway when an sdl war fails. Not
// part of the test run.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#ifdef KR_BENCH_X
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kMapSize = 9;
constexpr int kCellX = 343, kCellY = 105, kCell = 50;  // centre of cell (0, 0), cell size
// Computerdom's cities: the bottom row, columns 0 to 7.
constexpr int kCityRow = 8;

struct target {
  int row, col;
};

// The turns of a war: 5, 3, 1 and 0 shots on empty cells, then the cities.
std::vector<std::vector<target>> war_plan() {
  std::vector<std::vector<target>> turns;
  turns.push_back({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}});
  turns.push_back({{1, 0}, {1, 1}, {1, 2}});
  turns.push_back({{2, 0}});
  turns.push_back({});
  turns.push_back({{kCityRow, 0}, {kCityRow, 1}, {kCityRow, 2}});
  turns.push_back({{kCityRow, 3}, {kCityRow, 4}, {kCityRow, 5}});
  turns.push_back({{kCityRow, 6}, {kCityRow, 7}});
  return turns;
}

uint64_t now_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The program measured: this build's, unless KR_BENCH_GAME names another.
std::string game_path() {
  const char* other = std::getenv("KR_BENCH_GAME");
  return other && *other ? std::string(other) : std::string(KR_GAME);
}

// A saved war: both maps 9 x 9 grass with eight cities, nothing seen, the
// Standard strategy, 5 shots. Humania's cities are spread out so that the
// computer's random shots seldom end the war early; when they do, the war
// ends after the player's final retaliation.
void write_saved_game(const fs::path& file) {
  std::ofstream o(file);
  o << "PARMS\n# size:intel:rows:col:shots\n3:m:" << kMapSize << ':' << kMapSize << ":5\nENDPARMS\n";
  const target human[] = {{0, 0}, {0, 8}, {8, 0}, {8, 8}, {4, 4}, {2, 6}, {6, 2}, {4, 0}};
  for (int side = 0; side < 2; side++) {
    o << "MAP\n# down:over:terrain:known\n";
    for (int r = 0; r < kMapSize; r++)
      for (int c = 0; c < kMapSize; c++) {
        bool city = false;
        if (side == 0)
          city = std::any_of(std::begin(human), std::end(human), [&](target t) { return t.row == r && t.col == c; });
        else
          city = r == kCityRow && c < 8;
        o << r << ':' << c << ':' << (city ? 1 : 0) << ":0\n";
      }
    o << "ENDMAP\n";
  }
}

struct child {
  pid_t pid = -1;
  rusage usage{};
  int status = -1;
};

// Starts a program in `dir` with extra environment entries, its output and
// errors in files.
child spawn(const std::vector<std::string>& args, const fs::path& dir, const std::vector<std::string>& env,
            const fs::path& out, const fs::path& err, int keep_fd = -1) {
  child c;
  c.pid = fork();
  if (c.pid == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o >= 0) dup2(o, 1);
    if (e >= 0) dup2(e, 2);
    int null_in = open("/dev/null", O_RDONLY);
    if (null_in >= 0) dup2(null_in, 0);
    for (int fd = 3; fd < 256; fd++)
      if (fd != keep_fd) close(fd);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return c;
}

// Waits up to `ms` for the child to end; true when it did.
bool reap(child& c, int ms) {
  for (int waited = 0;; waited += 5) {
    int st = 0;
    pid_t r = wait4(c.pid, &st, WNOHANG, &c.usage);
    if (r == c.pid) {
      c.status = st;
      c.pid = -1;
      return true;
    }
    if (r < 0 || waited >= ms) return r < 0;
    pause_ms(5);
  }
}

void end(child& c) {
  if (c.pid <= 0) return;
  kill(c.pid, SIGTERM);
  if (!reap(c, 2000)) {
    kill(c.pid, SIGKILL);
    reap(c, 2000);
  }
}

int run_wait(const std::vector<std::string>& args, std::string* out = nullptr) {
  fs::path o = fs::temp_directory_path() / ("bench_window_out_" + std::to_string(getpid()));
  child c = spawn(args, {}, {}, o, "/dev/null");
  reap(c, 10000);
  if (c.pid > 0) end(c);
  if (out) {
    std::ifstream in(o);
    std::stringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
  }
  fs::remove(o);
  return WIFEXITED(c.status) ? WEXITSTATUS(c.status) : -1;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Waits until the trace holds `what` at least `n` times; false after the timeout.
bool trace_reaches(const fs::path& log, const std::string& what, int n, int timeout_ms = 20000) {
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (count_of(read_file(log), what) >= n) return true;
    pause_ms(10);
  }
  return false;
}

// ---------------------------------------------------------------------------
// Probe events and the figures of one run

struct event {
  uint64_t us;
  std::string what;
  int x = 0, y = 0;
};

std::vector<event> read_events(const fs::path& err) {
  std::vector<event> out;
  std::istringstream in(read_file(err));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("kr-time ", 0) != 0) continue;
    std::istringstream l(line.substr(8));
    event e;
    l >> e.us >> e.what;
    if (e.what == "click") l >> e.x >> e.y;
    if (e.what == "phase") {
      std::string name;
      l >> name;
      e.what += " " + name;
    }
    if (e.what == "sound") {
      std::string file;
      l >> file;
      e.what += " " + file;
    }
    out.push_back(e);
  }
  return out;
}

bool is_cell_click(const event& e) {
  return e.what == "click" && e.x >= kCellX - kCell / 2 && e.y >= kCellY - kCell / 2 &&
         e.x < kCellX - kCell / 2 + kMapSize * kCell && e.y < kCellY - kCell / 2 + kMapSize * kCell;
}
bool is_fire_click(const event& e) { return e.what == "click" && e.x == 154 && e.y == 500; }

double median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct run_figures {
  bool ok = false;
  bool keep = false;  // the war failed: its folder stays for a look
  double startup_ms = NAN, click_us = NAN, rss_mb = NAN;
  double presents = NAN;                // before the first click
  std::vector<double> click_event_us;  // XTEST click to the window's damage
  std::map<int, std::vector<double>> anim_error_pct;  // by number of targets
  std::map<std::string, double> phase_ms;  // the start's steps (the last of each name)
};

void measure(const std::vector<event>& ev, uint64_t started, run_figures& f) {
  for (const event& e : ev)
    if (e.what == "present") {
      f.startup_ms = double(e.us - started) / 1000.0;
      break;
    }
  f.presents = 0;
  for (const event& e : ev) {
    if (e.what == "click") break;
    f.presents += e.what == "present";
  }
  for (const event& e : ev)
    if (e.what.rfind("phase ", 0) == 0) f.phase_ms[e.what.substr(6)] = double(e.us - started) / 1000.0;
  std::vector<double> clicks;
  for (size_t i = 0; i < ev.size(); i++) {
    if (!is_cell_click(ev[i])) continue;
    for (size_t j = i + 1; j < ev.size() && ev[j].what != "click"; j++)
      if (ev[j].what == "present") {
        clicks.push_back(double(ev[j].us - ev[i].us));
        break;
      }
  }
  f.click_us = median(clicks);
  // The player's strike: the sound after FIRE to the last sleep before the
  // next click (the OK that the driver sends once the strike is shown).
  std::vector<std::vector<target>> plan = war_plan();
  size_t turn = 0;
  for (size_t i = 0; i < ev.size() && turn < plan.size(); i++) {
    if (!is_fire_click(ev[i])) continue;
    size_t n = plan[turn++].size();
    size_t s = i + 1;
    while (s < ev.size() && ev[s].what != "sound crunch.wav" && ev[s].what != "click") s++;
    if (s >= ev.size() || ev[s].what != "sound crunch.wav") continue;
    uint64_t last = 0;
    for (size_t j = s + 1; j < ev.size() && ev[j].what != "click"; j++)
      if (ev[j].what == "sleep") last = ev[j].us;
    if (!last) continue;
    double took_ms = double(last - ev[s].us) / 1000.0, rule = 800.0 + 140.0 * double(n);
    f.anim_error_pct[int(n)].push_back(std::fabs(took_ms - rule) / rule * 100.0);
  }
}

// ---------------------------------------------------------------------------
// One war on each backend

fs::path prepare(const fs::path& work) {
  fs::remove_all(work);
  fs::create_directories(work);
  for (const char* f : {"sml.map", "med.map", "lrg.map", "crunch.wav", "cheer.wav", "boo.wav", "taps.wav"}) {
    std::error_code ec;
    fs::copy_file(fs::path(KR_RUN_DIR) / f, work / f, ec);
  }
  write_saved_game(work / "game.sav");
  return work;
}

std::string cell_xy(target t) {
  return std::to_string(kCellX + kCell * t.col) + " " + std::to_string(kCellY + kCell * t.row);
}

run_figures war_headless(const fs::path& work) {
  prepare(work);
  std::ofstream s(work / "script.txt");
  s << "window Vorli's Kettlerain\n";
  s << "click 15 12\nclick 58 49\n";  // File / Load Game
  for (const auto& turn : war_plan()) {
    for (target t : turn) s << "click " << cell_xy(t) << "\n";
    s << "click 154 500\n";  // FIRE
    s << "click 154 512\n";  // OK of the player's strike
    s << "click 154 512\n";  // OK of the computer's strike
  }
  s << "click 100 532\n";  // OK of the end of the war
  s << "close\n";
  s.close();
  run_figures f;
  uint64_t started = now_us();
  child c = spawn({game_path()}, work, {"KR_HOST=headless", "KR_HOST_SCRIPT=script.txt", "KR_HOST_TIMES=1"},
                  work / "game.out", work / "game.err");
  if (!reap(c, 120000)) end(c);
  f.rss_mb = double(c.usage.ru_maxrss) / 1024.0;
  measure(read_events(work / "game.err"), started, f);
  f.ok = WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0 && count_of(read_file(work / "log"), "egame_create:1:") == 1;
  return f;
}

struct xserver {
  child proc;
  std::string display;
};

// An X server that lives on between the wars, as a desktop's does. Left to
// itself, an X server with no client left resets: it compiles its keymap
// again (xkbcomp), and the next program to connect waits for that, about
// 10 to 30 ms. Between two wars the game is its only client; on a desktop
// the window manager and the panels stay connected, so players never meet
// the reset. KR_BENCH_RESET=1 lets the server reset all the same.
bool start_xvfb(xserver& x, const char* screen = "1024x768x24") {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                "-nolisten", "tcp"};
  const char* reset = std::getenv("KR_BENCH_RESET");
  if (!reset || std::strcmp(reset, "1") != 0) args.push_back("-noreset");
  x.proc = spawn(args, {}, {}, "/dev/null", "/dev/null", fds[1]);
  close(fds[1]);
  char buf[32] = {};
  ssize_t got = 0;
  for (int i = 0; i < 500 && got <= 0; i++) {
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    got = read(fds[0], buf, sizeof buf - 1);
    if (got <= 0) pause_ms(20);
  }
  close(fds[0]);
  if (got <= 0) return false;
  x.display = ":" + std::string(buf, size_t(std::strcspn(buf, "\n")));
  return true;
}

// weston nested in the X server (its X11 backend, one 1024 x 768 output of
// scale 1), with its own runtime folder and socket, for the wayland wars.
// Its pointer moves by the X pointer's steps from where it started: pushed
// against two opposite corners, it stands where the X pointer does.
struct compositor {
  child proc;
  fs::path runtime;
  std::vector<std::string> env() const {
    return {"KR_HOST=wayland", "WAYLAND_DISPLAY=kr-bench", "XDG_RUNTIME_DIR=" + runtime.string()};
  }
};

bool start_weston(const std::string& display, const fs::path& base, compositor& w) {
  w.runtime = base / "runtime";
  std::error_code ec;
  fs::create_directories(w.runtime, ec);
  fs::permissions(w.runtime, fs::perms::owner_all, ec);
  std::ofstream(base / "weston.ini") << "[core]\nidle-time=0\n[shell]\nbackground-color=0xff204060\n"
                                        "panel-position=none\nlocking=false\nanimation=none\n"
                                        "close-animation=none\nstartup-animation=none\nfocus-animation=none\n";
  w.proc = spawn({"weston", "--config=" + (base / "weston.ini").string(), "--backend=x11-backend.so",
                  "--socket=kr-bench", "--width=1024", "--height=768", "--idle-time=0"},
                 base, {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + w.runtime.string()}, base / "weston.out",
                 base / "weston.err");
  for (int i = 0; i < 250 && !fs::exists(w.runtime / "kr-bench"); i++) pause_ms(20);
  if (!fs::exists(w.runtime / "kr-bench")) return false;
  pause_ms(1000);  // the desktop shell starts
  setenv("DISPLAY", display.c_str(), 1);
  run_wait({"xdotool", "mousemove", "1024", "768"});
  pause_ms(100);
  run_wait({"xdotool", "mousemove", "0", "0"});
  pause_ms(100);
  return true;
}

// Where the game's grey client area is on the screen (a Wayland client
// cannot say where its window is): the bounding box of its colour.
bool locate_on_screen(const fs::path& work, int* x, int* y) {
  std::string shot = (work / "where.png").string(), out;
  run_wait({"import", "-window", "root", shot});
  run_wait({"convert", shot, "-fill", "black", "+opaque", "#E0E0E0", "-fill", "white", "-opaque", "#E0E0E0",
            "-trim", "-format", "%w %h %X %Y", "info:"}, &out);
  int w = 0, h = 0;
  return std::sscanf(out.c_str(), "%d %d %d %d", &w, &h, x, y) == 4 && w == 778 && h == 544;
}

struct driver {
  int x = 0, y = 0;  // client area's top-left on the screen
  void click(int cx, int cy) const {
    run_wait({"xdotool", "mousemove", std::to_string(x + cx), std::to_string(y + cy), "click", "1"});
  }
};

#ifdef KR_BENCH_X
// Clicks sent through XTEST, as a mouse's reach the X server, and the time
// until the server reports the window damaged (DAMAGE), which is when the
// click's answer is on the screen.
class x_clicker {
 public:
  bool open(const std::string& display, unsigned long window) {
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_) return false;
    int ev, err, major, minor;
    if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor) || !XDamageQueryExtension(dpy_, &damage_event_, &err) ||
        !XDamageQueryVersion(dpy_, &major, &minor))
      return false;
    // An error (the window gone with its program) leaves the bench running.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    window_ = window;
    damage_ = XDamageCreate(dpy_, window_, XDamageReportNonEmpty);
    XSync(dpy_, False);
    return true;
  }
  ~x_clicker() {
    if (!dpy_) return;
    if (damage_) XDamageDestroy(dpy_, damage_);
    XCloseDisplay(dpy_);
  }
  // Clicks at (x, y) of the screen; microseconds from the press to the
  // window's first damage after it, NAN when none comes within 3 s.
  double click(int x, int y) {
    XTestFakeMotionEvent(dpy_, -1, x, y, 0);
    XSync(dpy_, False);
    pause_ms(20);
    drain();
    const uint64_t t0 = now_us();
    XTestFakeButtonEvent(dpy_, 1, True, 0);
    XTestFakeButtonEvent(dpy_, 1, False, 0);
    XFlush(dpy_);
    while (now_us() - t0 < 3000000) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type == damage_event_ + XDamageNotify) {
          const uint64_t t1 = now_us();
          XDamageSubtract(dpy_, damage_, None, None);
          return double(t1 - t0);
        }
      }
      pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
      poll(&p, 1, 10);
    }
    return NAN;
  }

 private:
  // Damage from before the click is forgotten.
  void drain() {
    XDamageSubtract(dpy_, damage_, None, None);
    XSync(dpy_, False);
    while (XPending(dpy_)) {
      XEvent e;
      XNextEvent(dpy_, &e);
    }
  }
  Display* dpy_ = nullptr;
  unsigned long window_ = 0;
  Damage damage_ = 0;
  int damage_event_ = 0;
};

// --bare-sdl: the peer of the first frame, a bare SDL2 program that shows a
// window of the game's size filled with the game's grey, through the window
// system's own image transfer as the game does, and says when it was sent.
int bare_sdl() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 778, 544, SDL_WINDOW_SHOWN);
  SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
  if (!s) return 1;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 224, 224, 224));
  SDL_UpdateWindowSurface(w);
  std::fprintf(stderr, "kr-time %llu present\n", static_cast<unsigned long long>(now_us()));
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
#endif

// A bare SDL2 program's first frame (ms from its start), NAN when it fails.
double bare_sdl_startup(const fs::path& work, const std::string& display) {
#ifdef KR_BENCH_X
  fs::create_directories(work);
  const uint64_t started = now_us();
  child c = spawn({"/proc/self/exe", "--bare-sdl"}, work, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"},
                  work / "bare.out", work / "bare.err");
  if (!reap(c, 10000)) end(c);
  for (const event& e : read_events(work / "bare.err"))
    if (e.what == "present") return double(e.us - started) / 1000.0;
#else
  (void)work;
  (void)display;
#endif
  return NAN;
}

// The game's first frame with --scale 3 (ms from its start), NAN when it
// does not come.
double scale3_startup(const fs::path& work, const std::string& display) {
  prepare(work);
  const uint64_t started = now_us();
  child c = spawn({game_path(), "--scale", "3"}, work, {"KR_HOST=sdl", "DISPLAY=" + display, "KR_HOST_TIMES=1"},
                  work / "game.out", work / "game.err");
  double ms = NAN;
  if (trace_reaches(work / "log", "intro_draw:1:", 1)) {
    for (int waited = 0; waited < 3000 && std::isnan(ms); waited += 10) {
      for (const event& e : read_events(work / "game.err"))
        if (e.what == "present") {
          ms = double(e.us - started) / 1000.0;
          break;
        }
      if (std::isnan(ms)) pause_ms(10);
    }
  }
  end(c);
  return ms;
}

// A war in a real window: on X11 through sdl, or on weston when `wl` is given.
run_figures war_sdl(const fs::path& work, const std::string& display, const compositor* wl = nullptr) {
  prepare(work);
  fs::path log = work / "log";
  run_figures f;
  std::vector<std::string> env{"KR_HOST=sdl", "DISPLAY=" + display, "KR_HOST_TIMES=1"};
  if (wl) {
    env = wl->env();
    env.push_back("KR_HOST_TIMES=1");
  }
  uint64_t started = now_us();
  child c = spawn({game_path()}, work, env, work / "game.out", work / "game.err");
  // A war that stops says whether the game was still running and where its
  // trace ended, and leaves a picture of the screen in its folder, which is
  // kept: a lost click and a game that died or hangs look alike otherwise.
  auto fail = [&](const char* why) {
    std::fprintf(stderr, "bench_window: %s run in %s: %s\n", wl ? "wayland" : "sdl", work.c_str(), why);
    if (reap(c, 0)) {
      if (WIFSIGNALED(c.status))
        std::fprintf(stderr, "bench_window:   the game was killed by signal %d\n", WTERMSIG(c.status));
      else
        std::fprintf(stderr, "bench_window:   the game had ended with status %d\n", WEXITSTATUS(c.status));
    } else {
      std::fprintf(stderr, "bench_window:   the game was still running\n");
      run_wait({"import", "-window", "root", (work / "failed.png").string()});
    }
    std::string t = read_file(log);
    while (!t.empty() && t.back() == '\n') t.pop_back();
    size_t last = t.find_last_of('\n');
    std::fprintf(stderr, "bench_window:   the trace ends with: %s\n",
                 t.substr(last == std::string::npos ? 0 : last + 1).c_str());
    f.keep = true;
    end(c);
    return f;
  };
  if (!trace_reaches(log, "intro_draw:1:", 1)) return fail("the intro was never drawn");
  std::string geo;
  setenv("DISPLAY", display.c_str(), 1);
  driver d;
  if (wl) {
    bool found = false;
    for (int i = 0; i < 50 && !found; i++) {
      found = locate_on_screen(work, &d.x, &d.y);
      if (!found) pause_ms(100);
    }
    if (!found) return fail("the window is not on the screen");
  } else {
    run_wait({"xdotool", "search", "--sync", "--name", "^Vorli's Kettlerain$", "getwindowgeometry", "--shell"}, &geo);
    if (std::sscanf(geo.c_str() + std::min(geo.size(), geo.find("X=")), "X=%d\nY=%d", &d.x, &d.y) != 2)
      return fail("xdotool cannot find the window");
  }
#ifdef KR_BENCH_X
  unsigned long wid = 0;
  x_clicker xc;
  const bool xtest = !wl && std::sscanf(geo.c_str() + std::min(geo.size(), geo.find("WINDOW=")), "WINDOW=%lu", &wid) == 1 &&
                     xc.open(display, wid);
  if (!wl && !xtest) std::fprintf(stderr, "bench_window: no XTEST or DAMAGE: no click_from_event_us\n");
#endif
  pause_ms(300);
  d.click(15, 12);  // File
  pause_ms(300);
  d.click(58, 49);  // Load Game
  if (!trace_reaches(log, "hsel_create:1:", 1)) return fail("the saved war did not load");
  int turn_no = 0;
  for (const auto& turn : war_plan()) {
    for (target t : turn) {
      int before = count_of(read_file(log), "hsel_mclick:1:");
      pause_ms(60);
#ifdef KR_BENCH_X
      if (xtest) {
        f.click_event_us.push_back(xc.click(d.x + kCellX + kCell * t.col, d.y + kCellY + kCell * t.row));
      } else
#endif
        d.click(kCellX + kCell * t.col, kCellY + kCell * t.row);
      if (!trace_reaches(log, "hsel_mclick:1:", before + 1)) return fail("a marker click was lost");
    }
    pause_ms(100);
    d.click(154, 500);  // FIRE
    if (!trace_reaches(log, "hrslt_cr_fullback:5:", turn_no + 1)) return fail("FIRE did not strike");
    // OK: the computer's strike, or the end of the war when the computer's
    // random shots have taken Humania's last city and this strike was its
    // final retaliation. Should the click not be taken, it is clicked again
    // after a while.
    bool struck = false, ended = false;
    for (int attempt = 0; attempt < 4 && !struck && !ended; attempt++) {
      pause_ms(100);
      d.click(154, 512);
      for (int waited = 0; waited < 4000 && !struck && !ended; waited += 10) {
        std::string t = read_file(log);
        struck = count_of(t, "crslt_create:1.1:") > turn_no;
        ended = count_of(t, "egame_create:1:") > 0;
        if (!struck && !ended) pause_ms(10);
      }
    }
    if (ended) {
      std::fprintf(stderr, "bench_window: sdl run in %s: Humania lost its cities; the war ended after turn %d\n",
                   work.c_str(), turn_no + 1);
      break;
    }
    if (!struck) return fail("no computer strike");
    pause_ms(1800);  // the longest animation, 5 targets, takes 1500 ms
    d.click(154, 512);  // OK: the next turn or the end of the war
    turn_no++;
    bool over = false;
    for (int i = 0; i < 2000; i++) {
      std::string t = read_file(log);
      if (count_of(t, "egame_create:1:")) {
        over = true;
        break;
      }
      if (count_of(t, "hsel_create:1:") > turn_no) break;
      pause_ms(10);
    }
    if (over) break;
  }
  if (!trace_reaches(log, "egame_create:1:", 1)) return fail("the war did not end");
  pause_ms(200);
  d.click(100, 532);  // OK: back to the intro
  if (!trace_reaches(log, "intro_draw:1:", 2)) return fail("no intro after the war");
  pause_ms(300);
  d.click(15, 12);  // File
  pause_ms(300);
  d.click(30, 83);  // Exit
  if (!reap(c, 5000)) return fail("File / Exit did not end the game");
  f.rss_mb = double(c.usage.ru_maxrss) / 1024.0;
  measure(read_events(work / "game.err"), started, f);
  f.ok = WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0;
  return f;
}

// ---------------------------------------------------------------------------
// Summary

struct summary {
  std::vector<double> startup, click, rss, presents, click_event;
  std::map<std::string, std::vector<double>> phases;
  std::map<int, std::vector<double>> anim;  // per-run median error by target count
  int runs = 0;
  bool keep = false;
  void add(const char* backend, const run_figures& f) {
    keep = keep || f.keep;
    if (!f.ok) return;
    std::fprintf(stderr, "bench_window: %s war %d: startup %.1f ms, click %.0f us, peak %.1f MB\n", backend, runs,
                 f.startup_ms, f.click_us, f.rss_mb);
    runs++;
    startup.push_back(f.startup_ms);
    click.push_back(f.click_us);
    presents.push_back(f.presents);
    click_event.insert(click_event.end(), f.click_event_us.begin(), f.click_event_us.end());
    rss.push_back(f.rss_mb);
    for (const auto& [n, errs] : f.anim_error_pct) anim[n].push_back(median(errs));
    for (const auto& [name, ms] : f.phase_ms) phases[name].push_back(ms);
    phases["first-present"].push_back(f.startup_ms);
  }
  // The start's steps, each the median over the wars, in the order reached.
  void print_phases(const char* backend) const {
    std::vector<std::pair<double, std::string>> order;
    for (const auto& [name, v] : phases) order.emplace_back(median(v), name);
    std::sort(order.begin(), order.end());
    std::string line;
    for (const auto& [ms, name] : order) {
      char one[96];
      std::snprintf(one, sizeof one, " %s %.1f", name.c_str(), ms);
      line += one;
    }
    if (!order.empty()) std::fprintf(stderr, "bench_window: %s start, ms from the program's start:%s\n", backend, line.c_str());
  }
  double worst_anim() const {
    double w = NAN;
    for (int n : {0, 1, 3, 5}) {
      auto it = anim.find(n);
      double m = it == anim.end() ? NAN : median(it->second);
      if (std::isnan(m)) return NAN;
      w = std::isnan(w) ? m : std::max(w, m);
    }
    return w;
  }
};

void goal(const char* name, double value, double limit, const char* unit) {
  bool met = !std::isnan(value) && value < limit;
  std::printf("goal %-24s %10.3f %s < %g %s: %s\n", name, value, unit, limit, unit, met ? "met" : "MISSED");
}

}  // namespace

// The 99th percentile: the value that 99 % of the samples do not exceed.
double p99(std::vector<double> v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), v.end());
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[size_t(std::ceil(0.99 * double(v.size()))) - 1];
}

int main(int argc, char** argv) {
#ifdef KR_BENCH_X
  if (argc > 1 && std::strcmp(argv[1], "--bare-sdl") == 0) return bare_sdl();
#endif
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  fs::path base = fs::temp_directory_path() / ("bench_window." + std::to_string(getpid()));
  summary headless, sdl, wayland;
  std::vector<double> bare, scale3;
  for (int i = 0; i < runs; i++) headless.add("headless", war_headless(base / ("headless" + std::to_string(i))));
  xserver x;
  if (start_xvfb(x)) {
    for (int i = 0; i < runs; i++) {
      bare.push_back(bare_sdl_startup(base / ("bare" + std::to_string(i)), x.display));
      sdl.add("sdl", war_sdl(base / ("sdl" + std::to_string(i)), x.display));
    }
    compositor wl;
    if (start_weston(x.display, base, wl)) {
      for (int i = 0; i < runs; i++)
        wayland.add("wayland", war_sdl(base / ("wayland" + std::to_string(i)), x.display, &wl));
    } else {
      std::fprintf(stderr, "bench_window: weston did not start; no wayland figures\n");
    }
    end(wl.proc);
    end(x.proc);
  } else {
    std::fprintf(stderr, "bench_window: Xvfb did not start; no sdl figures\n");
  }
  // --scale 3 on a screen it fits, 2334 x 1632 and its frame.
  xserver big;
  if (start_xvfb(big, "2560x1800x24")) {
    for (int i = 0; i < runs; i++) scale3.push_back(scale3_startup(base / ("scale3_" + std::to_string(i)), big.display));
    end(big.proc);
  }
  std::fprintf(stderr, "bench_window: %d of %d headless and %d of %d sdl wars completed\n", headless.runs, runs,
               sdl.runs, runs);
  std::fprintf(stderr, "bench_window: %d of %d wayland wars completed\n", wayland.runs, runs);
  headless.print_phases("headless");
  sdl.print_phases("sdl");
  wayland.print_phases("wayland");
  for (const auto& [n, v] : sdl.anim)
    std::fprintf(stderr, "bench_window: sdl animation with %d targets: %.2f %% off (median of %zu)\n", n, median(v),
                 v.size());
  for (const auto& [n, v] : wayland.anim)
    std::fprintf(stderr, "bench_window: wayland animation with %d targets: %.2f %% off (median of %zu)\n", n,
                 median(v), v.size());

  double startup_sdl = median(sdl.startup), startup_hl = median(headless.startup);
  double click_sdl = median(sdl.click), click_hl = median(headless.click);
  double anim_sdl = sdl.worst_anim();
  double rss_sdl = median(sdl.rss), rss_hl = median(headless.rss);
  double startup_wl = median(wayland.startup), click_wl = median(wayland.click), anim_wl = wayland.worst_anim();
  double rss_wl = median(wayland.rss);
  const double presents = median(sdl.presents), scale3_ms = median(scale3), bare_ms = median(bare);
  const double click_event = p99(sdl.click_event);
  std::printf("startup_ms_sdl %.3f\n", startup_sdl);
  std::printf("startup_presents %.0f\n", presents);
  std::printf("startup_scale3_ms %.3f\n", scale3_ms);
  std::printf("startup_bare_sdl_ms %.3f\n", bare_ms);
  std::printf("click_from_event_us p99 %.1f, median %.1f of %zu clicks\n", click_event, median(sdl.click_event),
              sdl.click_event.size());
  std::printf("startup_ms_headless %.3f\n", startup_hl);
  std::printf("click_us_sdl %.1f\n", click_sdl);
  std::printf("click_us_headless %.1f\n", click_hl);
  std::printf("animation_error_pct_sdl %.3f\n", anim_sdl);
  std::printf("peak_rss_mb_sdl %.1f\n", rss_sdl);
  std::printf("peak_rss_mb_headless %.1f\n", rss_hl);
  std::printf("startup_ms_wayland %.3f\n", startup_wl);
  std::printf("click_us_wayland %.1f\n", click_wl);
  std::printf("animation_error_pct_wayland %.3f\n", anim_wl);
  std::printf("peak_rss_mb_wayland %.1f\n", rss_wl);
  goal("startup_ms_sdl", startup_sdl, 50, "ms");
  std::printf("goal %-24s %10.0f = 1: %s\n", "startup_presents", presents, presents == 1 ? "met" : "MISSED");
  goal("startup_scale3_ms", scale3_ms, 30, "ms");
  std::printf("goal %-24s %10.3f >= 0.75: %s\n", "startup_vs_bare_sdl", bare_ms / startup_sdl,
              bare_ms / startup_sdl >= 0.75 ? "met" : "MISSED");
  goal("click_from_event_us", click_event, 1000, "us");
  goal("startup_ms_headless", startup_hl, 50, "ms");
  goal("click_us_sdl", click_sdl, 1000, "us");
  goal("click_us_headless", click_hl, 1000, "us");
  goal("animation_error_pct_sdl", anim_sdl, 2, "%");
  goal("peak_rss_mb_sdl", rss_sdl, 40, "MB");
  goal("peak_rss_mb_headless", rss_hl, 40, "MB");
  goal("startup_ms_wayland", startup_wl, 50, "ms");
  goal("click_us_wayland", click_wl, 1000, "us");
  goal("animation_error_pct_wayland", anim_wl, 2, "%");
  goal("peak_rss_mb_wayland", rss_wl, 40, "MB");
  std::printf("RATIO startup_sdl %.3f\n", 50 / startup_sdl);
  std::printf("RATIO startup_presents %.3f\n", 1 / presents);
  std::printf("RATIO startup_scale3_ms %.3f\n", 30 / scale3_ms);
  std::printf("RATIO startup_vs_bare_sdl %.3f\n", bare_ms / startup_sdl);
  std::printf("RATIO click_from_event_us %.3f\n", 1000 / click_event);
  std::printf("RATIO startup_headless %.3f\n", 50 / startup_hl);
  std::printf("RATIO click_sdl %.3f\n", 1000 / click_sdl);
  std::printf("RATIO click_headless %.3f\n", 1000 / click_hl);
  std::printf("RATIO animation_sdl %.3f\n", 2 / anim_sdl);
  std::printf("RATIO peak_rss_sdl %.3f\n", 40 / rss_sdl);
  std::printf("RATIO peak_rss_headless %.3f\n", 40 / rss_hl);
  std::printf("RATIO startup_wayland %.3f\n", 50 / startup_wl);
  std::printf("RATIO click_wayland %.3f\n", 1000 / click_wl);
  std::printf("RATIO animation_wayland %.3f\n", 2 / anim_wl);
  std::printf("RATIO peak_rss_wayland %.3f\n", 40 / rss_wl);
  std::error_code ec;
  if (sdl.keep || wayland.keep)
    std::fprintf(stderr, "bench_window: the folders of the wars are kept in %s\n", base.c_str());
  else if (!std::getenv("KR_BENCH_KEEP"))
    fs::remove_all(base, ec);
  return sdl.runs == runs && headless.runs == runs && wayland.runs == runs ? 0 : 1;
}
