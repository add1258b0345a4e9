// Menus: a menu bar strip at the top of a Window holding the titles of its
// menus; pressing a title pulls its menu down over the window, an item is
// chosen with the mouse or, when it has a key, with Ctrl and that letter.
// Items may be disabled, checked, separators ("-"), or open a submenu.
#pragma once
#include <cstdint>

#include "colour.h"

struct Control;
struct Font;
struct Menu;
struct MenuBar;
struct MenuItem;
struct Window;

// MenuItem flags.
constexpr uint8_t MENU_ITEM_ENABLED = 2;
constexpr uint8_t MENU_ITEM_CHECKED = 4;

// Menu bar text flags: as made, titles left aligned, centred down, left to
// right; MENU_BAR_FROM_RIGHT lays them out from the right edge leftwards.
constexpr int MENU_BAR_TEXT_FLAGS = 0x61;
constexpr int MENU_BAR_FROM_RIGHT = 0x80;

// Height of the bar strip; the Window grows by it.
constexpr int32_t MENU_BAR_HEIGHT = 24;

using MenuItemFn = void (*)(MenuItem *item);

struct MenuBar {
  Control *control;  // the bar Control; its widget_data points back here
  Font *font;        // titles and items (the App's default font)
  int text_flags;    // text layout flags of the titles
  int32_t menu_count;
  Menu **menus;      // in creation order; owned
};

struct Menu {
  MenuBar *bar;      // the owning bar (a submenu points to the bar too)
  char *title;       // own copy
  int32_t item_count;
  MenuItem **items;  // in creation order; owned
  Font *font;        // none: the bar's font
  Colour colour;     // title text colour
};

struct MenuItem {
  Menu *menu;        // the owning menu
  char *label;       // own copy, or none
  int key;           // accelerator letter in upper case, 0 for none
  uint8_t flags;     // MENU_ITEM_* bits
  Menu *submenu;     // owned, or none
  MenuItemFn action; // called with the item when chosen, or none
  int32_t value;     // for the program's own use
  Font *font;        // none: the submenu's font, else the bar's
  Colour colour;     // text colour
};

// Makes the bar across the top of the Window (which grows 24 pixels taller)
// and gives it to the Window with menu_bar_control and menu_bar_accelerator
// (win_set_menu_bar). None without a Window.
MenuBar *menu_bar_create(Window *window);
// Destroys the bar's Control, and with it the bar and its menus.
void menu_bar_free(MenuBar *bar);
// The Control that shows the bar.
Control *menu_bar_control(MenuBar *bar);
// Appends a menu with a copy of the title to the bar; none without a bar.
Menu *menu_create(MenuBar *bar, const char *title);
// Appends an item; the key is stored upper-cased (0 for none). A label of
// exactly "-" (or none) makes a separator. None without a menu.
MenuItem *menu_item_create(Menu *menu, const char *label, int key, MenuItemFn action);
// Appends an item leading to a new submenu with that title; the submenu.
Menu *submenu_create(Menu *menu, const char *title);
// Takes the menu off its bar (when it is there) and frees it with its items
// and their submenus.
void menu_free(Menu *menu);
// Runs the enabled item whose key is the capital letter: 1 when one ran.
int menu_bar_accelerator(MenuBar *bar, int key);

// Accessors; none of them redraws.
void menu_item_check(MenuItem *item);
void menu_item_uncheck(MenuItem *item);
int menu_item_is_checked(const MenuItem *item);
void menu_item_enable(MenuItem *item);
void menu_item_disable(MenuItem *item);
int menu_item_is_enabled(const MenuItem *item);
void menu_item_set_value(MenuItem *item, int32_t value);
int32_t menu_item_value(const MenuItem *item);
void menu_item_set_colour(MenuItem *item, Colour colour);
Colour menu_item_colour(const MenuItem *item);
void menu_item_set_font(MenuItem *item, Font *font);
Font *menu_item_font(const MenuItem *item);
void menu_set_colour(Menu *menu, Colour colour);
Colour menu_colour(const Menu *menu);
void menu_set_font(Menu *menu, Font *font);
Font *menu_font(const Menu *menu);
void menu_bar_set_flags(MenuBar *bar, int flags);
int menu_bar_flags(const MenuBar *bar);
