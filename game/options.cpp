// The command line: GNU-style long options, each also as --name=value.
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "version.h"

namespace {

constexpr const char *kProgram = "kettlerain";
// Bounds --scale, KR_SCALE and the search in options_screen_problem. The help text spells the 16
// out by hand, so a new limit must be changed there too.
constexpr int kMaxScale = 16;

// The window systems the build has, as KR_HOST names them.
#ifdef _WIN32
#define KR_HOST_CHOICES "  KR_HOST=win32|headless  the window system (default win32)\n"
#else
#define KR_HOST_CHOICES                                                           \
  "  KR_HOST=sdl|wayland|headless  the window system (default: wayland in a\n" \
  "                  Wayland session, else sdl on X11)\n"                        \
  "  KR_VIDEO=x11|wayland  show the windows on X11 or on Wayland\n"             \
  "  KR_SDL_ACCEL=1  show windows through OpenGL\n"
#endif

constexpr const char *kHelp =
    "Usage: kettlerain [OPTION]...\n"
    "Vorli's Kettlerain: a turn-based missile war of Humania against Computerdom.\n"
    "\n"
    "  --scale N       show the window N times larger with sharp pixels (1 to 16;\n"
    "                  default: chosen from the display)\n"
    "  --mute          play no sound\n"
    "  --seed N        fix the game's random numbers (0 to 18446744073709551615)\n"
    "  --record FILE   write this session's input, its timing and the seed to FILE\n"
    "  --replay FILE   play back a recording made with --record\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Environment:\n"
    "  KR_SCALE=N      the same as --scale N\n"
    "  KR_MUTE=1       the same as --mute\n"
    KR_HOST_CHOICES
    "  KR_HOST_TIMES=1 write timing stamps to standard error (for measurements)\n"
    "\n"
    "Keys: arrows move a cursor over Computerdom's map, Space places or removes a\n"
    "target there, Enter fires. Enter or Space presses OK. On the scenario screen\n"
    "Up and Down choose, Tab or Shift+Tab goes to the other group (first to the\n"
    "computer player), Enter starts. F11: full screen.\n"
    "Ctrl+N new game, Ctrl+L load, Ctrl+S save, Ctrl+X exit, Ctrl+H help,\n"
    "Ctrl+A about.\n";

// A whole decimal number from 0 to hi, nothing else.
bool read_number(const char *text, uint64_t hi, uint64_t *out) {
  // Empty text has to be refused here: the digit loop would pass over it and strtoull would read
  // it as 0.
  if (!text || !*text) return false;
  // strtoull itself accepts leading blanks and signs and wraps a negative number, so "-1" would
  // otherwise become 18446744073709551615.
  for (const char *p = text; *p; p++)
    if (*p < '0' || *p > '9') return false;
  // strtoull sets errno only on failure, so an old ERANGE must be cleared first. The range test
  // needs it: 18446744073709551616 comes back as 18446744073709551615, which is not above hi when
  // hi is UINT64_MAX.
  errno = 0;
  char *end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 10);
  if (errno == ERANGE || *end || v > hi) return false;
  *out = v;
  return true;
}

// Leaves *out as it was on failure, so a bad KR_SCALE keeps the 0 that means the display decides.
bool read_scale(const char *text, int *out) {
  uint64_t v = 0;
  if (!read_number(text, kMaxScale, &v) || v < 1) return false;
  *out = int(v);
  return true;
}

void usage_hint(FILE *err) { std::fprintf(err, "Try '%s --help' for more information.\n", kProgram); }

// An option's name without its dashes, and whether it must have a value, given after '=' or as the
// next argument.
struct Option {
  const char *name;
  bool takes_value;
};
constexpr Option kOptions[] = {{"scale", true},   {"mute", false},   {"seed", true},  {"record", true},
                               {"replay", true},  {"help", false},   {"version", false}};

}  // namespace

int options_parse(int argc, char **argv, Options *opts, FILE *out, FILE *err) {
  *opts = Options{};
  // The environment is read after *opts is cleared and before the arguments, which is what lets
  // the options win.
  if (const char *v = std::getenv("KR_SCALE"); v && *v && !read_scale(v, &opts->scale))
    std::fprintf(err, "%s: KR_SCALE='%s' is not a whole number from 1 to %d; the scale is chosen from the display\n",
                 kProgram, v, kMaxScale);
  // Only the exact text "1" mutes; "0" or "yes" changes nothing.
  if (const char *v = std::getenv("KR_MUTE"); v && std::strcmp(v, "1") == 0) opts->mute = 1;
  // Both are only noted in the loop and answered after it, so a bad option further along still
  // ends with OPTIONS_USAGE. With both given, help wins.
  bool help = false, version = false;
  for (int i = 1; i < argc && argv[i]; i++) {
    const char *arg = argv[i];
    if (std::strcmp(arg, "--") == 0) break;
    if (arg[0] != '-' || arg[1] == 0) continue;  // not an option: left alone
    const Option *opt = nullptr;
    const char *value = nullptr;
    // An argument with a single dash, such as "-x", skips this block with opt still null and is
    // reported as unrecognized.
    if (arg[1] == '-') {
      const char *name = arg + 2;
      const char *eq = std::strchr(name, '=');
      // For "--scale=2" the name is the 5 characters before '='. Comparing lengths as well as
      // characters refuses shortened names such as "--sc".
      size_t len = eq ? size_t(eq - name) : std::strlen(name);
      for (const Option &o : kOptions)
        if (std::strlen(o.name) == len && std::strncmp(o.name, name, len) == 0) opt = &o;
      if (opt && eq) {
        if (!opt->takes_value) {
          std::fprintf(err, "%s: option '--%s' doesn't allow an argument\n", kProgram, opt->name);
          usage_hint(err);
          return OPTIONS_USAGE;
        }
        // Empty but not null for "--record=", so the next argument is not taken in its place; the
        // file name test below refuses it.
        value = eq + 1;
      }
    }
    if (!opt) {
      std::fprintf(err, "%s: unrecognized option '%s'\n", kProgram, arg);
      usage_hint(err);
      return OPTIONS_USAGE;
    }
    if (opt->takes_value && !value) {
      if (i + 1 >= argc || !argv[i + 1]) {
        std::fprintf(err, "%s: option '--%s' requires an argument\n", kProgram, opt->name);
        usage_hint(err);
        return OPTIONS_USAGE;
      }
      value = argv[++i];
    }
    // value is null for an option that takes none, so each such option needs its branch ahead of
    // the test of *value. The last branch takes whatever name is left, which for the present table
    // is only replay.
    const char *name = opt->name;
    if (std::strcmp(name, "help") == 0) {
      help = true;
    } else if (std::strcmp(name, "version") == 0) {
      version = true;
    } else if (std::strcmp(name, "mute") == 0) {
      opts->mute = 1;
    } else if (std::strcmp(name, "scale") == 0) {
      if (!read_scale(value, &opts->scale)) {
        std::fprintf(err, "%s: invalid scale '%s': a whole number from 1 to %d\n", kProgram, value, kMaxScale);
        usage_hint(err);
        return OPTIONS_USAGE;
      }
    } else if (std::strcmp(name, "seed") == 0) {
      if (!read_number(value, UINT64_MAX, &opts->seed)) {
        std::fprintf(err, "%s: invalid seed '%s': a whole number from 0 to %llu\n", kProgram, value,
                     static_cast<unsigned long long>(UINT64_MAX));
        usage_hint(err);
        return OPTIONS_USAGE;
      }
      // Kept apart from the seed because 0 is a valid seed.
      opts->has_seed = 1;
    } else if (!*value) {
      std::fprintf(err, "%s: option '--%s' needs a file name\n", kProgram, name);
      usage_hint(err);
      return OPTIONS_USAGE;
    } else if (std::strcmp(name, "record") == 0) {
      // Points into argv, not at a copy.
      opts->record = value;
    } else {
      opts->replay = value;
    }
  }
  if (help) {
    std::fputs(kHelp, out);
    return 0;
  }
  if (version) {
    std::fprintf(out, "%s %s\n", kProgram, KR_VERSION);
    return 0;
  }
  return OPTIONS_RUN;
}

const char *options_screen_problem(int width, int height, int scale) {
  if (width >= SCREEN_MIN_WIDTH && height >= SCREEN_MIN_HEIGHT) return nullptr;
  static char text[200];
  // The display itself, in its own pixels, as near as the scaled size tells.
  int64_t dw = int64_t(width) * (scale > 1 ? scale : 1), dh = int64_t(height) * (scale > 1 ? scale : 1);
  // Stays 0 when the display is too small even at scale 1; the fixed message is then returned.
  int fits = 0;
  // The quotients shrink as n grows, so the last n that passes is the largest. A 1920x1080 display
  // asked for scale 3 arrives here as 640x360 and is multiplied back; n = 2 gives 960x540, too low
  // for 590, so fits is 1.
  for (int n = 1; n <= kMaxScale; n++)
    if (dw / n >= SCREEN_MIN_WIDTH && dh / n >= SCREEN_MIN_HEIGHT) fits = n;
  if (scale > 1 && fits >= 1) {
    std::snprintf(text, sizeof text,
                  "Scale %d is too large for this screen (%lldx%lld)!\nThe largest scale that fits is %d.", scale,
                  static_cast<long long>(dw), static_cast<long long>(dh), fits);
    return text;
  }
  return "Screen resolution must be at least 800x600!";
}
