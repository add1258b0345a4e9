// The file selection dialog: a modal window with a file name field, the
// current folder, a list of the folder's files and one of its subfolders,
// an OK button with the caller's label and "Cancel". Choosing a folder
// enters it, choosing a file copies its name into the name field. The open
// form offers to create a file that does not exist, the save form asks
// before overwriting one; both refuse a name that is a folder.
#pragma once

#include "dialog.h"

struct App;
struct Control;
struct Window;

// The flavour's check of the chosen path; sets the record's chosen label
// ("Yes" for a confirmed choice, "Cancel" to keep the dialog open).
using FileDialogConfirmFn = void (*)(Window *dialog);

// The user data of a file dialog window. It begins with a DialogData so that
// the dialog keys and buttons work on it: chosen, left (the OK button) and
// right ("Cancel"); text, middle and field stay empty.
struct FileDialogData {
  DialogData dialog;
  Control *name_field;     // the file name
  Control *path_field;     // the folder listed; disabled
  Control *file_label;     // "File:"
  Control *path_label;     // "Path:"
  Control *files_label;    // "Files:"
  Control *folders_label;  // "Folders:"
  Control *files;          // list box of the folder's plain files
  Control *folders;        // list box of its folders, ".." included
  FileDialogConfirmFn confirm;
  char *folder;            // own copy of the folder listed
  char **file_names;       // the arrays the two lists show, each ended by none; owned
  char **folder_names;
};

// Lets the user choose a file to open, starting in the current folder with
// the last component of initial_path (none for none) as the file name. A
// new path string (free with string_free), or none when cancelled.
char *file_dialog_open(App *app, const char *title, const char *ok_label, const char *initial_path);
// The same for a name to save under, asking before an existing file is overwritten.
char *file_dialog_save(App *app, const char *title, const char *ok_label, const char *initial_path);

// The names in the folder (a toolkit path) whose file_type has the kind bit
// (FILE_PLAIN or FILE_FOLDER), "." left out, sorted by byte value, in a new
// array ended by none. A folder that cannot be listed gives an empty array.
char **file_dialog_list(const char *folder, int kind);
// Frees an array from file_dialog_list; none is ignored.
void file_dialog_free_list(char **names);
