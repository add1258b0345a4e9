// Message and question dialogs driven on the headless backend: the idle
// hook answers the nested loop with clicks, keys and the close box while the
// test reads the dialog's record and pixels; the console form runs in a
// child process with its standard streams on pipes.
#include "portable.h"
#ifdef __linux__
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../app/app_fixture.h"
#include "button.h"
#include "control.h"
#include "dialog.h"
#include "font.h"
#include "modal_driver.h"

namespace {

// Bottom row of the 400 x 150 dialog: the three button places.
constexpr int LEFT_X = 50, MIDDLE_X = 200, RIGHT_X = 350, BUTTONS_Y = 130;

using Steps = std::function<void(ModalDriver &)>;
using Question = int (*)(App *, const char *, const char *);

// Base of the windowed tests: each test gets a headless App, and run() puts one question to it and
// checks that nothing is left behind.
class Dialogs : public HeadlessApp {
 protected:
  // The steps are queued before the question is asked, because q does not return until a step has
  // closed its dialog. Fails the test if the driver ran out of steps or a window is still counted,
  // and hands back the answer for the caller to compare.
  int run(Question q, const Steps &steps) {
    ModalDriver driver(app);
    steps(driver);
    const int result = q(app, "Question", "Really?");
    EXPECT_FALSE(driver.ran_out()) << "the dialog stayed open after the last step";
    EXPECT_EQ(app->window_count, 0) << "the dialog window is deleted";
    return result;
  }
};

// Four steps run and each is recorded with the title on top, so four "Note" entries mean that
// Enter, Escape and the click at x 100 closed nothing. The last click, on the button itself, ends
// the dialog with 1.
TEST_F(Dialogs, MessageHasOneCentredOkayButtonAndNoKeys) {
  DialogData seen{};
  Rect area{}, middle{};
  int flags = 0;
  std::string title;
  ModalDriver driver(app);
  driver
      .then([&](Window *top) {
        // The record is copied while the dialog is open, since the window is gone when
        // dialog_message returns and the expectations run.
        seen = *dialog_data(top);
        area = win_area(top);
        flags = top->flags;
        title = win_get_title(top);
        // The button's place is read through its pointer here for the same reason: the copied
        // record still points at a control that goes with the window.
        middle = Rect{seen.middle->x, seen.middle->y, seen.middle->width, seen.middle->height};
        // A press (1) and then its release (0), injected by hand so that this one step can both
        // read the dialog and send a key.
        host_inject_key(top->host_part.window, HOST_KEY_ENTER, 1);
        host_inject_key(top->host_part.window, HOST_KEY_ENTER, 0);
      })
      .key(HOST_KEY_ESCAPE)
      .click(MIDDLE_X - 100, BUTTONS_Y)
      .click(MIDDLE_X, BUTTONS_Y);
  EXPECT_EQ(dialog_message(app, "Note", "Hello there"), 1);
  EXPECT_EQ(app->window_count, 0);
  EXPECT_EQ(driver.tops(), (std::vector<std::string>{"Note", "Note", "Note", "Note"}))
      << "Enter and Escape left the dialog open";
  EXPECT_FALSE(driver.ran_out());
  EXPECT_EQ(area.width, 400);
  EXPECT_EQ(area.height, 150);
  // Compares under a mask: both sides agree when the masked bits are all set, and other flags may
  // be set as well.
  EXPECT_EQ(flags & 0x5060, 0x5060);
  EXPECT_EQ(title, "Note");
  EXPECT_STREQ(seen.text, "Hello there");
  EXPECT_EQ(seen.left, nullptr);
  EXPECT_EQ(seen.right, nullptr);
  EXPECT_EQ(seen.field, nullptr);
  EXPECT_EQ(seen.chosen, nullptr) << "nothing chosen while it waits";
  // An 80-pixel button centred in 400 starts at (400 - 80) / 2 = 160. It covers x 160 to 239 and y
  // 115 to 144, so the click at 200, 130 hits its middle and the one at x 100 misses it.
  EXPECT_EQ(middle.x, 160);
  EXPECT_EQ(middle.y, 115);
  EXPECT_EQ(middle.width, 80);
  EXPECT_EQ(middle.height, 30);
  EXPECT_EQ(app->window_count, 0);

  // A new driver for the second dialog, as the steps of the first are used up.
  ModalDriver closing(app);
  closing.close();
  EXPECT_EQ(dialog_message(app, "Note", "Bye"), 1) << "the close box gives the default 1";
}

TEST_F(Dialogs, TextAndButtonsAreDrawn) {
  int text_ink = 0, below_ink = 0;
  uint32_t frame = 0, face = 0;
  ModalDriver driver(app);
  driver.then([&](Window *top) {
    const host_window hw = top->host_part.window;
    // The scan stops above row 115, where the button begins, so the button's own pixels do not
    // count as stray ink.
    for (int y = 0; y < 115; y++)
      for (int x = 0; x < 400; x++) {
        // The conditional below picks which counter to raise, and the bool adds 1 for a pixel that
        // is not white and 0 otherwise.
        const bool ink = host_window_pixel(hw, x, y) != RGB_WHITE;
        (y >= 10 && y < 100 && x >= 10 && x < 390 ? text_ink : below_ink) += ink;
      }
    // Column 160 is the button's left edge. The next sample, 5 pixels in and 3 down from its
    // corner, lies on the face, clear of the frame and above the label.
    frame = host_window_pixel(hw, 160, 130);
    face = host_window_pixel(hw, 165, 118);
    // The click comes after all the pixels are read, because it ends the dialog.
    host_inject_click(hw, HOST_BUTTON_LEFT, MIDDLE_X, BUTTONS_Y, 0);
  });
  dialog_message(app, "Note", "Some words to read\non two lines");
  // A loose lower bound, so the test does not depend on the exact shapes of the font.
  EXPECT_GT(text_ink, 50) << "the text inside its box";
  EXPECT_EQ(below_ink, 0) << "nothing outside the text box and the buttons";
  EXPECT_EQ(hex(frame), hex(RGB_BLACK)) << "the button's frame";
  EXPECT_EQ(hex(face), "C0C0C0") << "the button's face";
}

// Escape and the close box give the same answer within a question, but the value differs between
// questions: -1 where there is a Cancel button, 0 for yes/no. The yes/no dialog has no middle
// button, so a click at x 200 leaves it open and the following click on the left answers 1.
TEST_F(Dialogs, QuestionsAnswerByButtonKeyAndCloseBox) {
  struct Case {
    const char *what;
    Question q;
    // Fills a fresh driver for each case; run() calls it before the question opens.
    std::function<void(ModalDriver &)> steps;
    int want;
  } cases[] = {
      {"okay/cancel Enter", dialog_okay_cancel, [](ModalDriver &d) { d.key(HOST_KEY_ENTER); }, 1},
      {"okay/cancel Escape", dialog_okay_cancel, [](ModalDriver &d) { d.key(HOST_KEY_ESCAPE); }, -1},
      {"okay/cancel close", dialog_okay_cancel, [](ModalDriver &d) { d.close(); }, -1},
      {"okay/cancel Okay", dialog_okay_cancel, [](ModalDriver &d) { d.click(LEFT_X, BUTTONS_Y); }, 1},
      {"okay/cancel Cancel", dialog_okay_cancel, [](ModalDriver &d) { d.click(RIGHT_X, BUTTONS_Y); }, -1},
      {"yes/no Enter", dialog_yes_no, [](ModalDriver &d) { d.key(HOST_KEY_ENTER); }, 1},
      {"yes/no Escape", dialog_yes_no, [](ModalDriver &d) { d.key(HOST_KEY_ESCAPE); }, 0},
      {"yes/no close", dialog_yes_no, [](ModalDriver &d) { d.close(); }, 0},
      {"yes/no No", dialog_yes_no, [](ModalDriver &d) { d.click(RIGHT_X, BUTTONS_Y); }, 0},
      {"yes/no/cancel middle", dialog_yes_no_cancel, [](ModalDriver &d) { d.click(MIDDLE_X, BUTTONS_Y); }, 0},
      {"yes/no/cancel Yes", dialog_yes_no_cancel, [](ModalDriver &d) { d.click(LEFT_X, BUTTONS_Y); }, 1},
      {"yes/no/cancel Escape", dialog_yes_no_cancel, [](ModalDriver &d) { d.key(HOST_KEY_ESCAPE); }, -1},
      {"yes/no/cancel close", dialog_yes_no_cancel, [](ModalDriver &d) { d.close(); }, -1},
      {"a click between the buttons", dialog_yes_no,
       [](ModalDriver &d) { d.click(MIDDLE_X, BUTTONS_Y).click(LEFT_X, BUTTONS_Y); }, 1},
      {"other keys do nothing", dialog_yes_no_cancel,
       [](ModalDriver &d) { d.key(HOST_KEY_A).key(HOST_KEY_SPACE).click(RIGHT_X, BUTTONS_Y); }, -1},
  };
  for (const Case &c : cases) EXPECT_EQ(run(c.q, c.steps), c.want) << c.what;
}

// The answer follows from the label of the clicked button, not from its place: "Create" and
// "Overwrite" give 1, while labels without a meaning of their own, such as "Maybe" and "Never",
// give the caller's default, here 7.
TEST_F(Dialogs, RunTakesTheCallersLabelsAndDefault) {
  struct Case {
    const char *left, *middle, *right;
    int default_result;
    int click_x;
    int want;
  } cases[] = {
      {"Create", nullptr, "Cancel", -1, LEFT_X, 1},
      {"Overwrite", nullptr, "Cancel", -1, LEFT_X, 1},
      {nullptr, "Cancel", nullptr, -1, MIDDLE_X, -1},
      {"Maybe", nullptr, "Never", 7, LEFT_X, 7},
      {"Maybe", nullptr, "Never", 7, RIGHT_X, 7},
  };
  for (const Case &c : cases) {
    ModalDriver driver(app);
    driver.click(c.click_x, BUTTONS_Y);
    EXPECT_EQ(dialog_run(app, "T", "x", c.left, c.middle, c.right, c.default_result), c.want)
        << (c.left ? c.left : c.middle);
    EXPECT_FALSE(driver.ran_out());
  }
  // A null label stands for nothing chosen and yields the default; the value 5 is used since no
  // known label gives it.
  EXPECT_EQ(dialog_result(nullptr, 5), 5);
  EXPECT_EQ(dialog_result("Yes", 5), 1);
  EXPECT_EQ(dialog_result("No", 5), 0);
  EXPECT_EQ(dialog_result("Okay", 5), 1);
  EXPECT_EQ(dialog_result("okay", 5), 5) << "labels are compared exactly";
}

TEST_F(Dialogs, LongTextMakesTheWindowTallerUpToACap) {
  Font *font = font_default(app);
  ASSERT_NE(font, nullptr);
  // The line height is measured rather than written down, so the expected window height follows
  // the font in use. The font is released at once, as just the number is needed.
  const int line = font_size(font);
  font_release(font);
  std::string ten;
  // No newline after the tenth line, so the text has exactly ten lines and the expected height is
  // 10 * line + 50.
  for (int i = 1; i <= 10; i++) ten += "line " + std::to_string(i) + (i < 10 ? "\n" : "");
  std::string many;
  // At a 16-pixel line sixty lines would need 60 * 16 + 50 = 1010 pixels, far past the cap of 450.
  for (int i = 0; i < 60; i++) many += "more\n";
  struct Case {
    const std::string &text;
    int height;
  } cases[] = {
      {ten, 10 * line + 50},  // 210 at a 16-pixel line
      {many, 450},
  };
  for (const Case &c : cases) {
    Rect area{};
    int left_y = 0, middle_y = 0, right_x = 0;
    ModalDriver driver(app);
    driver
        .then([&](Window *top) {
          area = win_area(top);
          const DialogData *d = dialog_data(top);
          left_y = d->left->y;
          middle_y = d->middle->y;
          right_x = d->right->x;
          // The buttons move down with the bottom edge: their top is at height - 35 and they are
          // 30 high, so height - 20 is their middle. For a height of 210 that is a top of 175 and
          // a click at 190.
          host_inject_click(top->host_part.window, HOST_BUTTON_LEFT, 200, c.height - 20, 0);
        });
    EXPECT_EQ(dialog_yes_no_cancel(app, "Long", c.text.c_str()), 0) << "the middle button at the new bottom";
    EXPECT_FALSE(driver.ran_out());
    EXPECT_EQ(area.height, c.height);
    EXPECT_EQ(area.width, 400);
    EXPECT_EQ(left_y, c.height - 35);
    EXPECT_EQ(middle_y, c.height - 35);
    // The right button keeps 10 pixels to the edge: 400 - 80 - 10 = 310.
    EXPECT_EQ(right_x, 310);
  }
}

TEST_F(Dialogs, ResizingLaysTheButtonsOut) {
  // Built without running the dialog's loop, so no driver is needed, and the test must delete the
  // window itself.
  Window *w = dialog_window_new(app, "T", "x", "Okay", "No", "Cancel");
  ASSERT_NE(w, nullptr);
  win_set_size(w, rect_set(0, 0, 300, 200));
  // The resize handler is called directly, since no loop runs here to deliver an event, and the
  // new layout must be in place before the positions are read.
  if (w->on_resize) w->on_resize(w);
  const DialogData *d = dialog_data(w);
  // At 300 x 200 the left button sits 10 from the edge, the middle one at (300 - 80) / 2 = 110 and
  // the right one at 300 - 90 = 210, all with their top at 200 - 35 = 165.
  EXPECT_EQ(d->left->x, 10);
  EXPECT_EQ(d->left->y, 165);
  EXPECT_EQ(d->middle->x, 110);
  EXPECT_EQ(d->right->x, 210);
  dialog_window_del(w);
  EXPECT_EQ(app->window_count, 0);
}

// 99 is no answer of a yes/no dialog, so it shows whether the inner dialog ran at all.
int opened_inside = 99;
App *nested_app = nullptr;
// The button takes a plain function that cannot capture anything, so the App and the answer pass
// through these two globals.
void open_inner(Control *) { opened_inside = dialog_yes_no(nested_app, "Inner", "Inside?"); }

// The first step clicks the main window while the outer dialog waits. The button's handler then
// opens the inner dialog from within the outer one's loop, and the same driver goes on to serve
// both. The inner dialog has to be answered before the outer one can return, which the order
// Outer, Inner, Outer shows.
TEST_F(Dialogs, OtherWindowsStayLiveAndNestedDialogsReturnFirst) {
  Window *main = shown_window(200, 100);
  button_create(main, 10, 10, 80, 30, "Open", open_inner);
  drain();
  nested_app = app;
  // Set again here so that a repeated run cannot pass on the value left by an earlier one.
  opened_inside = 99;
  ModalDriver driver(app);
  driver
      .then([&](Window *) { host_inject_click(main->host_part.window, HOST_BUTTON_LEFT, 20, 20, 0); })
      .click(LEFT_X, BUTTONS_Y)   // "Yes" of the inner dialog
      .key(HOST_KEY_ESCAPE);      // "Cancel" of the outer one
  EXPECT_EQ(dialog_okay_cancel(app, "Outer", "Wait"), -1);
  EXPECT_EQ(opened_inside, 1) << "the other window's button opened a dialog meanwhile";
  EXPECT_EQ(driver.tops(), (std::vector<std::string>{"Outer", "Inner", "Outer"}));
  // The one window left is the main window; both dialogs are gone.
  EXPECT_EQ(app->window_count, 1);
}

TEST_F(Dialogs, FatalBeepsShowsErrorAndExitsWithTwo) {
  // dialog_fatal ends the process, so nothing can be checked after it. The step prints what it saw
  // to standard error instead, and the pattern is matched against that text along with the exit
  // code.
  KR_EXPECT_EXIT(
      {
        const int beeps = host_headless_beeps();
        ModalDriver driver(app);
        driver.then([&](Window *top) {
          // The beeps are counted from the value taken before the call, and they must already have
          // sounded when the dialog is up.
          std::fprintf(stderr, "title %s beeps %d text %s\n", win_get_title(top), host_headless_beeps() - beeps,
                       dialog_data(top)->text);
          // Dismisses the error dialog; dialog_fatal waits for that before it exits.
          host_inject_click(top->host_part.window, HOST_BUTTON_LEFT, MIDDLE_X, BUTTONS_Y, 0);
        });
        dialog_fatal(app, "Out of missiles");
      },
      ::testing::ExitedWithCode(2), "title Error beeps 1 text Out of missiles");
}

// The anchors at both ends require the message to be the whole of the standard error output.
TEST(DialogFatal, WithoutAppWritesToStandardErrorAndExitsWithTwo) {
  KR_EXPECT_EXIT(dialog_fatal(nullptr, "no screen"), ::testing::ExitedWithCode(2), "^Error: no screen\n$");
}

// --- the console form ----------------------------------------------------------

#ifdef __linux__
struct Console {
  // What the child printed before the first '=', that is, its questions.
  std::string out;
  // One answer for each ask, in the order they were asked.
  std::vector<int> results;
};

// Runs the asks in a child whose standard input holds `input`; their
// results come back as the child's output after its questions.
Console on_console(const std::string &input, const std::vector<std::function<int()>> &asks) {
  // Index 0 of a pipe is its read end and 1 its write end: the child reads from in[0] and writes
  // to out[1].
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  // The whole input is written before there is a reader, so it must fit in the pipe's buffer; a
  // longer one would block here for good.
  EXPECT_EQ(write(in[1], input.data(), input.size()), ssize_t(input.size()));
  // Closed before the fork so that no copy of the write end survives in the child, which would
  // otherwise never see the end of its input.
  close(in[1]);
  // Output still buffered at the fork would be copied into the child and come out a second time,
  // on its pipe.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(out[0]);
    // Answers are gathered and printed after the last question, as in "=0=1=0", so that the first
    // '=' separates questions from answers. A question text must therefore not contain that sign.
    std::string results;
    for (const auto &ask : asks) results += "=" + std::to_string(ask());
    std::printf("%s", results.c_str());
    // _exit does not flush the standard streams, so this is done by hand. _exit also keeps the
    // child from running the exit handlers inherited from the test program.
    std::fflush(stdout);
    _exit(0);
  }
  close(in[0]);
  // While the parent holds this write end, read() would never report the end of the output.
  close(out[1]);
  std::string all;
  char buf[512];
  // Reads to the end before waiting for the child, since a child stuck on a full pipe would never
  // exit.
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) all.append(buf, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Console c;
  const size_t mark = all.find('=');
  c.out = all.substr(0, mark);
  // Each pass takes the text between one '=' and the next. In "=0=1" the first pass has p = 0 and
  // next = 2 and reads "0"; the second finds no further sign, reads the rest and ends the loop.
  // Negative answers work too, as stoi accepts the minus.
  for (size_t p = mark; p != std::string::npos && p < all.size();) {
    const size_t next = all.find('=', p + 1);
    c.results.push_back(std::stoi(all.substr(p + 1, next == std::string::npos ? next : next - p - 1)));
    p = next;
  }
  return c;
}

// A null App sends the question to the console.
int ask_yes_no() { return dialog_yes_no(nullptr, "Quit", "Leave the war?"); }

#endif

TEST(DialogConsole, YesNoWithoutAppAsksOnTheConsole) {
  KR_TEST_LINUX_ONLY("the console is driven through a forked child");
#ifdef __linux__
  // Leading blanks are skipped and the next character decides, compared with its case: "  Y" is a
  // yes, "y" is not. An empty line, an unknown letter or the end of the input gives the default 0.
  struct Case {
    const char *input;
    int want;
  } cases[] = {
      {"  Y\n", 1}, {"N\n", 0}, {"y\n", 0}, {"\n", 0}, {"", 0}, {"\tYes please\n", 1}, {"Xyz\n", 0}, {"N", 0},
  };
  for (const Case &c : cases) {
    const Console got = on_console(c.input, {ask_yes_no});
    EXPECT_EQ(got.out, "Quit: Leave the war?(Yes,No)\n") << "input " << c.input;
    EXPECT_EQ(got.results, std::vector<int>{c.want}) << "input " << c.input;
  }
#endif
}

TEST(DialogConsole, TheRestOfTheLineIsSkipped) {
  KR_TEST_LINUX_ONLY("the console is driven through a forked child");
#ifdef __linux__
  // The first ask takes the "N" and drops the rest of its line, including the "Y" in it, so the
  // second reads the next line. All three run in one child and thus share its buffered input.
  const Console got = on_console("Nope, Y\nY\n", {ask_yes_no, ask_yes_no, ask_yes_no});
  EXPECT_EQ(got.results, (std::vector<int>{0, 1, 0})) << "the third finds the end of the input";
#endif
}

TEST(DialogConsole, LabelsCloseUpAndAnswerByPosition) {
  KR_TEST_LINUX_ONLY("the console is driven through a forked child");
#ifdef __linux__
  App no_display{};
  // An App whose host is 0 has no display and is handled on the console like a null one.
  no_display.host = 0;
  App *app = &no_display;
  // On the console the answer goes by position among the labels present: first 1, second 0, third
  // -1. So "Cancel" gives 0 in okay/cancel but -1 in yes/no/cancel, whereas the window form gives
  // -1 for both. A missing label takes no place: with a null left label, "Quit" is first and
  // "Stay" second. With no labels at all the default comes back.
  struct Case {
    std::function<int()> ask;
    const char *input;
    const char *out;
    int want;
  } cases[] = {
      {[app] { return dialog_okay_cancel(app, "Save", "Sure?"); }, "C\n", "Save: Sure?(Okay,Cancel)\n", 0},
      {[app] { return dialog_okay_cancel(app, "Save", "Sure?"); }, "O\n", "Save: Sure?(Okay,Cancel)\n", 1},
      {[app] { return dialog_yes_no_cancel(app, "A", "b"); }, "C\n", "A: b(Yes,No,Cancel)\n", -1},
      {[app] { return dialog_message(app, "Note", "Hi"); }, "O\n", "Note: Hi(Okay)\n", 1},
      {[] { return dialog_run(nullptr, "T", "x", nullptr, "Quit", "Stay", 5); }, "S\n", "T: x(Quit,Stay)\n", 0},
      {[] { return dialog_run(nullptr, "T", "x", nullptr, nullptr, nullptr, 5); }, "Q\n", "T: x\n", 5},
      {[] { return dialog_console("T", "two\nlines", "A", nullptr, "B", 3); }, "B\n", "T: two\nlines(A,B)\n", 0},
  };
  for (const Case &c : cases) {
    const Console got = on_console(c.input, {c.ask});
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.results, std::vector<int>{c.want}) << c.out;
  }
#endif
}

}  // namespace
