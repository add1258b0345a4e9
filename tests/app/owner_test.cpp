// Which windows belong to the window they were opened from, and the icon the
// App hands to the host.
#include "app_fixture.h"

#include <vector>

namespace {

constexpr int kMainFlags = WIN_TITLE_BAR | WIN_SYSTEM_MENU | WIN_MINIMISE_BOX | WIN_MAXIMISE_BOX;
constexpr int kDialogFlags = WIN_TITLE_BAR | WIN_SYSTEM_MENU | WIN_DIALOG;

// The owner is settled when win_new runs. The windows in the loop are never shown, so main stays
// the active one for every row.
TEST_F(HeadlessApp, DialogsAndTitleLessWindowsBelongToTheActiveWindow) {
  Window *main = win_new(app, 50, 50, 300, 200, "main", kMainFlags);
  EXPECT_EQ(host_window_owner(main->host_part.window), host_window{}) << "the first window belongs to nobody";
  win_show(main);
  struct Case {
    const char *what;
    int flags;
    bool owned;
  } cases[] = {
      {"a dialog", kDialogFlags, true},
      {"a window without a title bar", 0, true},
      {"a second main window", kMainFlags, false},
  };
  for (const Case &c : cases) {
    Window *w = win_new(app, 80, 80, 120, 60, c.what, c.flags);
    host_window got = host_window_owner(w->host_part.window);
    EXPECT_EQ(got, c.owned ? main->host_part.window : host_window{}) << c.what;
    win_del(w);
  }
}

TEST_F(HeadlessApp, OwnerOfAWindowThatIsGoneIsNone) {
  Window *main = win_new(app, 50, 50, 300, 200, "main", kMainFlags);
  win_show(main);
  Window *dialog = win_new(app, 80, 80, 120, 60, "dialog", kDialogFlags);
  // Kept as a host handle so that the owner can be asked of the host directly after main is
  // deleted; the answer must be none, not a stale handle.
  host_window d = dialog->host_part.window;
  EXPECT_EQ(host_window_set_owner(d, d), 0) << "a window cannot own itself";
  win_del(main);
  EXPECT_EQ(host_window_owner(d), host_window{});
}

TEST_F(HeadlessApp, IconIsTakenOnlyWithSensibleSizes) {
  std::vector<uint32_t> px(64 * 64, 0xFF102030u);
  EXPECT_EQ(app_set_icon(app, px.data(), 64, 64), 1);
  // The size has to be refused before any pixel is read: px holds 64 * 64 = 4096 pixels, far fewer
  // than the 4,000,000 this call claims.
  EXPECT_EQ(app_set_icon(app, px.data(), 2000, 2000), 0) << "a picture too large for any title bar";
  // A null picture with zero sizes counts as a valid request, unlike the oversized one.
  EXPECT_EQ(app_set_icon(app, nullptr, 0, 0), 1) << "none goes back to the default";
}

}  // namespace
