// The keyboard layout, injected input and input scripts of the headless
// backend, pixel reads and PNG snapshots of windows.
#include "host_private.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <sstream>
#include <string_view>

#include <png.h>

namespace hostimpl {

namespace {

// Punctuation keys of a US keyboard: key code, plain and shifted character.
struct oem_key {
  int key;
  char plain, shifted;
};
// Read in both directions: key_for_char looks up the character, key_char the key. '?' gives 0xBF
// with Shift, and 0xBF with Shift gives '?' back, so a character may stand here only once.
constexpr oem_key kOem[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
    {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
    {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};
// Indexed by the digit, so the order matters: '5' with Shift is entry 5, '%'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// The key (and Shift) that types a character; false when no key does.
bool key_for_char(unsigned char c, int* key, bool* shift) {
  *shift = false;
  // A letter's key code is its capital: 'a' (97) becomes 65. Capitals give the same code plus
  // Shift.
  if (c >= 'a' && c <= 'z') { *key = c - 32; return true; }
  if (c >= 'A' && c <= 'Z') { *key = c; *shift = true; return true; }
  if (c >= '0' && c <= '9') { *key = c; return true; }
  if (c == ' ') { *key = HOST_KEY_SPACE; return true; }
  // Both line ends become Enter, for which key_char gives 13, so a typed '\n' arrives as 13.
  if (c == '\n' || c == '\r') { *key = HOST_KEY_ENTER; return true; }
  if (c == '\t') { *key = HOST_KEY_TAB; return true; }
  if (c == '\b') { *key = HOST_KEY_BACKSPACE; return true; }
  if (c == 27) { *key = HOST_KEY_ESCAPE; return true; }
  for (int i = 0; i < 10; i++)
    if (c == kShiftedDigits[i]) { *key = '0' + i; *shift = true; return true; }
  for (const oem_key& k : kOem) {
    if (c == k.plain) { *key = k.key; return true; }
    if (c == k.shifted) { *key = k.key; *shift = true; return true; }
  }
  return false;
}

// The state bit of a button, or 0 for an unknown one. Callers use that 0 as their validity test.
int button_bit(int button) {
  switch (button) {
    case HOST_BUTTON_LEFT: return HOST_MK_LBUTTON;
    case HOST_BUTTON_RIGHT: return HOST_MK_RBUTTON;
    case HOST_BUTTON_MIDDLE: return HOST_MK_MBUTTON;
  }
  return 0;
}

// The gate of the public host_inject_ functions. Script steps call the inject_ functions directly
// and so pass it by.
bool headless_window(host_window w) {
  return backend_kind() == HOST_BACKEND_HEADLESS && win(w) != nullptr;
}

// Injected input, on any backend (the test API allows it on headless only).

int inject_mouse_move(host_window w, int x, int y) {
  if (!win(w)) return 0;
  uint32_t k = current_keys();
  queue_input(w, HOST_MSG_MOUSEMOVE, k & 0x1F, pack_xy(x, y), 0);
  return 1;
}

// The button state changes before the message is queued, so a press carries its own button's bit
// and a release no longer does.
int inject_mouse_button(host_window w, int button, int down, int x, int y) {
  int bit = button_bit(button);
  if (!win(w) || !bit) return 0;
  uint32_t k = current_keys();
  k = down ? (k | uint32_t(bit)) : (k & ~uint32_t(bit));
  set_input_keys(k);
  // Reached with button - 1, so the left, right and middle constants must be 1, 2 and 3. Other
  // values have already been turned away by button_bit.
  static const uint32_t types[3][2] = {{HOST_MSG_LBUTTONUP, HOST_MSG_LBUTTONDOWN},
                                       {HOST_MSG_RBUTTONUP, HOST_MSG_RBUTTONDOWN},
                                       {HOST_MSG_MBUTTONUP, HOST_MSG_MBUTTONDOWN}};
  // A press in a window that is not active activates it before the press is queued; a release
  // never does.
  if (down && host_active_window() != w) set_active(w);
  queue_input(w, types[button - 1][down ? 1 : 0], k & 0x1F, pack_xy(x, y), 0);
  return 1;
}

// Only Shift and Control are taken from mods, on top of what is held. With nothing held and Shift
// asked for, the press carries Shift and the button, the release Shift alone, and the state then
// returns to what it was.
int inject_click(host_window w, int button, int x, int y, uint32_t mods) {
  if (!win(w) || !button_bit(button)) return 0;
  uint32_t saved = current_keys();
  set_input_keys(saved | (mods & (HOST_MK_SHIFT | HOST_MK_CONTROL)));
  inject_mouse_button(w, button, 1, x, y);
  inject_mouse_button(w, button, 0, x, y);
  set_input_keys(saved);
  return 1;
}

// Modifier keys change the shared input state, which later keys and mouse messages then carry;
// other keys leave it alone. Keys outside 1 to 255 are refused with 0.
int inject_key(host_window w, int key, int down) {
  if (!win(w) || key <= 0 || key > 255) return 0;
  uint32_t k = current_keys();
  uint32_t bit = 0;
  if (key == HOST_KEY_SHIFT) bit = HOST_MK_SHIFT;
  if (key == HOST_KEY_CONTROL) bit = HOST_MK_CONTROL;
  if (key == HOST_KEY_ALT) bit = HOST_MK_ALT;
  if (bit) {
    k = down ? (k | bit) : (k & ~bit);
    set_input_keys(k);
  }
  // Read after the state change: pressing Alt is itself a SYSKEYDOWN, while releasing it is a
  // plain KEYUP because its bit is already gone.
  bool alt = k & HOST_MK_ALT;
  uint32_t type = down ? (alt ? HOST_MSG_SYSKEYDOWN : HOST_MSG_KEYDOWN) : (alt ? HOST_MSG_SYSKEYUP : HOST_MSG_KEYUP);
  // Only a press carries a character, worked out from the new state: key 'A' gives 97 alone and 65
  // with Shift held.
  queue_input(w, type, uintptr_t(key), down ? 1 : 0, down ? key_char(key, k) : 0);
  return 1;
}

int inject_text(host_window w, const char* text) {
  if (!win(w) || !text) return 0;
  // Read as unsigned, so that bytes above 127 do not turn negative on their way into the message.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    int key = 0;
    bool shift = false;
    if (!key_for_char(*p, &key, &shift)) {
      // No key types this byte, so it goes out as a bare character message without key messages
      // around it.
      queue_input(w, HOST_MSG_CHAR, *p, 1, 0);
      continue;
    }
    // A Shift that is already down is neither pressed again nor let go. Otherwise "A" becomes four
    // messages: Shift down, A down, A up, Shift up.
    bool held = current_keys() & HOST_MK_SHIFT;
    if (shift && !held) inject_key(w, HOST_KEY_SHIFT, 1);
    inject_key(w, key, 1);
    inject_key(w, key, 0);
    if (shift && !held) inject_key(w, HOST_KEY_SHIFT, 0);
  }
  return 1;
}

// Input scripts.

enum step_op { S_WINDOW, S_MOVE, S_DOWN, S_UP, S_CLICK, S_KEY, S_TYPE, S_WAIT, S_SHOT, S_CLOSE, S_QUIT, S_SEED };

// One parsed script line. Which fields count depends on op; the line number is kept for messages
// while the script plays.
struct step {
  int line = 0;
  step_op op = S_QUIT;
  // For a wait step x holds the milliseconds. The left button is the default, so "click 5 5" need
  // not name one.
  int x = 0, y = 0, button = HOST_BUTTON_LEFT, key = 0;
  uint32_t mods = 0;
  uint64_t seed = 0;
  // The window title, the text to type or the snapshot's path, by op.
  std::string text;
};

// The one script being played. script_clear replaces it whole, so a newly loaded script inherits
// no title, wait or failure from the one before.
struct script_state {
  std::vector<step> steps;
  size_t next = 0;
  size_t typed = 0;     // letters of the current type step already typed
  bool failed = false;  // a step could not be played: the script stopped there
  // Title that later steps are aimed at; empty means the active window.
  std::string title;
  // Set once a wait step has been passed, so a script can have no steps left and still be waiting.
  bool waiting = false;
  uint32_t wait_until = 0;
  // Kept apart from the value, since 0 is a valid seed.
  bool has_seed = false;
  uint64_t seed = 0;
};

script_state& script() {
  static script_state s;
  return s;
}

struct key_name {
  const char* name;
  int key;
};
// Used both ways, by parse_key_name and script_key_name. The names are matched exactly, so "Enter"
// is not known.
constexpr key_name kKeyNames[] = {
    {"enter", HOST_KEY_ENTER},   {"escape", HOST_KEY_ESCAPE},   {"tab", HOST_KEY_TAB},
    {"backspace", HOST_KEY_BACKSPACE}, {"space", HOST_KEY_SPACE}, {"left", HOST_KEY_LEFT},
    {"right", HOST_KEY_RIGHT},   {"up", HOST_KEY_UP},           {"down", HOST_KEY_DOWN},
    {"home", HOST_KEY_HOME},     {"end", HOST_KEY_END},         {"pageup", HOST_KEY_PAGEUP},
    {"pagedown", HOST_KEY_PAGEDOWN}, {"insert", HOST_KEY_INSERT}, {"delete", HOST_KEY_DELETE},
    {"shift", HOST_KEY_SHIFT},   {"control", HOST_KEY_CONTROL}, {"alt", HOST_KEY_ALT},
};

// Returns 0 for an unknown name, which parse_step takes as a bad line. "a" and "A" are the same
// key; Shift has to be asked for separately.
int parse_key_name(const std::string& s) {
  if (s.size() == 1) {
    char c = s[0];
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 'A' && c <= 'Z') return c;
    if (c >= '0' && c <= '9') return c;
  }
  for (const key_name& k : kKeyNames)
    if (s == k.name) return k.key;
  if (s.size() >= 2 && s[0] == 'f') {
    int n = std::atoi(s.c_str() + 1);
    // Comparing with the rebuilt name refuses "f01" and "f5x", which atoi alone would read as 1
    // and 5.
    if (n >= 1 && n <= 12 && s == "f" + std::to_string(n)) return HOST_KEY_F1 + n - 1;
  }
  return 0;
}

bool parse_int(const std::string& s, int lo, int hi, int* out) {
  // strtol would read an empty string as 0 and report no leftover characters.
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // A number too large for long comes back as the largest or smallest long, which the range test
  // then refuses.
  if (*end != 0 || v < lo || v > hi) return false;
  *out = int(v);
  return true;
}

// Lines of steps other than window, type and shot are short; a longer one is
// refused before it is split into words.
constexpr size_t kMaxWordsLine = 256;

// Expects a line without leading blanks. False means the line is bad, and st may then be partly
// filled.
bool parse_step(std::string_view line, step& st) {
  size_t op_end = line.find_first_of(" \t");
  std::string op(line.substr(0, op_end));
  // Everything after the blanks that follow the step's name, with inner and trailing blanks kept,
  // as titles, typed text and paths may need them.
  auto rest = [&]() {
    size_t p = op_end == std::string_view::npos ? op_end : line.find_first_not_of(" \t", op_end);
    return p == std::string_view::npos ? std::string() : std::string(line.substr(p));
  };
  std::vector<std::string> args;
  if (op != "window" && op != "type" && op != "shot") {
    if (line.size() > kMaxWordsLine) return false;
    std::istringstream in{std::string(line.substr(op.size()))};
    for (std::string a; in >> a;) args.push_back(a);
  }
  // Reads the remaining words in any order; one unknown word spoils the line. Of several button
  // words the last wins.
  auto mods_from = [&](size_t from) {
    for (size_t i = from; i < args.size(); i++) {
      if (args[i] == "shift") st.mods |= HOST_MK_SHIFT;
      else if (args[i] == "control") st.mods |= HOST_MK_CONTROL;
      else if (args[i] == "alt") st.mods |= HOST_MK_ALT;
      else if (args[i] == "left") st.button = HOST_BUTTON_LEFT;
      else if (args[i] == "right") st.button = HOST_BUTTON_RIGHT;
      else if (args[i] == "middle") st.button = HOST_BUTTON_MIDDLE;
      else return false;
    }
    return true;
  };
  // Positions travel as 16-bit halves (pack_xy), so this range passes through without two
  // positions becoming the same: -1 is carried as 0xFFFF.
  constexpr int lim = 32767;
  if (op == "window") {
    st.op = S_WINDOW;
    st.text = rest();
    return true;
  }
  if (op == "move" || op == "down" || op == "up" || op == "click") {
    st.op = op == "move" ? S_MOVE : op == "down" ? S_DOWN : op == "up" ? S_UP : S_CLICK;
    if (args.size() < 2 || !parse_int(args[0], -lim, lim, &st.x) || !parse_int(args[1], -lim, lim, &st.y))
      return false;
    return mods_from(2);
  }
  if (op == "key") {
    st.op = S_KEY;
    if (args.empty() || !(st.key = parse_key_name(args[0]))) return false;
    // mods_from takes button words too, so a key line that names the right or middle button is
    // refused here.
    return mods_from(1) && st.button == HOST_BUTTON_LEFT;
  }
  if (op == "type") {
    st.op = S_TYPE;
    st.text = rest();
    return true;
  }
  if (op == "wait") {
    st.op = S_WAIT;
    // At most an hour, far inside the signed 32-bit difference by which waits are measured.
    return args.size() == 1 && parse_int(args[0], 0, 3600000, &st.x);
  }
  if (op == "shot") {
    st.op = S_SHOT;
    st.text = rest();
    return !st.text.empty();
  }
  if (op == "seed") {
    st.op = S_SEED;
    // The largest 64-bit value, 18446744073709551615, has 20 digits.
    if (args.size() != 1 || args[0].empty() || args[0].size() > 20) return false;
    // strtoull would also accept a sign, and turn "-1" into the largest value.
    for (char c : args[0])
      if (c < '0' || c > '9') return false;
    // strtoull sets errno only on failure, so an old value has to be cleared. 99999999999999999999
    // has 20 digits as well, but is caught as ERANGE.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(args[0].c_str(), &end, 10);
    if (errno == ERANGE || *end) return false;
    st.seed = v;
    return true;
  }
  if (op == "close" || op == "quit") {
    st.op = op == "close" ? S_CLOSE : S_QUIT;
    return args.empty();
  }
  return false;
}

// Looked up afresh for each step that needs a window, so windows opened or closed by earlier steps
// count. Returns the null window when no visible one bears the title.
host_window script_target() {
  const std::string& t = script().title;
  if (t.empty()) return host_active_window();
  std::vector<host_window> all = window_order();
  char buf[1024];
  // Newest first: a dialog opened later wins over an older namesake.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (!host_window_visible(*it)) continue;
    host_window_get_title(*it, buf, sizeof buf);
    if (t == buf) return *it;
  }
  return host_window{};
}

// Letters of a type step queued at once.
constexpr size_t kTypePart = 256;

// Runs one step (or the next part of a type step); true when it queued something.
bool run_step(const step& st) {
  script_state& s = script();
  if (st.op == S_WINDOW) {
    // Only noted: the window need not exist until a later step uses it.
    s.title = st.text;
    return false;
  }
  if (st.op == S_SEED) return false;
  if (st.op == S_WAIT) {
    // Just starts the wait. script_step sees the flag on its next round and either lets the time
    // pass or returns.
    s.waiting = true;
    s.wait_until = tick_now() + uint32_t(st.x);
    return false;
  }
  // Handled before the window is looked up, so a script can quit with no window open.
  if (st.op == S_QUIT) {
    host_post_quit(0);
    return true;
  }
  host_window w = script_target();
  if (w == host_window{}) {
    std::fprintf(stderr, "host: input script line %d: no visible window%s%s\n", st.line,
                 s.title.empty() ? "" : " titled ", s.title.c_str());
    // This destroys st, which lives in the list. The message above has to be printed first, and
    // script_step checks for an empty list before it reads the step again.
    s.steps.clear();
    s.next = 0;
    s.failed = true;
    host_post_quit(1);
    return true;
  }
  // Shift and Control of a mouse step hold for that message only.
  uint32_t held = current_keys();
  uint32_t mouse_mods = st.mods & (HOST_MK_SHIFT | HOST_MK_CONTROL);
  switch (st.op) {
    case S_MOVE:
    case S_DOWN:
    case S_UP: {
      set_input_keys(held | mouse_mods);
      int ok = st.op == S_MOVE ? inject_mouse_move(w, st.x, st.y)
                               : inject_mouse_button(w, st.button, st.op == S_DOWN, st.x, st.y);
      // Puts back only Shift and Control; the button bits stay as the step left them. After "down
      // 5 5 shift" with nothing held, Shift is gone but the left button remains down, ready for a
      // drag.
      set_input_keys((current_keys() & ~uint32_t(HOST_MK_SHIFT | HOST_MK_CONTROL)) |
                     (held & (HOST_MK_SHIFT | HOST_MK_CONTROL)));
      return ok != 0;
    }
    case S_CLICK: return inject_click(w, st.button, st.x, st.y, st.mods) != 0;
    case S_KEY: {
      const int mods[3][2] = {{HOST_MK_SHIFT, HOST_KEY_SHIFT}, {HOST_MK_CONTROL, HOST_KEY_CONTROL},
                              {HOST_MK_ALT, HOST_KEY_ALT}};
      // Modifiers go down as real keys before the key and come up in reverse order after it, so
      // "key s control" queues Control down, S down, S up, Control up.
      for (auto& m : mods)
        if (st.mods & uint32_t(m[0])) inject_key(w, m[1], 1);
      inject_key(w, st.key, 1);
      inject_key(w, st.key, 0);
      for (int i = 2; i >= 0; i--)
        if (st.mods & uint32_t(mods[i][0])) inject_key(w, mods[i][1], 0);
      return true;
    }
    case S_TYPE: {
      // A long text is typed a part at a time, each part when the queue is
      // empty again, so the queue never holds more than a part's messages.
      size_t n = std::min(kTypePart, st.text.size() - s.typed);
      std::string part = st.text.substr(s.typed, n);
      s.typed += n;
      return inject_text(w, part.c_str()) != 0;
    }
    // A snapshot that cannot be written is reported, but the script goes on.
    case S_SHOT:
      if (!host_window_save_png(w, st.text.c_str()))
        std::fprintf(stderr, "host: input script line %d: cannot write %s\n", st.line, st.text.c_str());
      return false;
    case S_CLOSE:
      record_close(w);
      return host_post_message(w, HOST_MSG_CLOSE, 0, 0) != 0;
    default: return false;
  }
}

// Limits for every script, so that a hostile file cannot take the memory.
constexpr size_t kMaxScriptBytes = size_t(16) << 20;
// Counts stored steps only; blank lines, comments and seed lines are not among them.
constexpr size_t kMaxScriptSteps = 1000000;

// Reads a whole script; on any bad line nothing is loaded. An untrusted
// script (a recording from someone else) may not write files, so "shot"
// lines refuse it.
int load_script(const char* data, size_t size, const char* name, bool trusted) {
  if (!backend() || size > kMaxScriptBytes) {
    if (backend()) std::fprintf(stderr, "host: input script %s is larger than %zu bytes\n", name, kMaxScriptBytes);
    return 0;
  }
  // Steps gather here and replace the current script only after the last line has been read, so a
  // refused script leaves the current one as it was.
  std::vector<step> steps;
  bool has_seed = false;
  uint64_t seed = 0;
  int number = 0;
  for (size_t pos = 0; pos < size;) {
    // The data carries its size and need not end in a zero byte, hence memchr.
    const char* nl = static_cast<const char*>(std::memchr(data + pos, '\n', size - pos));
    size_t end = nl ? size_t(nl - data) : size;
    std::string_view line(data + pos, end - pos);
    // On a last line without a newline this goes one past size, which ends the loop.
    pos = end + 1;
    number++;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    step st;
    st.line = number;
    // Titles, texts and paths are later passed on as C strings, which a zero byte would cut short.
    bool ok = line.find('\0') == std::string_view::npos && parse_step(line.substr(first), st);
    if (ok && st.op == S_SHOT && !trusted) {
      std::fprintf(stderr, "host: input script %s line %d: a recording may not write files\n", name, number);
      return 0;
    }
    if (!ok) {
      // The echoed line is cut to 200 bytes and its control characters become '?', so a script's
      // bytes cannot drive the terminal.
      std::string shown(line.substr(0, 200));
      for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32) c = '?';
      std::fprintf(stderr, "host: input script %s line %d: cannot read \"%s\"\n", name, number, shown.c_str());
      return 0;
    }
    // A seed is not played as a step. It belongs to the whole script wherever it stands, the last
    // one winning, and host_script_seed can give it before the first step runs.
    if (st.op == S_SEED) {
      has_seed = true;
      seed = st.seed;
      continue;
    }
    if (steps.size() >= kMaxScriptSteps) {
      std::fprintf(stderr, "host: input script %s has more than %zu steps\n", name, kMaxScriptSteps);
      return 0;
    }
    steps.push_back(std::move(st));
  }
  // Clears first, as this would also wipe the steps and seed set below.
  script_clear();
  script().steps = std::move(steps);
  script().has_seed = has_seed;
  script().seed = seed;
  return 1;
}

int load_file(const char* path, bool trusted) {
  if (!backend() || !path) return 0;
  FILE* f = std::fopen(path, "rb");
  std::string data;
  bool read_ok = f != nullptr;
  if (f) {
    char buf[65536];
    // Reading ends once the data exceeds the limit, so a huge file costs at most one buffer more;
    // load_script then refuses it by its size.
    size_t got = 0;
    while (data.size() <= kMaxScriptBytes && (got = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, got);
    // A folder opens, but reading it fails (EISDIR).
    read_ok = !std::ferror(f);
    std::fclose(f);
  }
  if (!read_ok) {
    std::fprintf(stderr, "host: cannot read input script %s: %s\n", path, std::strerror(errno));
    return 0;
  }
  return load_script(data.data(), data.size(), path, trusted);
}

}  // namespace

// The counterpart of key_for_char; 0 means the key types nothing. Control wins over Shift on
// letters: Control+C is 67 - 64 = 3.
uint32_t key_char(int key, uint32_t keys) {
  bool shift = keys & HOST_MK_SHIFT, ctrl = keys & HOST_MK_CONTROL;
  if (key >= 'A' && key <= 'Z') return ctrl ? uint32_t(key - 64) : shift ? uint32_t(key) : uint32_t(key + 32);
  switch (key) {
    case HOST_KEY_ENTER: return 13;
    case HOST_KEY_ESCAPE: return 27;
    case HOST_KEY_BACKSPACE: return 8;
    case HOST_KEY_TAB: return ctrl ? 0 : 9;
    case HOST_KEY_SPACE: return 32;
  }
  // Placed after the switch, so Enter, Escape, Backspace and Space still give their characters
  // with Control held, while digits and punctuation give none.
  if (ctrl) return 0;
  if (key >= '0' && key <= '9') return shift ? uint32_t(uint8_t(kShiftedDigits[key - '0'])) : uint32_t(key);
  for (const oem_key& k : kOem)
    if (k.key == key) return uint32_t(uint8_t(shift ? k.shifted : k.plain));
  return 0;
}

// Plays steps until one queues something, going straight through those that do not, such as
// window, shot and a finished wait. False means the script is over or, without may_wait, still
// waiting.
bool script_step(bool may_wait) {
  script_state& s = script();
  while (s.next < s.steps.size() || s.waiting) {
    if (s.waiting) {
      // The signed difference stays right when the 32-bit clock wraps: with the end at 5 and the
      // clock at 0xFFFFFFFB, 10 ms are left.
      int32_t left = int32_t(s.wait_until - tick_now());
      if (left > 0) {
        if (!may_wait) return false;
        advance_clock(uint32_t(left));
      }
      // The wait step itself was passed when it started, so next must not move here.
      s.waiting = false;
      continue;
    }
    const step& st = s.steps[s.next];
    bool queued = run_step(st);
    if (s.steps.empty()) return queued;  // the step stopped the script
    // More text is left: next stays, and the following call types the next part.
    if (st.op == S_TYPE && s.typed < st.text.size()) return queued;
    s.next++;
    s.typed = 0;
    if (queued) return true;
  }
  return false;
}

void script_clear() { script() = script_state{}; }

int script_wait_left() {
  const script_state& s = script();
  if (!s.waiting) return 0;
  int32_t left = int32_t(s.wait_until - tick_now());
  return left > 0 ? left : 0;
}

// Gives names that parse_key_name reads back to the same key, so recorded keys can be replayed.
std::string script_key_name(int key) {
  if (key >= 'A' && key <= 'Z') return std::string(1, char(key + 32));
  if (key >= '0' && key <= '9') return std::string(1, char(key));
  if (key >= HOST_KEY_F1 && key < HOST_KEY_F1 + 12) {
    // Room for "f12" and its terminating zero.
    char name[4];
    std::snprintf(name, sizeof name, "f%d", key - HOST_KEY_F1 + 1);
    return name;
  }
  for (const key_name& k : kKeyNames)
    if (k.key == key) return k.name;
  return {};
}

}  // namespace hostimpl

using namespace hostimpl;

int host_inject_mouse_move(host_window w, int x, int y) {
  return headless_window(w) ? inject_mouse_move(w, x, y) : 0;
}

int host_inject_mouse_button(host_window w, int button, int down, int x, int y) {
  return headless_window(w) ? inject_mouse_button(w, button, down, x, y) : 0;
}

int host_inject_click(host_window w, int button, int x, int y, uint32_t mods) {
  return headless_window(w) ? inject_click(w, button, x, y, mods) : 0;
}

int host_inject_key(host_window w, int key, int down) {
  return headless_window(w) ? inject_key(w, key, down) : 0;
}

int host_inject_text(host_window w, const char* text) {
  return headless_window(w) ? inject_text(w, text) : 0;
}

host_colour host_window_pixel(host_window h, int x, int y) {
  window_obj* w = win(h);
  // The bounds are those of the framebuffer; points outside it and bad handles give
  // HOST_COLOUR_INVALID.
  if (!w || x < 0 || y < 0 || x >= w->fb.w || y >= w->fb.h) return HOST_COLOUR_INVALID;
  // Goes through window_pixels because a window not drawn on yet holds zeroed memory that merely
  // stands for white. The mask drops the unused top byte.
  return window_pixels(*w).row32(y)[x] & 0xFFFFFF;
}

int host_window_save_png(host_window h, const char* path) {
  window_obj* w = win(h);
  if (!w || !path) return 0;
  FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Made before setjmp: a libpng error jumps back there, and a vector created after it would be
  // skipped over without being freed.
  std::vector<uint8_t> row(size_t(w->fb.w) * 3);
  bool ok = false;
  // libpng reports errors by jumping back here with a nonzero value, which skips the block. ok is
  // still false then, since it is set only after the last libpng call inside.
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w->fb.w), png_uint_32(w->fb.h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Fills in the white of a window that was never drawn on; reading fb directly would give
    // black.
    picture& pixels = window_pixels(*w);
    for (int y = 0; y < w->fb.h; y++) {
      const uint32_t* src = pixels.row32(y);
      for (int x = 0; x < w->fb.w; x++) {
        // Pixels are 0xRRGGBB words, PNG wants the bytes red, green, blue: 0x112233 becomes 0x11,
        // 0x22, 0x33.
        row[size_t(x) * 3] = uint8_t(src[x] >> 16);
        row[size_t(x) * 3 + 1] = uint8_t(src[x] >> 8);
        row[size_t(x) * 3 + 2] = uint8_t(src[x]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // fclose writes out what is still buffered, so a full disk may show only here and has to count
  // as failure.
  return std::fclose(f) == 0 && ok ? 1 : 0;
}

// Trusted: its shot steps may write files, which host_replay_recording refuses.
int host_replay_script(const char* path) { return load_file(path, true); }

int host_replay_recording(const char* path) { return load_file(path, false); }

int host_replay_script_data(const char* data, size_t size, int trusted) {
  // Null with size 0 is an empty script. It loads successfully and so ends the one being played.
  if (!data && size) return 0;
  return load_script(data ? data : "", size, "(memory)", trusted != 0);
}

// seed may be null when the caller only wants to know whether the script has one.
int host_script_seed(uint64_t* seed) {
  const script_state& s = script();
  if (!s.has_seed) return 0;
  if (seed) *seed = s.seed;
  return 1;
}

// Stays set until another script is loaded or the script is cleared.
int host_script_failed() { return script().failed ? 1 : 0; }

int host_script_pending() {
  const script_state& s = script();
  // The flag is needed for a wait at the very end, when no steps are left. 0 says only that the
  // steps are used up; messages they queued may still be unread.
  return s.next < s.steps.size() || s.waiting ? 1 : 0;
}
