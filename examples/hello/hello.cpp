// hello: a window with a menu, a text field and a button, made with the
// installed Kettlerain toolkit. Type a name, press Greet (or choose
// File > Greet, Ctrl+G) and the window greets it; File > Quit (Ctrl+Q) or
// the close box ends the program. Each greeting is also printed.
#include <cstdio>
#include <string>

#include <kettlerain/app.h>
#include <kettlerain/button.h>
#include <kettlerain/colour.h>
#include <kettlerain/control.h>
#include <kettlerain/label.h>
#include <kettlerain/menu.h>
#include <kettlerain/text.h>
#include <kettlerain/textfield.h>
#include <kettlerain/window.h>

namespace {

Window *window;
Control *name_field;
Control *greeting;

void greet() {
  const char *name = name_field->text && name_field->text[0] ? name_field->text : "nobody";
  std::string text = std::string("Hello, ") + name + "!";
  control_set_text(greeting, text.c_str());
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

void greet_button(Control *) { greet(); }
void greet_item(MenuItem *) { greet(); }
void quit_item(MenuItem *) { win_hide(window); }

}  // namespace

int main(int argc, char **argv) {
  App *app = app_new(argc, argv);
  if (!app->host) {
    std::fprintf(stderr, "hello: no window system (set DISPLAY, or KR_HOST=headless)\n");
    app_del(app);
    return 1;
  }
  window = win_new(app, 120, 120, 360, 150, "Hello", WIN_TITLE_BAR | WIN_SYSTEM_MENU | WIN_MINIMISE_BOX);
  win_set_background(window, colour_rgb(236, 236, 240));

  MenuBar *bar = menu_bar_create(window);
  Menu *file = menu_create(bar, "File");
  menu_item_create(file, "Greet", 'G', greet_item);
  menu_item_create(file, "Quit", 'Q', quit_item);

  // The bar takes the top MENU_BAR_HEIGHT pixels of the window.
  const int32_t top = MENU_BAR_HEIGHT + 16;
  label_create(window, 20, top, 60, 28, "Name:", TEXT_LEFT | TEXT_MIDDLE);
  name_field = text_field_create(window, 80, top, 160, 28, "World");
  button_create(window, 256, top - 2, 84, 32, "Greet", greet_button);
  greeting = label_create(window, 20, top + 50, 320, 40, "", TEXT_CENTRE | TEXT_MIDDLE);

  win_show(window);
  app_main_loop(app);
  app_del(app);
  return 0;
}
