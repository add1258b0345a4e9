// Mouse and keyboard input: button bits, key translation, the two-key
// compose sequences, and delivery from a Control up its parents to the Window.
#include "input.h"

#include "app.h"
#include "control.h"
#include "host.h"
#include "window.h"

namespace {

// Delivered as KEY_ENTER.
constexpr int CARRIAGE_RETURN = 13;

// One row of the table below. The order of the two keys counts: '/' then 'c' finds 0x00A2, while
// 'c' then '/' finds nothing. Codes must fit in 16 bits and must not be 0, because compose_lookup
// returns 0 for "no pair".
struct ComposeEntry {
  char first, second;
  uint16_t code;
};

// Searched front to back: the first pair that matches wins.
constexpr ComposeEntry kCompose[] = {
    {' ', ' ', 0x00A0},
    {'!', ' ', 0x00A1}, {'!', '=', 0x2260},
    {'/', 'c', 0x00A2}, {'/', 'O', 0x00D8}, {'/', 'd', 0x00F0}, {'/', 'o', 0x00F8},
    {'/', 'L', 0x0141}, {'/', 'l', 0x0142}, {'/', 'T', 0x0166}, {'/', 't', 0x0167},
    {'/', '=', 0x2260},
    {'_', 'f', 0x00A3}, {'_', '_', 0x00AF}, {'_', 'B', 0x1E06}, {'_', 'b', 0x1E07},
    {'_', 'D', 0x1E0E}, {'_', 'd', 0x1E0F}, {'_', 'K', 0x1E34}, {'_', 'k', 0x1E35},
    {'_', 'L', 0x1E3A}, {'_', 'l', 0x1E3B}, {'_', 'N', 0x1E48}, {'_', 'n', 0x1E49},
    {'_', 'R', 0x1E5E}, {'_', 'r', 0x1E5F}, {'_', 'T', 0x1E6E}, {'_', 't', 0x1E6F},
    {'_', 'Z', 0x1E94}, {'_', 'z', 0x1E95}, {'_', 'h', 0x1E96},
    {'o', 'X', 0x00A4}, {'o', ' ', 0x00B0}, {'o', '-', 0x00BA}, {'o', 'A', 0x00C5},
    {'o', 'a', 0x00E5}, {'o', 'e', 0x0153}, {'o', 'U', 0x016E}, {'o', 'u', 0x016F},
    {'o', 'i', 0x01A3}, {'o', ' ', 0x02DA}, {'o', 'w', 0x1E98}, {'o', 'y', 0x1E99},
    {'o', 'o', 0x221E},
    {'=', 'Y', 0x00A5}, {'=', '>', 0x21D2},
    {'|', ' ', 0x00A6}, {'|', 'u', 0x00B5}, {'|', 'P', 0x00DE}, {'|', 'p', 0x00FE},
    {'|', '-', 0x2020}, {'|', '=', 0x2021},
    {'S', 'S', 0x00A7}, {'S', 'M', 0x2120},
    {'"', ' ', 0x00A8}, {'"', 'A', 0x00C4}, {'"', 'E', 0x00CB}, {'"', 'I', 0x00CF},
    {'"', 'O', 0x00D6}, {'"', 'U', 0x00DC}, {'"', 'a', 0x00E4}, {'"', 'e', 0x00EB},
    {'"', 'i', 0x00EF}, {'"', 'o', 0x00F6}, {'"', 'u', 0x00FC}, {'"', 'y', 0x00FF},
    {'"', 'Y', 0x0178}, {'"', 'H', 0x1E26}, {'"', 'h', 0x1E27}, {'"', 'W', 0x1E84},
    {'"', 'w', 0x1E85}, {'"', 'X', 0x1E8C}, {'"', 'x', 0x1E8D}, {'"', 't', 0x1E97},
    {'"', '.', 0x2235},
    {'O', 'C', 0x00A9}, {'O', 'c', 0x00A9}, {'O', 'R', 0x00AE}, {'O', 'E', 0x0152},
    {'O', 'I', 0x01A2}, {'O', 'P', 0x2117},
    {'a', '-', 0x00AA}, {'a', 'e', 0x00E6},
    {'<', '<', 0x00AB}, {'<', '-', 0x2190}, {'<', '=', 0x2264},
    {'-', '|', 0x00AC}, {'-', '-', 0x00AD}, {'-', 'D', 0x00D0}, {'-', ':', 0x00F7},
    {'-', 'A', 0x0100}, {'-', 'a', 0x0101}, {'-', 'D', 0x0110}, {'-', 'd', 0x0111},
    {'-', 'E', 0x0112}, {'-', 'e', 0x0113}, {'-', 'H', 0x0126}, {'-', 'h', 0x0127},
    {'-', 'I', 0x012A}, {'-', 'i', 0x012B}, {'-', 'O', 0x014C}, {'-', 'o', 0x014D},
    {'-', 'U', 0x016A}, {'-', 'u', 0x016B}, {'-', 'b', 0x0180}, {'-', 'I', 0x0197},
    {'-', 'Z', 0x01B5}, {'-', 'z', 0x01B6}, {'-', '2', 0x01BB}, {'-', 'G', 0x01E4},
    {'-', 'g', 0x01E5}, {'-', 'Y', 0x0232}, {'-', 'y', 0x0233}, {'-', 'G', 0x1E20},
    {'-', 'g', 0x1E21}, {'-', '>', 0x2192}, {'-', '+', 0x2213},
    {'+', '-', 0x00B1},
    {'2', ' ', 0x00B2}, {'2', '3', 0x2154}, {'2', '5', 0x2156},
    {'3', ' ', 0x00B3}, {'3', '4', 0x00BE}, {'3', '5', 0x2157}, {'3', '8', 0x215C},
    {'\'', ' ', 0x00B4}, {'\'', 'A', 0x00C1}, {'\'', 'E', 0x00C9}, {'\'', 'I', 0x00CD},
    {'\'', 'O', 0x00D3}, {'\'', 'U', 0x00DA}, {'\'', 'Y', 0x00DD}, {'\'', 'a', 0x00E1},
    {'\'', 'e', 0x00E9}, {'\'', 'i', 0x00ED}, {'\'', 'o', 0x00F3}, {'\'', 'u', 0x00FA},
    {'\'', 'y', 0x00FD}, {'\'', 'C', 0x0106}, {'\'', 'c', 0x0107}, {'\'', 'L', 0x0139},
    {'\'', 'l', 0x013A}, {'\'', 'N', 0x0143}, {'\'', 'n', 0x0144}, {'\'', 'R', 0x0154},
    {'\'', 'r', 0x0155}, {'\'', 'S', 0x015A}, {'\'', 's', 0x015B}, {'\'', 'Z', 0x0179},
    {'\'', 'z', 0x017A}, {'\'', 'G', 0x01F4}, {'\'', 'g', 0x01F5}, {'\'', 'K', 0x1E30},
    {'\'', 'k', 0x1E31}, {'\'', 'M', 0x1E3E}, {'\'', 'm', 0x1E3F}, {'\'', 'P', 0x1E54},
    {'\'', 'p', 0x1E55}, {'\'', 'W', 0x1E82}, {'\'', 'w', 0x1E83}, {'\'', '\'', 0x2019},
    {'\'', '"', 0x201D},
    {'P', 'P', 0x00B6},
    {'.', '.', 0x00B7}, {'.', 'C', 0x010A}, {'.', 'c', 0x010B}, {'.', 'E', 0x0116},
    {'.', 'e', 0x0117}, {'.', 'G', 0x0120}, {'.', 'g', 0x0121}, {'.', 'I', 0x0130},
    {'.', 'i', 0x0131}, {'.', 'L', 0x013F}, {'.', 'l', 0x0140}, {'.', 'Z', 0x017B},
    {'.', 'z', 0x017C}, {'.', 'A', 0x0226}, {'.', 'a', 0x0227}, {'.', 'O', 0x022E},
    {'.', 'o', 0x022F}, {'.', ' ', 0x02D9}, {'.', 'B', 0x1E02}, {'.', 'b', 0x1E03},
    {'.', 'D', 0x1E0A}, {'.', 'd', 0x1E0B}, {'.', 'F', 0x1E1E}, {'.', 'f', 0x1E1F},
    {'.', 'H', 0x1E22}, {'.', 'h', 0x1E23}, {'.', 'M', 0x1E40}, {'.', 'm', 0x1E41},
    {'.', 'N', 0x1E44}, {'.', 'n', 0x1E45}, {'.', 'P', 0x1E56}, {'.', 'p', 0x1E57},
    {'.', 'R', 0x1E58}, {'.', 'r', 0x1E59}, {'.', 'S', 0x1E60}, {'.', 's', 0x1E61},
    {'.', 'T', 0x1E6A}, {'.', 't', 0x1E6B}, {'.', 'W', 0x1E86}, {'.', 'w', 0x1E87},
    {'.', 'X', 0x1E8A}, {'.', 'x', 0x1E8B}, {'.', 'Y', 0x1E8E}, {'.', 'y', 0x1E8F},
    {'.', '+', 0x2214}, {'.', '"', 0x2234},
    {',', ' ', 0x00B8}, {',', 'C', 0x00C7}, {',', 'c', 0x00E7}, {',', 'A', 0x0104},
    {',', 'a', 0x0105}, {',', 'E', 0x0118}, {',', 'e', 0x0119}, {',', 'G', 0x0122},
    {',', 'g', 0x0123}, {',', 'I', 0x012E}, {',', 'i', 0x012F}, {',', 'K', 0x0136},
    {',', 'k', 0x0137}, {',', 'L', 0x013B}, {',', 'l', 0x013C}, {',', 'N', 0x0145},
    {',', 'n', 0x0146}, {',', 'R', 0x0156}, {',', 'r', 0x0157}, {',', 'S', 0x015E},
    {',', 's', 0x015F}, {',', 'T', 0x0162}, {',', 't', 0x0163}, {',', 'U', 0x0172},
    {',', 'u', 0x0173}, {',', 'O', 0x01EA}, {',', 'o', 0x01EB}, {',', 'D', 0x1E10},
    {',', 'd', 0x1E11}, {',', 'H', 0x1E28}, {',', 'h', 0x1E29},
    {'1', ' ', 0x00B9}, {'1', '4', 0x00BC}, {'1', '2', 0x00BD}, {'1', '3', 0x2153},
    {'1', '5', 0x2155}, {'1', '6', 0x2159}, {'1', '8', 0x215B},
    {'>', '>', 0x00BB}, {'>', '=', 0x2265},
    {'?', ' ', 0x00BF},
    {'`', 'A', 0x00C0}, {'`', 'E', 0x00C8}, {'`', 'I', 0x00CC}, {'`', 'O', 0x00D2},
    {'`', 'U', 0x00D9}, {'`', 'a', 0x00E0}, {'`', 'e', 0x00E8}, {'`', 'i', 0x00EC},
    {'`', 'o', 0x00F2}, {'`', 'u', 0x00F9}, {'`', 'N', 0x01F8}, {'`', 'n', 0x01F9},
    {'`', 'W', 0x1E80}, {'`', 'w', 0x1E81}, {'`', 'Y', 0x1EF2}, {'`', 'y', 0x1EF3},
    {'`', '`', 0x2018}, {'`', '"', 0x201C},
    {'^', 'A', 0x00C2}, {'^', 'E', 0x00CA}, {'^', 'I', 0x00CE}, {'^', 'O', 0x00D4},
    {'^', 'U', 0x00DB}, {'^', 'a', 0x00E2}, {'^', 'e', 0x00EA}, {'^', 'i', 0x00EE},
    {'^', 'o', 0x00F4}, {'^', 'u', 0x00FB}, {'^', 'C', 0x0108}, {'^', 'c', 0x0109},
    {'^', 'G', 0x011C}, {'^', 'g', 0x011D}, {'^', 'H', 0x0124}, {'^', 'h', 0x0125},
    {'^', 'J', 0x0134}, {'^', 'j', 0x0135}, {'^', 'S', 0x015C}, {'^', 's', 0x015D},
    {'^', 'W', 0x0174}, {'^', 'w', 0x0175}, {'^', 'Y', 0x0176}, {'^', 'y', 0x0177},
    {'^', 'Z', 0x1E90}, {'^', 'z', 0x1E91},
    {'~', 'A', 0x00C3}, {'~', 'N', 0x00D1}, {'~', 'O', 0x00D5}, {'~', 'a', 0x00E3},
    {'~', 'n', 0x00F1}, {'~', 'o', 0x00F5}, {'~', 'I', 0x0128}, {'~', 'i', 0x0129},
    {'~', 'U', 0x0168}, {'~', 'u', 0x0169}, {'~', 'V', 0x1E7C}, {'~', 'v', 0x1E7D},
    {'~', 'E', 0x1EBC}, {'~', 'e', 0x1EBD}, {'~', 'Y', 0x1EF8}, {'~', 'y', 0x1EF9},
    {'~', '-', 0x2243}, {'~', '=', 0x2245}, {'~', '~', 0x2248},
    {'A', 'E', 0x00C6},
    {'x', ' ', 0x00D7},
    {'s', 's', 0x00DF},
    {'u', 'A', 0x0102}, {'u', 'a', 0x0103}, {'u', 'E', 0x0114}, {'u', 'e', 0x0115},
    {'u', 'G', 0x011E}, {'u', 'g', 0x011F}, {'u', 'I', 0x012C}, {'u', 'i', 0x012D},
    {'u', 'O', 0x014E}, {'u', 'o', 0x014F}, {'u', 'U', 0x016C}, {'u', 'u', 0x016D},
    {'u', ' ', 0x02D8},
    {'v', 'C', 0x010C}, {'v', 'c', 0x010D}, {'v', 'D', 0x010E}, {'v', 'd', 0x010F},
    {'v', 'E', 0x011A}, {'v', 'e', 0x011B}, {'v', 'L', 0x013D}, {'v', 'l', 0x013E},
    {'v', 'N', 0x0147}, {'v', 'n', 0x0148}, {'v', 'R', 0x0158}, {'v', 'r', 0x0159},
    {'v', 'S', 0x0160}, {'v', 's', 0x0161}, {'v', 'T', 0x0164}, {'v', 't', 0x0165},
    {'v', 'Z', 0x017D}, {'v', 'z', 0x017E}, {'v', 'A', 0x01CD}, {'v', 'a', 0x01CE},
    {'v', 'I', 0x01CF}, {'v', 'i', 0x01D0}, {'v', 'O', 0x01D1}, {'v', 'o', 0x01D2},
    {'v', 'U', 0x01D3}, {'v', 'u', 0x01D4}, {'v', 'G', 0x01E6}, {'v', 'g', 0x01E7},
    {'v', 'K', 0x01E8}, {'v', 'k', 0x01E9}, {'v', 'j', 0x01F0}, {'v', 'H', 0x021E},
    {'v', 'h', 0x021F}, {'v', ' ', 0x02C7},
    {'I', 'J', 0x0132},
    {'i', 'j', 0x0133},
    {'K', 'K', 0x0138},
    {'h', 'v', 0x0195},
    {'L', 'J', 0x01C7}, {'L', 'j', 0x01C8},
    {'l', 'j', 0x01C9},
    {'N', 'J', 0x01CA}, {'N', 'j', 0x01CB}, {'N', 'o', 0x2116},
    {'n', 'j', 0x01CC}, {'n', 'A', 0x0202}, {'n', 'a', 0x0203}, {'n', 'E', 0x0206},
    {'n', 'e', 0x0207}, {'n', 'I', 0x020A}, {'n', 'i', 0x020B}, {'n', 'O', 0x020E},
    {'n', 'o', 0x020F}, {'n', 'R', 0x0212}, {'n', 'r', 0x0213}, {'n', 'U', 0x0216},
    {'n', 'u', 0x0217},
    {'e', 'e', 0x01DD},
    {'D', 'Z', 0x01F1}, {'D', 'z', 0x01F2},
    {'d', 'z', 0x01F3},
    {'\\', 'A', 0x0391}, {'\\', 'B', 0x0392}, {'\\', 'G', 0x0393}, {'\\', 'D', 0x0394},
    {'\\', 'E', 0x0395}, {'\\', 'Z', 0x0396}, {'\\', 'H', 0x0397}, {'\\', 'Q', 0x0398},
    {'\\', 'I', 0x0399}, {'\\', 'K', 0x039A}, {'\\', 'L', 0x039B}, {'\\', 'M', 0x039C},
    {'\\', 'N', 0x039D}, {'\\', 'C', 0x039E}, {'\\', 'O', 0x039F}, {'\\', 'P', 0x03A0},
    {'\\', 'R', 0x03A1}, {'\\', 'S', 0x03A3}, {'\\', 'T', 0x03A4}, {'\\', 'U', 0x03A5},
    {'\\', 'F', 0x03A6}, {'\\', 'X', 0x03A7}, {'\\', 'Y', 0x03A8}, {'\\', 'W', 0x03A9},
    {'\\', 'a', 0x03B1}, {'\\', 'b', 0x03B2}, {'\\', 'g', 0x03B3}, {'\\', 'd', 0x03B4},
    {'\\', 'e', 0x03B5}, {'\\', 'z', 0x03B6}, {'\\', 'h', 0x03B7}, {'\\', 'q', 0x03B8},
    {'\\', 'i', 0x03B9}, {'\\', 'k', 0x03BA}, {'\\', 'l', 0x03BB}, {'\\', 'm', 0x03BC},
    {'\\', 'n', 0x03BD}, {'\\', 'c', 0x03BE}, {'\\', 'o', 0x03BF}, {'\\', 'p', 0x03C0},
    {'\\', 'r', 0x03C1}, {'\\', 's', 0x03C2}, {'\\', 'v', 0x03C3}, {'\\', 't', 0x03C4},
    {'\\', 'u', 0x03C5}, {'\\', 'f', 0x03C6}, {'\\', 'x', 0x03C7}, {'\\', 'y', 0x03C8},
    {'\\', 'w', 0x03C9},
    {'R', 'x', 0x211E},
    {'T', 'M', 0x2122},
    {'4', '5', 0x2158},
    {'5', '6', 0x215A}, {'5', '8', 0x215D},
    {'7', '8', 0x215E},
};

// Derived from the array itself, so it follows when rows come or go.
constexpr int kComposeCount = int(sizeof kCompose / sizeof kCompose[0]);
// Stops the build when the number of rows changes, so an entry lost or added by accident is
// noticed. A deliberate change to the table has to change this number too.
static_assert(kComposeCount == 445);

// Pairs a host key number with the toolkit's code for the same key.
struct SpecialKey {
  int host_key, code;
};

// Keys whose host numbers need a row each. The function keys and the shifted arrows are absent
// because win_key_down derives them by adding an offset.
constexpr SpecialKey kSpecial[] = {
    {HOST_KEY_PAGEUP, KEY_PAGE_UP}, {HOST_KEY_PAGEDOWN, KEY_PAGE_DOWN}, {HOST_KEY_END, KEY_END},
    {HOST_KEY_HOME, KEY_HOME},      {HOST_KEY_LEFT, KEY_LEFT},          {HOST_KEY_UP, KEY_UP},
    {HOST_KEY_RIGHT, KEY_RIGHT},    {HOST_KEY_DOWN, KEY_DOWN},          {HOST_KEY_INSERT, KEY_INSERT},
    {HOST_KEY_DELETE, KEY_DELETE},
};

// Names the handler wanted, so that deliver_mouse can run one walk for the four kinds of mouse
// event. control_slot and window_slot turn the name into the matching callback.
enum MouseSlot { SLOT_DOWN, SLOT_UP, SLOT_DRAG, SLOT_MOVE };

// The result is null when the Control has no such handler; deliver_mouse then skips to the parent.
// A new MouseSlot value needs a case both here and in window_slot.
ControlMouseFn control_slot(const Control *c, MouseSlot slot) {
  switch (slot) {
    case SLOT_DOWN: return c->on_mouse_down;
    case SLOT_UP: return c->on_mouse_up;
    case SLOT_DRAG: return c->on_mouse_drag;
    case SLOT_MOVE: return c->on_mouse_move;
  }
  // Reached only with a value outside the enumeration, and then reads as "no handler".
  return nullptr;
}

// The Window's counterpart of control_slot. It needs its own function because Window callbacks
// have a different type, taking a Window instead of a Control.
WinMouseFn window_slot(const Window *w, MouseSlot slot) {
  switch (slot) {
    case SLOT_DOWN: return w->on_mouse_down;
    case SLOT_UP: return w->on_mouse_up;
    case SLOT_DRAG: return w->on_mouse_drag;
    case SLOT_MOVE: return w->on_mouse_move;
  }
  return nullptr;
}

// Hands a mouse event along the chain from the Control under the pointer
// to the Window. A press grabs each Control whose handler it reaches; a
// release with no button left lets go before each handler runs.
void deliver_mouse(Window *w, MouseSlot slot, uintptr_t key_state, int x, int y) {
  // window_procedure passes its Window on without a test for the mouse messages, so a null one has
  // to end here.
  if (!w) return;
  const int bits = button_bits(key_state);
  // Handlers consume by default and set pass_on to decline. A value left over from an earlier
  // event would make the first handler look as if it had declined.
  w->pass_on = 0;
  // When control_at finds no Control the loop is skipped and the Window's own callback gets the
  // event.
  for (Control *c = control_at(w, x, y); c;) {
    // Read before the handler runs, because the handler may delete its own Control; c is not
    // touched after the call.
    Control *parent = c->parent;
    // The test is on the buttons still held. Releasing the right button while the left stays down
    // gives bits of 1, so the grab stays; releasing the last one gives 0 and ends it. This happens
    // at Controls without a handler too.
    if (slot == SLOT_UP && bits == 0) w->grabbed = nullptr;
    if (ControlMouseFn fn = control_slot(c, slot)) {
      // Set before the call, so the handler already sees its Control as the grabbed one. If it
      // passes the press on and a parent has a handler as well, the parent takes over the grab,
      // which leaves it with the last Control reached.
      if (slot == SLOT_DOWN) w->grabbed = c;
      // Handlers get positions relative to their own Control. A pointer at (120, 50) over a
      // Control whose absolute corner is (100, 40) arrives as (20, 10); a parent further up gets
      // the same point measured from its own corner.
      fn(c, bits, x - c->abs_x, y - c->abs_y);
      if (!w->pass_on) return;
      // Cleared for the next handler, which must decline for itself.
      w->pass_on = 0;
    }
    c = parent;
  }
  // The end of the chain: the position stays in client coordinates, and pass_on is not looked at
  // because nobody is left to pass the event to.
  if (WinMouseFn fn = window_slot(w, slot)) fn(w, bits, x, y);
}

// Delivers a key along the focus chain with the key or special-key slot,
// then to the Window's callback. 1 when someone consumed it.
int deliver_key(Window *w, int code, bool special) {
  // Also applies to Control+M, whose code is 1 + 12 = 13, so handlers see it as KEY_ENTER. The
  // change is local to this function: win_key_event keeps 13 and can still offer the menu the
  // letter 'M'.
  if (code == CARRIAGE_RETURN) code = KEY_ENTER;
  w->pass_on = 0;
  // Without a focus Control the key goes straight to the Window's callback.
  for (Control *c = w->focus; c;) {
    // Fetched first for the same reason as in deliver_mouse: the handler may delete its Control.
    Control *parent = c->parent;
    // A Control that has only the other kind of handler is passed over as if it had none.
    if (ControlKeyFn fn = special ? c->on_special_key : c->on_key) {
      fn(c, code);
      if (!w->pass_on) return 1;
      w->pass_on = 0;
    }
    c = parent;
  }
  // The Window may decline as well. The function then returns 0, which is what lets win_key_event
  // try the menu shortcut.
  if (WinKeyFn fn = special ? w->on_special_key : w->on_key) {
    fn(w, code);
    if (!w->pass_on) return 1;
    w->pass_on = 0;
  }
  return 0;
}

}  // namespace

// Shift and Control turn the left button into another one instead of adding to it. Left alone
// gives 1, left with Shift 2, left with Control 4, and left with both 2 | 4 = 6. The middle and
// right buttons ignore the modifiers, so plain left and right together give 1 | 4 = 5. The result
// is 0 exactly when no button is down, which deliver_mouse and win_mouse_moved rely on.
int button_bits(uintptr_t key_state) {
  const bool left = key_state & HOST_MK_LBUTTON, shift = key_state & HOST_MK_SHIFT,
             control = key_state & HOST_MK_CONTROL;
  int bits = 0;
  if (left && !shift && !control) bits |= BUTTON_LEFT;
  if ((key_state & HOST_MK_MBUTTON) || (left && shift)) bits |= BUTTON_MIDDLE;
  if ((key_state & HOST_MK_RBUTTON) || (left && control)) bits |= BUTTON_RIGHT;
  return bits;
}

void win_mouse_down(Window *window, uintptr_t key_state, int x, int y) {
  deliver_mouse(window, SLOT_DOWN, key_state, x, y);
}

void win_mouse_up(Window *window, uintptr_t key_state, int x, int y) {
  deliver_mouse(window, SLOT_UP, key_state, x, y);
}

void win_mouse_moved(Window *window, uintptr_t key_state, int x, int y) {
  // Modifiers without a button give no bits, so moving with just Shift held is a move and not a
  // drag.
  deliver_mouse(window, button_bits(key_state) ? SLOT_DRAG : SLOT_MOVE, key_state, x, y);
}

// Translates in steps that build on each other: the table first, then Control letters, then
// shifted arrows, then function keys. The return value is that of win_key_event, and
// window_procedure takes nonzero as "handled".
int win_key_down(Window *window, int host_key, int shift, int control) {
  // A key that no step below translates stays KEY_KIND_CHAR. win_key_event answers 0 for it, and
  // its text is delivered later, when window_procedure gets the character message.
  int code = host_key, kind = KEY_KIND_CHAR;
  for (const SpecialKey &k : kSpecial)
    if (k.host_key == host_key) {
      code = k.code;
      kind = KEY_KIND_SPECIAL;
    }
  // Maps the 26 letters to 1..26: Control+C is HOST_KEY_A + 2 and becomes 3.
  if (control && code >= HOST_KEY_A && code <= HOST_KEY_A + 25) {
    code = code - HOST_KEY_A + KEY_CONTROL_A;
    kind = KEY_KIND_CONTROL;
  }
  // Must follow the table, since it tests toolkit codes. Both groups of arrows run left, up,
  // right, down, so one offset of 0x0E serves the four: KEY_DOWN 0x2193 becomes KEY_SHIFT_DOWN
  // 0x21A1. Reordering either group would break this.
  if (shift && code >= KEY_LEFT && code <= KEY_DOWN) code += KEY_SHIFT_LEFT - KEY_LEFT;
  // Covers F1 to F10; F5, for example, becomes 0x276C + 4 = 0x2770. Higher function keys keep
  // their host number and are not delivered.
  if (code >= HOST_KEY_F1 && code <= HOST_KEY_F1 + 9) {
    code = code - HOST_KEY_F1 + KEY_F1;
    kind = KEY_KIND_SPECIAL;
  }
  return win_key_event(window, code, kind);
}

// The two nonzero results tell a caller which kind was consumed. A KEY_KIND_CHAR event is not
// delivered here at all; characters go through win_key.
int win_key_event(Window *window, int code, int kind) {
  if (!window) return 0;
  if (kind == KEY_KIND_CONTROL) {
    if (deliver_key(window, code, false)) return 1;
    // The menu comes last, so a focused Control or the Window can claim a shortcut first. Code 3
    // turns back into 3 - 1 + 'A' = 'C'. The result stays 0 whether or not an item ran.
    if (window->menu_bar && window->menu_accelerator)
      window->menu_accelerator(window->menu_bar, code - KEY_CONTROL_A + 'A');
    return 0;
  }
  if (kind == KEY_KIND_SPECIAL) return deliver_key(window, code, true) ? 2 : 0;
  return 0;
}

int win_key(Window *window, int code) { return window && deliver_key(window, code, false) ? 1 : 0; }

// The pending first key is kept in the App, so its Windows share one sequence. Alt with a
// character starts it and the next character completes it: Alt+' and then e delivers 0x00E9. A
// result of 1 tells window_procedure not to deliver the typed character itself.
int win_compose(Window *window, int ch, int alt) {
  if (!window || !window->app) return 0;
  App *app = window->app;
  if (app->compose_pending) {
    // Tried before alt is looked at, so the second key completes the pair with or without Alt.
    if (uint32_t code = compose_lookup(app->compose_pending, ch)) {
      // Cleared before delivery, so a handler that feeds in characters of its own starts with no
      // sequence pending.
      app->compose_pending = 0;
      win_key(window, int(code));
      return 1;
    }
  }
  if (alt) {
    // An Alt character that completes nothing replaces the pending key and begins a new sequence.
    app->compose_pending = ch;
    return 1;
  }
  // A plain character that makes no pair cancels the sequence and is then delivered as itself.
  // After Alt+' and then q, only q arrives.
  app->compose_pending = 0;
  return 0;
}

// A linear search that respects case and returns the first match: 'o' then space gives 0x00B0,
// because that row stands ahead of the one with 0x02DA. Inserting a row above an equal pair
// therefore changes the result.
uint32_t compose_lookup(int first, int second) {
  for (const ComposeEntry &e : kCompose)
    if (e.first == first && e.second == second) return e.code;
  return 0;
}

int compose_table_size() { return kComposeCount; }
