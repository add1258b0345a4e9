// The file selection dialog in a headless App, run in a scratch folder:
// listing and sorting, the open and save checks with their questions,
// entering folders through the list, and the resize layout.
#include "portable.h"
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../app/app_fixture.h"
#include "control.h"
#include "dialog.h"
#include "file.h"
#include "filedialog.h"
#include "font.h"
#include "listbox.h"
#include "modal_driver.h"
#include "utf8.h"

namespace fs = std::filesystem;

namespace {

// Copies a null-terminated array of strings, so the result stays valid after the list or its
// dialog is freed. A null list gives an empty vector.
std::vector<std::string> names(char **list) {
  std::vector<std::string> v;
  for (char **p = list; p && *p; p++) v.push_back(*p);
  return v;
}

// Each test runs with a scratch folder of its own as the current folder, because that is the
// folder the dialog opens in. The current folder belongs to the whole process, so it is put back
// afterwards.
class FileDialog : public HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    saved_cwd = fs::current_path();
    root = test_make_temp_dir("kr-filedialog-");
    // Stops before anything is created: with an empty root the names below would land in the
    // folder the tests were started from.
    ASSERT_NE(root, "");
    // Created out of order, so that a sorted listing cannot come from the order of creation.
    for (const char *f : {"b.txt", "A.txt", "a.txt"}) std::ofstream(root / f) << "x";
    fs::create_directory(root / "sub");
    fs::create_directory(root / "Zeta");
    std::ofstream(root / "sub" / "inner.dat") << "y";
    fs::current_path(root);
    // Ends in '/' as the paths shown and returned by the dialog do, so a file's expected path is
    // folder plus its name.
    folder = root.string() + "/";
    // A.txt and a.txt are one file where names ignore case (Windows).
    case_sensitive = fs::exists(root / "A.txt") && fs::exists(root / "a.txt") &&
                     !fs::equivalent(root / "A.txt", root / "a.txt");
  }
  void TearDown() override {
    // Leaves the scratch folder before deleting it, as some systems refuse to remove the current
    // folder.
    fs::current_path(saved_cwd);
    fs::remove_all(root);
    HeadlessApp::TearDown();
  }

  // The result of a dialog call as a string, "<none>" for none.
  static std::string result(char *got) {
    std::string r = got ? got : "<none>";
    // The caller owns the string a dialog returns; it is freed here once its text has been copied.
    string_free(got);
    return r;
  }

  // The dialog's record, for steps that look inside.
  static FileDialogData *data(Window *top) { return static_cast<FileDialogData *>(win_get_data(top)); }

  // A click on line i of a list box of the dialog (the list's content starts 4 pixels in).
  static ModalDriver::Step click_line(bool folders, int line) {
    // Captures by value, because the step runs long after this function has returned. The list is
    // looked up inside the step, as there is no dialog yet when the step is queued.
    return [folders, line](Window *top) {
      Control *list = folders ? data(top)->folders : data(top)->files;
      Font *font = font_default(top->app);
      const int lh = font_size(font) + 1;
      font_release(font);
      host_inject_click(top->host_part.window, HOST_BUTTON_LEFT, list->x + 20, list->y + 4 + line * lh + lh / 2, 0);
    };
  }

  fs::path saved_cwd, root;
  std::string folder;
  // False where A.txt and a.txt name one file; the tests that expect both in a listing are then
  // skipped.
  bool case_sensitive = true;
};

// A macro rather than a function, since GTEST_SKIP returns from the function it stands in and has
// to leave the test body itself.
#define KR_NEEDS_CASE_SENSITIVE_NAMES() \
  if (!case_sensitive) GTEST_SKIP() << "needs file names that differ by case only (A.txt, a.txt)"

// Capitals sort before small letters: 'A' is 65 and 'a' 97, so "A.txt" comes before "a.txt" and
// "Zeta" before "sub". The ".." entry leads because '.' is 46.
TEST_F(FileDialog, ListingsAreSortedByByteValue) {
  KR_NEEDS_CASE_SENSITIVE_NAMES();
  char **files = file_dialog_list(folder.c_str(), FILE_PLAIN);
  EXPECT_EQ(names(files), (std::vector<std::string>{"A.txt", "a.txt", "b.txt"}));
  file_dialog_free_list(files);
  char **folders = file_dialog_list(folder.c_str(), FILE_FOLDER);
  EXPECT_EQ(names(folders), (std::vector<std::string>{"..", "Zeta", "sub"})) << "\"..\" stays, \".\" goes";
  file_dialog_free_list(folders);
  char **missing = file_dialog_list((folder + "no-such/").c_str(), FILE_PLAIN);
  // A failed listing is still an allocated array, holding just its end mark, so callers can walk
  // and free it like any other.
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing[0], nullptr) << "a folder that cannot be listed gives an empty list";
  file_dialog_free_list(missing);
}

// The step copies everything out of the open dialog, Escape then closes it, and most expectations
// run on the copies.
TEST_F(FileDialog, BuildsTheWindowInTheCurrentFolder) {
  KR_NEEDS_CASE_SENSITIVE_NAMES();
  std::vector<std::string> shown_files, shown_folders;
  std::string path, name, ok;
  bool path_enabled = true;
  ModalDriver driver(app);
  driver.then([&](Window *top) {
    FileDialogData *d = data(top);
    path = control_text(d->path_field);
    name = control_text(d->name_field);
    path_enabled = control_is_enabled(d->path_field);
    ok = control_text(d->dialog.left);
    // The items come from the list box itself, so this checks what is displayed and not just what
    // was listed.
    shown_files = names(static_cast<ListBox *>(d->files->widget_data)->items);
    shown_folders = names(static_cast<ListBox *>(d->folders->widget_data)->items);
    EXPECT_EQ(top->focus, d->name_field);
    EXPECT_EQ(top->rect.width, 400);
    EXPECT_EQ(top->rect.height, 327);
    EXPECT_EQ(top->flags & WIN_RESIZABLE, WIN_RESIZABLE);
    // A point left of the lists and above them, which begin at 10, 110, so it shows the bare
    // window.
    EXPECT_EQ(hex(pixel(top, 5, 100)), "C0C0C0") << "grey background";
  });
  driver.key(HOST_KEY_ESCAPE);
  // The folder part of the initial path is not used: the dialog opens in the current folder and
  // takes over the file name alone.
  EXPECT_EQ(result(file_dialog_open(app, "Open", "Load", "/some/where/game.sav")), "<none>");
  EXPECT_EQ(path, folder);
  EXPECT_EQ(name, "game.sav") << "the last component of the initial path";
  EXPECT_FALSE(path_enabled);
  EXPECT_EQ(ok, "Load");
  EXPECT_EQ(shown_files, (std::vector<std::string>{"A.txt", "a.txt", "b.txt"}));
  EXPECT_EQ(shown_folders, (std::vector<std::string>{"..", "Zeta", "sub"}));
  EXPECT_EQ(app->window_count, 0);
}

TEST_F(FileDialog, OpenAsksToCreateAMissingFile) {
  // "Create" returns the path.
  {
    ModalDriver driver(app);
    std::string question;
    // Enter in the file dialog opens the question as a second dialog on top, so the third step
    // sees the question's record. A second Enter presses its default, "Create".
    driver.type("new.txt").key(HOST_KEY_ENTER).then([&](Window *top) {
      question = static_cast<DialogData *>(win_get_data(top))->text;
      host_inject_key(top->host_part.window, HOST_KEY_ENTER, 1);
      host_inject_key(top->host_part.window, HOST_KEY_ENTER, 0);
    });
    EXPECT_EQ(result(file_dialog_open(app, "Open", "Open", nullptr)), folder + "new.txt");
    EXPECT_EQ(question, "File does not exist. Create the file?");
    EXPECT_EQ(driver.tops(), (std::vector<std::string>{"Open", "Open", "Create File"}));
    EXPECT_FALSE(fs::exists(root / "new.txt")) << "the dialog only names the file";
  }
  // "Cancel" keeps the dialog open for another try.
  {
    ModalDriver driver(app);
    // Escape closes the question and leaves "new.txt" in the field. Backspace makes it "new.tx"
    // and typing "2" gives "new.tx2". That file is missing too, so the next Enter asks again and
    // the last one accepts.
    driver.type("new.txt").key(HOST_KEY_ENTER).key(HOST_KEY_ESCAPE).key(HOST_KEY_BACKSPACE).type("2").key(HOST_KEY_ENTER).key(HOST_KEY_ENTER);
    EXPECT_EQ(result(file_dialog_open(app, "Open", "Open", nullptr)), folder + "new.tx2");
    // One title for each step: typing a whole name counts as one, so the seven steps give seven
    // entries, with the question on top at the third and the last.
    EXPECT_EQ(driver.tops(), (std::vector<std::string>{"Open", "Open", "Create File", "Open", "Open", "Open",
                                                      "Create File"}));
  }
}

TEST_F(FileDialog, OpenTakesAnExistingFileWithoutAQuestion) {
  ModalDriver driver(app);
  driver.type("b.txt").key(HOST_KEY_ENTER);
  EXPECT_EQ(result(file_dialog_open(app, "Open", "Open", nullptr)), folder + "b.txt");
  // Two steps, two titles: no question came up in between.
  EXPECT_EQ(driver.tops().size(), 2u);
}

TEST_F(FileDialog, ChoosingAFileInTheListFillsTheName) {
  KR_NEEDS_CASE_SENSITIVE_NAMES();
  std::string name;
  ModalDriver driver(app);
  driver.then(click_line(false, 1)).then([&](Window *top) {
    name = control_text(data(top)->name_field);
    host_inject_click(top->host_part.window, HOST_BUTTON_LEFT, 150, 290, 0);  // the OK button
  });
  EXPECT_EQ(result(file_dialog_open(app, "Open", "Open", nullptr)), folder + "a.txt");
  EXPECT_EQ(name, "a.txt");
}

TEST_F(FileDialog, SaveAsksBeforeOverwriting) {
  struct {
    // Enter confirms the overwrite and Escape cancels it.
    int answer;  // the key given to the question
    std::string expected;
  } cases[] = {{HOST_KEY_ENTER, "A.txt"}, {HOST_KEY_ESCAPE, "<none>"}};
  for (const auto &c : cases) {
    ModalDriver driver(app);
    std::string question, left, right;
    driver.type("A.txt").key(HOST_KEY_ENTER).then([&](Window *top) {
      auto *d = static_cast<DialogData *>(win_get_data(top));
      question = d->text;
      left = d->left ? control_text(d->left) : "";
      right = d->right ? control_text(d->right) : "";
      host_inject_key(top->host_part.window, c.answer, 1);
      host_inject_key(top->host_part.window, c.answer, 0);
    });
    // After a cancelled question the dialog is still open: Escape ends it.
    if (c.answer == HOST_KEY_ESCAPE) driver.key(HOST_KEY_ESCAPE);
    const std::string expected = c.expected == "<none>" ? c.expected : folder + c.expected;
    EXPECT_EQ(result(file_dialog_save(app, "Save", "Save", nullptr)), expected);
    EXPECT_EQ(question, "File already exists. Overwrite the file?");
    EXPECT_EQ(left, "Overwrite");
    EXPECT_EQ(right, "Cancel");
    // The third step is the one that found the question on top, after typing and Enter.
    EXPECT_EQ(driver.tops()[2], "Overwrite File");
  }
  // A new name needs no question.
  ModalDriver driver(app);
  driver.type("fresh.sav").key(HOST_KEY_ENTER);
  EXPECT_EQ(result(file_dialog_save(app, "Save", "Save", nullptr)), folder + "fresh.sav");
  // Typing and Enter were enough, so no third window was answered.
  EXPECT_EQ(driver.tops().size(), 2u);
}

// Both dialogs refuse the name of a folder, and an empty name gets the same refusal. The title
// tells which dialog refused, and the file dialog stays open until Escape ends it with no result.
TEST_F(FileDialog, AFolderNameOrAnEmptyNameIsRefused) {
  struct {
    bool save;
    const char *typed;
    const char *title;
  } cases[] = {{false, "sub", "Error: Create File"}, {true, "sub", "Error: Save File"}, {false, "", "Error: Create File"}};
  for (const auto &c : cases) {
    ModalDriver driver(app);
    std::string text;
    // The empty case skips typing and thus has one step fewer, three instead of four.
    if (*c.typed) driver.type(c.typed);
    driver.key(HOST_KEY_ENTER).then([&](Window *top) {
      text = static_cast<DialogData *>(win_get_data(top))->text;
      host_inject_click(top->host_part.window, HOST_BUTTON_LEFT, 200, 130, 0);  // the middle "Cancel"
    });
    driver.key(HOST_KEY_ESCAPE);
    char *got = c.save ? file_dialog_save(app, "F", "OK", nullptr) : file_dialog_open(app, "F", "OK", nullptr);
    EXPECT_EQ(result(got), "<none>");
    ASSERT_GE(driver.tops().size(), 3u);
    // Counted from the end because the cases differ in length: the last step is the Escape in the
    // file dialog and the one before it met the refusal.
    EXPECT_EQ(driver.tops()[driver.tops().size() - 2], c.title);
    EXPECT_EQ(driver.tops().back(), "F") << "the dialog stays open after the refusal";
    EXPECT_EQ(text, "That file name is already is use as a folder.");
  }
}

// Needs no case-sensitive names, as the folder list is the same either way: "..", "Zeta", "sub".
TEST_F(FileDialog, ChoosingFoldersEntersThemAndDotDotGoesUp) {
  std::string inside, back;
  std::vector<std::string> inner_files;
  ModalDriver driver(app);
  // Choosing a line enters the folder without a further key. Each click is followed by a step of
  // its own that reads the path, so the dialog has dealt with the click by then.
  driver.then(click_line(true, 2))  // "sub"
      .then([&](Window *top) {
        inside = control_text(data(top)->path_field);
        inner_files = names(data(top)->file_names);
      })
      .then(click_line(true, 0))  // ".."
      .then([&](Window *top) {
        back = control_text(data(top)->path_field);
      })
      .click(100, 26)  // the list took the focus: back to the name field
      .type("b.txt")
      .key(HOST_KEY_ENTER);
  // The path is built from the folder shown at the end, so a file of the scratch folder shows that
  // ".." really led back there.
  EXPECT_EQ(result(file_dialog_open(app, "Open", "Open", nullptr)), folder + "b.txt");
  EXPECT_EQ(inside, folder + "sub/");
  EXPECT_EQ(inner_files, std::vector<std::string>{"inner.dat"});
  EXPECT_EQ(back, folder) << "up again, ending in '/'";
}

TEST_F(FileDialog, ResizingLaysTheListsOut) {
  // Both rows add up across the width: 10 + 380 + 20 + 180 + 10 = 600 and 10 + 130 + 20 + 130 + 10
  // = 300. The lists are 187 lower than the window (400 - 187 = 213), and the OK button lies 90
  // left of the centre and 52 above the bottom.
  struct {
    int32_t width, height;
    Rect files, folders, ok;
  } cases[] = {
      {600, 400, {10, 110, 380, 213}, {410, 110, 180, 213}, {210, 348, 80, 32}},
      {300, 327, {10, 110, 130, 140}, {160, 110, 130, 140}, {60, 275, 80, 32}},
  };
  for (const auto &c : cases) {
    Rect files{}, folders{}, ok{}, name{};
    ModalDriver driver(app);
    driver.then([&](Window *top) {
      // The layout must be done when this call returns, since the next lines read the new
      // positions in the same step.
      win_set_size(top, Rect{0, 0, c.width, c.height});
      FileDialogData *d = data(top);
      files = Rect{d->files->x, d->files->y, d->files->width, d->files->height};
      folders = Rect{d->folders->x, d->folders->y, d->folders->width, d->folders->height};
      ok = Rect{d->dialog.left->x, d->dialog.left->y, d->dialog.left->width, d->dialog.left->height};
      name = Rect{d->name_field->x, d->name_field->y, d->name_field->width, d->name_field->height};
    });
    driver.key(HOST_KEY_ESCAPE);
    EXPECT_EQ(result(file_dialog_open(app, "Open", "Open", nullptr)), "<none>");
    // Compares the rectangles field by field; the messages below print the actual place when they
    // differ.
    auto same = [](Rect a, Rect b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; };
    EXPECT_TRUE(same(files, c.files)) << c.width << ": files at " << files.x << "," << files.y << " " << files.width << "x" << files.height;
    EXPECT_TRUE(same(folders, c.folders)) << c.width << ": folders at " << folders.x << "," << folders.y << " " << folders.width << "x" << folders.height;
    EXPECT_TRUE(same(ok, c.ok)) << c.width << ": ok at " << ok.x << "," << ok.y;
    // The name field grows with the window: 510 wide at 600 and 210 at 300.
    EXPECT_EQ(name.width, c.width - 90);
  }
}

// A name has been typed in both cases, so the missing result shows that leaving the dialog
// discards it.
TEST_F(FileDialog, CloseBoxAndCancelButtonReturnNone) {
  {
    ModalDriver driver(app);
    driver.type("b.txt").close();
    EXPECT_EQ(result(file_dialog_open(app, "Open", "Open", nullptr)), "<none>");
  }
  {
    ModalDriver driver(app);
    driver.type("b.txt").click(250, 290);  // "Cancel"
    EXPECT_EQ(result(file_dialog_open(app, "Open", "Open", nullptr)), "<none>");
  }
  // Without an App there is no console form as the questions have; the call gives null at once.
  EXPECT_EQ(file_dialog_open(nullptr, "Open", "Open", nullptr), nullptr);
}

}  // namespace
