// The file selection dialog: building the window, listing folders, the
// list actions, the resize layout, and the open and save checks.
#include "filedialog.h"

#include <algorithm>
#include <cstring>

#include "app.h"
#include "button.h"
#include "colour.h"
#include "control.h"
#include "file.h"
#include "input.h"
#include "label.h"
#include "listbox.h"
#include "mem.h"
#include "text.h"
#include "textfield.h"
#include "utf8.h"
#include "window.h"

namespace {

// Runs a modal file choice in one call: run builds the window, dispatches the App's events until
// the window is hidden, then joins the two text fields into a path. The hooks share one
// FileDialogData held by the window, and the answer travels in its chosen label. A button or key
// sets that label, the flavour's check replaces it with "Yes" or "Cancel", and only "Yes" yields a
// path. The path field names the folder listed, and choosing a folder rewrites it and refills both
// lists.
constexpr int kWindowFlags = WIN_TITLE_BAR | WIN_SYSTEM_MENU | WIN_RESIZABLE | WIN_DIALOG | WIN_CENTRED;
constexpr int32_t kWidth = 400, kHeight = 327;
// The room is the 110 above the list plus 77 below it for the buttons: an area 327 high gives a
// list of 140, ending at 250, with the buttons at 275.
constexpr int32_t kListTop = 110, kListRoom = 187;  // list height = window height - kListRoom
constexpr int32_t kButtonWidth = 80, kButtonHeight = 32;

const char *const kCancel = "Cancel";
const char *const kYes = "Yes";
const char *const kFolderInUse = "That file name is already is use as a folder.";

// Compares the text, not the pointers, since chosen may point at a constant or at a Control's own
// text. None equals nothing, so a dialog that was never answered does not count as "Yes".
bool same(const char *a, const char *b) { return a && b && std::strcmp(a, b) == 0; }

FileDialogData *data_of(Window *w) { return w ? static_cast<FileDialogData *>(win_get_data(w)) : nullptr; }

FileDialogData *data_of(Control *c) { return data_of(control_window(c)); }

// The folder and the name field joined: the path the dialog stands for.
char *chosen_path(const FileDialogData *d) {
  return path_join(control_text(d->path_field), control_text(d->name_field));
}

// Lists the folder into one of the lists, replacing the array it showed.
void fill(FileDialogData *d, Control *list, char ***names, const char *folder, int kind) {
  // The list box copies the strings, so the new array serves only to find a name by its index. It
  // may be none when memory runs out, which the list box takes as empty and selected checks for.
  char **listing = file_dialog_list(folder, kind);
  list_box_set_items(list, listing);
  // The copy is made before the old string goes, so folder may be d->folder itself.
  char *copy = string_copy(folder);
  string_free(d->folder);
  d->folder = copy;
  file_dialog_free_list(*names);
  *names = listing;
}

void fill_both(FileDialogData *d, const char *folder) {
  fill(d, d->folders, &d->folder_names, folder, FILE_FOLDER);
  fill(d, d->files, &d->file_names, folder, FILE_PLAIN);
}

// The name at the list's selection, or none.
const char *selected(Control *list, char **names) {
  const int32_t i = control_value(list);
  if (i < 0 || !names) return nullptr;
  // Walks up to the index instead of reading it directly: the array has no count, only its end
  // mark, so an index past the end gives none.
  for (int32_t k = 0; k <= i; k++)
    if (!names[k]) return nullptr;
  return names[i];
}

void file_chosen(Control *list) {
  FileDialogData *d = data_of(list);
  if (!d) return;
  if (const char *name = selected(list, d->file_names)) control_set_text(d->name_field, name);
}

void folder_chosen(Control *list) {
  FileDialogData *d = data_of(list);
  if (!d) return;
  // The name points into d->folder_names, which fill_both frees, so the new path has to be
  // complete before the lists are filled again.
  const char *name = selected(list, d->folder_names);
  if (!name) return;
  // Joining with "" normalises the path and ends it in '/', so ".." goes up.
  char *inner = path_join(control_text(d->path_field), name);
  char *folder = path_join(inner, "");
  string_free(inner);
  control_set_text(d->path_field, folder);
  fill_both(d, folder);
  string_free(folder);
}

// Runs the flavour's check; the window closes unless it ends in "Cancel".
void confirm_and_close(Window *w) {
  // The check overwrites chosen. After "Cancel" the window stays up for another try, and that
  // label remains until the next button or key; should the event loop end meanwhile, run returns
  // none.
  FileDialogData *d = data_of(w);
  if (d->confirm) d->confirm(w);
  if (!same(d->dialog.chosen, kCancel)) win_hide(w);
}

void ok_pressed(Control *button) {
  if (Window *w = control_window(button)) {
    // The caller's label is only a provisional answer: check replaces it with "Yes" or "Cancel"
    // before run looks at it.
    data_of(w)->dialog.chosen = control_text(button);
    confirm_and_close(w);
  }
}

void cancel_pressed(Control *button) {
  if (Window *w = control_window(button)) {
    // Cancelling skips the check and hides the window directly, which ends the loop in run.
    data_of(w)->dialog.chosen = kCancel;
    win_hide(w);
  }
}

// Enter does what the OK button does, check included, and Escape what "Cancel" does. Each works
// only if its button was made.
void dialog_key(Window *w, int key) {
  FileDialogData *d = data_of(w);
  if (!d) return;
  if (key == KEY_ENTER && d->dialog.left) {
    d->dialog.chosen = control_text(d->dialog.left);
    confirm_and_close(w);
  } else if (key == KEY_ESCAPE && d->dialog.right) {
    d->dialog.chosen = kCancel;
    win_hide(w);
  }
}

// Controls are tested one by one because build accepts a window that lacks a label or a button;
// only the two fields and the two lists are required.
void layout(Window *w) {
  FileDialogData *d = data_of(w);
  if (!d) return;
  const Rect a = win_area(w);
  const int32_t W = a.width, H = a.height, L = H - kListRoom;
  if (d->name_field) control_set_rect(d->name_field, 80, 10, W - 90, 32);
  if (d->path_field) control_set_rect(d->path_field, 80, 47, W - 90, 32);
  int32_t folders_x, folders_w, files_w;
  // Above 400 the folder list keeps its 180 and the file list gets the extra width: at 500 the
  // files run from 10 to 290 and the folders from 310 to 490. Below that both shrink alike. At
  // exactly 400 the two rules agree (210, 180, 180), so nothing jumps while resizing.
  if (W > kWidth) {
    folders_x = W - 190;
    folders_w = 180;
    files_w = W - 220;
  } else {
    folders_x = W / 2 + 10;
    folders_w = W / 2 - 20;
    files_w = W / 2 - 20;
  }
  if (d->folders_label) control_set_rect(d->folders_label, folders_x, 89, 100, 16);
  if (d->folders) control_set_rect(d->folders, folders_x, kListTop, folders_w, L);
  if (d->files) control_set_rect(d->files, 10, kListTop, files_w, L);
  // The two buttons stand 10 to either side of the middle, 20 apart.
  if (Control *ok = d->dialog.left) control_set_rect(ok, W / 2 - 90, H - 52, kButtonWidth, kButtonHeight);
  if (Control *cancel = d->dialog.right) control_set_rect(cancel, W / 2 + 10, H - 52, kButtonWidth, kButtonHeight);
}

// A question of the dialog engine; "Cancel" for -1, else "Yes".
const char *ask(App *app, const char *title, const char *text, const char *yes_label) {
  // "Create" and "Overwrite" both come back as 1 and are turned into "Yes" here, so run has one
  // label to test. The close box gives the default, -1, and so counts as "Cancel".
  return dialog_run(app, title, text, yes_label, nullptr, kCancel, -1) == -1 ? kCancel : kYes;
}

// What a flavour does with the three kinds of chosen path.
struct Question {
  const char *title, *text, *yes_label;
};
struct Flavour {
  const char *folder_title;  // the refusal of a folder name
  Question existing;         // asked for an existing file; no title: taken as it is
  Question missing;          // asked for a name that does not exist; no title: taken
};

constexpr Flavour kOpen = {"Error: Create File",
                           {nullptr, nullptr, nullptr},
                           {"Create File", "File does not exist. Create the file?", "Create"}};
constexpr Flavour kSave = {"Error: Save File",
                           {"Overwrite File", "File already exists. Overwrite the file?", "Overwrite"},
                           {nullptr, nullptr, nullptr}};

const char *answer(App *app, const Question &q) {
  return q.title ? ask(app, q.title, q.text, q.yes_label) : kYes;
}

// Sets chosen to "Yes" or "Cancel" from what the path is now. Saving over a plain file, for
// example, asks the existing question; "Overwrite" gives "Yes", the window hides and run returns
// the path. Opening the same file asks nothing, as that question has no title.
void check(Window *w, const Flavour &flavour) {
  FileDialogData *d = data_of(w);
  char *full = chosen_path(d);
  const int type = file_type(full);
  // Only the type is needed from here on; run joins the fields again for its result.
  string_free(full);
  if (type & FILE_FOLDER) {
    // A notice with a single button. Its result is ignored, because a folder is refused whatever
    // the user presses.
    dialog_run(w->app, flavour.folder_title, kFolderInUse, nullptr, kCancel, nullptr, -1);
    d->dialog.chosen = kCancel;
  } else {
    // A type with neither the folder nor the plain file bit is handled as missing.
    d->dialog.chosen = answer(w->app, type & FILE_PLAIN ? flavour.existing : flavour.missing);
  }
}

void confirm_open(Window *w) { check(w, kOpen); }
void confirm_save(Window *w) { check(w, kSave); }

// Frees the record and what it owns. The Controls are not freed here, and chosen is only borrowed.
void free_data(FileDialogData *d) {
  if (!d) return;
  string_free(d->folder);
  file_dialog_free_list(d->file_names);
  file_dialog_free_list(d->folder_names);
  mem_free(d);
}

Window *build(App *app, const char *title, const char *ok_label, const char *initial_path,
              FileDialogConfirmFn confirm) {
  Window *w = win_new(app, 50, 50, kWidth, kHeight, title, kWindowFlags);
  if (!w) return nullptr;
  auto *d = static_cast<FileDialogData *>(mem_alloc_zero(sizeof(FileDialogData)));
  if (!d) {
    win_del(w);
    return nullptr;
  }
  d->confirm = confirm;
  win_set_background(w, colour_rgb(192, 192, 192));
  win_set_data(w, d);
  win_on_key(w, dialog_key);

  char *current = dir_current();
  // The lists start empty and are filled at the end, once the path field holds the folder. The
  // list box copies its strings, so a local array will do.
  const char *const none[] = {nullptr};
  d->file_label = label_create(w, 10, 10, 60, 32, "File:", TEXT_MIDDLE);
  d->name_field = text_field_create(w, 80, 10, 300, 32, "");
  d->path_label = label_create(w, 10, 47, 60, 32, "Path:", TEXT_MIDDLE);
  d->path_field = text_field_create(w, 80, 47, 300, 32, current ? current : "");
  // With typing shut off, the field changes only through folder_chosen and stays in step with the
  // lists.
  if (d->path_field) control_disable(d->path_field);
  d->files_label = label_create(w, 10, 89, 150, 16, "Files:", TEXT_MIDDLE);
  d->files = list_box_create(w, 10, kListTop, 180, 150, none, file_chosen);
  d->folders_label = label_create(w, 210, 89, 150, 16, "Folders:", 1);
  d->folders = list_box_create(w, 210, kListTop, 180, 150, none, folder_chosen);
  d->dialog.left = button_create(w, 110, 275, kButtonWidth, kButtonHeight, ok_label, ok_pressed);
  d->dialog.right = button_create(w, 210, 275, kButtonWidth, kButtonHeight, kCancel, cancel_pressed);
  string_free(current);
  win_on_resize(w, layout);

  // The hooks and the final path depend on these four. The record is detached before win_del, so
  // that a hook running during the deletion finds none and returns.
  if (!d->name_field || !d->path_field || !d->files || !d->folders) {
    free_data(d);
    win_set_data(w, nullptr);
    win_del(w);
    return nullptr;
  }
  // Only the last component is used; the folder part of initial_path does not change where the
  // dialog starts.
  const char *name = initial_path ? path_last(initial_path) : nullptr;
  control_set_text(d->name_field, name ? name : "");
  fill_both(d, control_text(d->path_field));
  // Typing goes to the file name at once.
  control_set_focus(d->name_field);
  return w;
}

char *run(App *app, const char *title, const char *ok_label, const char *initial_path,
          FileDialogConfirmFn confirm) {
  if (!app || !app->host) return nullptr;
  Window *w = build(app, title, ok_label, initial_path, confirm);
  if (!w) return nullptr;
  win_show(w);
  while (w->visible & 1) {
    // Nothing more from the host (or a quit): the dialog ends unanswered.
    if (!app_do_event(app)) break;
  }
  FileDialogData *d = data_of(w);
  // The path is read from the fields, so it has to be made before the window and its Controls go.
  char *result = same(d->dialog.chosen, kYes) ? chosen_path(d) : nullptr;
  free_data(d);
  win_set_data(w, nullptr);
  win_del(w);
  return result;
}

}  // namespace

// Each entry is joined to the folder to look up its type, and only names with the wanted bit are
// kept.
char **file_dialog_list(const char *folder, int kind) {
  int32_t count = 0, room = 16;
  auto **names = static_cast<char **>(mem_alloc(int64_t(room) * int64_t(sizeof(char *))));
  if (!names) return nullptr;
  if (DirList *list = folder ? dir_open(folder) : nullptr) {
    while (const char *entry = dir_next(list)) {
      if (std::strcmp(entry, ".") == 0) continue;
      char *name = path_from_host(entry);
      if (!name) continue;
      char *full = path_join(folder, name);
      const int type = full ? file_type(full) : 0;
      string_free(full);
      if (!(type & kind)) {
        string_free(name);
        continue;
      }
      // One slot stays free for the end mark: with room for 16, the sixteenth name finds count at
      // 15 and doubles the room to 32 first.
      if (count + 1 >= room) {
        auto **grown = static_cast<char **>(mem_realloc(names, int64_t(room) * 2 * int64_t(sizeof(char *))));
        // Without memory the name at hand is dropped and the listing ends early, with the names
        // found so far.
        if (!grown) {
          string_free(name);
          break;
        }
        names = grown;
        room *= 2;
      }
      names[count++] = name;
    }
    dir_close(list);
  }
  // Byte order puts capitals before small letters: "Zoo" comes before "apple".
  std::sort(names, names + count, [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
  names[count] = nullptr;
  return names;
}

void file_dialog_free_list(char **names) {
  if (!names) return;
  for (char **p = names; *p; p++) string_free(*p);
  mem_free(names);
}

char *file_dialog_open(App *app, const char *title, const char *ok_label, const char *initial_path) {
  return run(app, title, ok_label, initial_path, confirm_open);
}

char *file_dialog_save(App *app, const char *title, const char *ok_label, const char *initial_path) {
  return run(app, title, ok_label, initial_path, confirm_save);
}
