// The App: start-up without a program path, the main loop's end, timers,
// the modal mouse wait and the clipboard's line ends.
#include "portable.h"
#include <cstring>

#include "app_fixture.h"
#include "file.h"
#include "input.h"
#include "os.h"
#include "utf8.h"

namespace {

// Timer callbacks get nothing but the Timer, so the count goes through this shared variable, and a
// test that reads it must set it to 0 first.
int fired = 0;
void count_fire(Timer *) { fired++; }

TEST_F(HeadlessApp, StartsWithoutArgumentsWithNoProgramPath) {
  EXPECT_STREQ(app->program_path, "");
  EXPECT_EQ(app->has_archive, 0);
  EXPECT_EQ(app->screen.width, 1024);
  EXPECT_EQ(app->screen.height, 768);
  EXPECT_GT(app->screen_mm.width, 0);
}

// "./" drops out and "sub/.." cancels, which leaves "prog". The expected string joins it to the
// folder with nothing between, so it relies on dir_current ending in a separator.
TEST_F(HeadlessApp, RelativeProgramPathBecomesAbsolute) {
  char name[] = "./sub/../prog";
  char *argv[] = {name, nullptr};
  App *other = app_new(1, argv);
  char *cwd = dir_current();
  const std::string expected = std::string(cwd) + "prog";
  EXPECT_EQ(std::string(other->program_path), expected);
  EXPECT_EQ(other->has_archive, 0);
  string_free(cwd);
  app_del(other);
}

// A program started by its full host path finds itself there, not under
// the current folder.
TEST_F(HeadlessApp, ProgramStartedByItsFullHostPathFindsItselfThere) {
  // Where the separator is a backslash, "Z:" makes the path absolute and its separators come back
  // as forward slashes. Elsewhere the whole string is an ordinary relative name, appended to the
  // current folder unchanged.
  const bool kDrives = os_separator() == '\\';
  char name[] = "Z:\\games\\kettlerain.exe";
  char *argv[] = {name, nullptr};
  App *other = app_new(1, argv);
  char *cwd = dir_current();
  EXPECT_EQ(std::string(other->program_path),
            kDrives ? std::string("Z:/games/kettlerain.exe") : std::string(cwd) + "Z:\\games\\kettlerain.exe");
  string_free(cwd);
  app_del(other);
}

TEST_F(HeadlessApp, HidingTheLastWindowInACallbackEndsTheLoopAfterThatStep) {
  Window *w = shown_window();
  // Pending paints must go first, or the next app_do_event would not be the one that handles the
  // close.
  drain();
  host_post_message(w->host_part.window, HOST_MSG_CLOSE, 0, 0);
  EXPECT_EQ(app_do_event(app), 1);  // the close hides the window
  EXPECT_EQ(app->visible_count, 0);
  EXPECT_EQ(app_do_event(app), 0);
}

TEST_F(HeadlessApp, TimerKeepsTheLoopRunningWithoutWindows) {
  fired = 0;
  app_new_timer(app, count_fire, 100);
  for (int i = 0; i < 3; i++) EXPECT_EQ(app_do_event(app), 1);
  EXPECT_GE(fired, 1);
}

TEST_F(HeadlessApp, TimerFiresOnceAfterALongGapAndAgainOnTheNextPass) {
  fired = 0;
  Timer *t = app_new_timer(app, count_fire, 1000);
  // A new timer has nothing left to wait, so the first pass fires it at once and only then does
  // the 1000 ms period start.
  EXPECT_EQ(t->left, 0);
  ASSERT_EQ(app_run_timers(app), 1);
  EXPECT_EQ(fired, 1);
  EXPECT_GT(t->left, 900);  // 1000 less the first pass
  host_sleep(10000);        // ten periods pass unseen
  app_run_timers(app);
  EXPECT_EQ(fired, 2) << "missed periods must not fire one by one";
  // About 1000 - 10000 would leave a debt of nine periods. It is cut to 0, so one more pass fires
  // at once and the normal period then resumes.
  EXPECT_EQ(t->left, 0);
  app_run_timers(app);
  EXPECT_EQ(fired, 3);
  EXPECT_GT(t->left, 900);
}

TEST_F(HeadlessApp, TickThatWrapsCountsAsFiveMilliseconds) {
  fired = 0;
  host_sleep(1u << 31);  // far from 0, so that going back below the last tick cannot wrap too
  Timer *t = app_new_timer(app, count_fire, 100000);
  app_run_timers(app);
  const int left = t->left;
  // On a 32-bit clock, adding 2^32 - 1001 equals going back 1001 ms. A plain unsigned difference
  // would be over four billion and fire the timer; counting 5 keeps it waiting.
  host_sleep(0xFFFFFFFFu - 1000);  // the tick comes back below the last one
  app_run_timers(app);
  EXPECT_EQ(t->left, left - 5);
  EXPECT_EQ(fired, 1);
}

Timer *second = nullptr;
// Deletes both a timer still to come in the pass and the one now firing, so app_run_timers must
// not touch either after the callback returns.
void delete_other(Timer *t) {
  fired++;
  if (second) {
    app_del_timer(second);
    second = nullptr;
  }
  app_del_timer(t);
}

TEST_F(HeadlessApp, TimerCallbackMayDeleteTimers) {
  fired = 0;
  app_new_timer(app, delete_other, 10);
  second = app_new_timer(app, count_fire, 10);
  // The pass reports 1 although no timer survives it; only the next pass, with none to run,
  // reports 0.
  EXPECT_EQ(app_run_timers(app), 1);
  EXPECT_EQ(fired, 1) << "the deleted second timer must not fire";
  EXPECT_EQ(app->timer_count, 0);
  EXPECT_EQ(app_run_timers(app), 0);
}

TEST_F(HeadlessApp, GetMouseEventReturnsBitsAndPointAndReleases) {
  Window *w = shown_window();
  drain();
  host_inject_mouse_button(w->host_part.window, HOST_BUTTON_LEFT, 1, 30, 40);
  Point p{};
  EXPECT_EQ(app_get_mouse_event(app, &p), BUTTON_LEFT);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 40);
  w->grabbed = reinterpret_cast<Control *>(w);  // any marker: a release clears it
  host_inject_mouse_button(w->host_part.window, HOST_BUTTON_LEFT, 0, 31, 41);
  EXPECT_EQ(app_get_mouse_event(app, &p), 0);
  EXPECT_EQ(w->grabbed, nullptr);
  EXPECT_EQ(p.x, 31);
}

TEST_F(HeadlessApp, GetMouseEventEndsWhenTheLastWindowIsHidden) {
  Window *w = shown_window();
  drain();
  host_post_message(w->host_part.window, HOST_MSG_CLOSE, 0, 0);
  // The result 0 also means a release, so the -1 shows that the wait ended without a mouse event
  // and left the point alone.
  Point p{-1, -1};
  EXPECT_EQ(app_get_mouse_event(app, &p), 0);
  EXPECT_EQ(app->visible_count, 0);
  EXPECT_EQ(p.x, -1);
}

TEST_F(HeadlessApp, QuitEndsTheMouseWaitAndStaysForTheMainLoop) {
  Window *w = shown_window();
  drain();
  host_post_quit(0);
  Point p{};
  EXPECT_EQ(app_get_mouse_event(app, &p), 0);
  EXPECT_EQ(w->visible & 1, 1);
  EXPECT_EQ(app_do_event(app), 0) << "the loop outside sees the quit";
}

// Set only around win_show, so that a paint at another time runs no timers and adds nothing to the
// count.
App *painting_app = nullptr;
int timer_passes_in_paint = 0;
void run_timers_in_paint(Window *, Graphics *) {
  if (painting_app) timer_passes_in_paint += app_run_timers(painting_app);
}

TEST_F(HeadlessApp, TimerPassInsideAPaintReturns) {
  // The paint counts as a pending event that no peek can take away.
  app_new_timer(app, count_fire, 50);
  Window *w = win_new(app, 0, 0, 50, 50, "paint", 0);
  win_on_redraw(w, run_timers_in_paint);
  painting_app = app;
  timer_passes_in_paint = 0;
  // The paint happens inside this call, so no drain is needed before the count is read.
  win_show(w);
  painting_app = nullptr;
  EXPECT_EQ(timer_passes_in_paint, 1);
}

TEST_F(HeadlessApp, ClipboardLineEnds) {
  // A lone \n, a lone \r and the pair \r\n each become one \r\n; the pair must not be doubled.
  ASSERT_EQ(app_set_clipboard(app, "a\nb\rc\r\nd"), 1);
  EXPECT_STREQ(host_clipboard_get(), "a\r\nb\r\nc\r\nd");
  char *back = app_get_clipboard(app);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back, "a\nb\nc\nd");
  string_free(back);
}

TEST_F(HeadlessApp, ServicesReachTheHost) {
  const int beeps = host_headless_beeps();
  app_beep(app);
  EXPECT_EQ(host_headless_beeps(), beeps + 1);
  // Unsigned subtraction gives the right elapsed time even if the clock wraps between the two
  // reads.
  const uint32_t before = app_time();
  app_delay(app, 250);
  EXPECT_GE(app_time() - before, 250u);
  EXPECT_EQ(app_launch(app, "/bin/true --flag"), 1);
  EXPECT_STREQ(host_headless_launched(), "/bin/true --flag");
}

// Uses no fixture, since HeadlessApp asserts that a host started. The App still exists without
// one: its calls return 0 and it is deleted as usual.
TEST(AppWithoutHost, HasNoHostWhenNoWindowSystemStarts) {
  // A real-window backend with no video driver it can use.
  test_setenv("KR_HOST", "sdl");
  test_setenv("SDL_VIDEODRIVER", "none-such");
  App *app = app_new(0, nullptr);
  // Unset before the assertion, which would leave the test early on failure and let the setting
  // reach later tests.
  test_unsetenv("SDL_VIDEODRIVER");
  ASSERT_EQ(app->host, 0);
  EXPECT_EQ(app->screen.width, 0);
  EXPECT_EQ(app_set_clipboard(app, "x"), 0);
  EXPECT_EQ(app_do_event(app), 0);
  app_del(app);
}

}  // namespace
