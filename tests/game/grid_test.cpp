// Map area: the cell grid, pictures from the program's archive, and the
// compositor painting a list of pictures onto a headless window.
#include <gtest/gtest.h>

#include "../app/app_fixture.h"
#include "archive.h"
#include "bitmap.h"
#include "game_fixture.h"
#include "graphics.h"
#include "grid.h"
#include "image.h"
#include "mem.h"

#include <string>
#include <vector>

namespace {

CellGrid *game_grid() {
  static CellGrid g;
  // Nine cells across 450 pixels make each cell 50 wide and 50 high. The grid spans x 318 to 767
  // and y 80 to 529, which is where the edge cases below come from.
  grid_setup(&g, 318, 80, 450, 450, 9, 9);
  return &g;
}

TEST(Grid, PointsFallInTheCellWhoseLeftAndTopEdgesTheyTouch) {
  // A cell owns its left and top edges but not the next cell's: x 367 is 49 pixels in and gives
  // column 0, while 368 is 50 in and gives column 1. The first x past the grid is 318 + 450 = 768.
  // A point outside sets both row and column to -1, even when one of them would fit.
  struct Case { int x, y, row, col; } cases[] = {
      {318, 80, 0, 0},   {367, 129, 0, 0}, {368, 80, 0, 1}, {318, 130, 1, 0},
      {767, 529, 8, 8},  {317, 80, -1, -1}, {318, 79, -1, -1}, {768, 100, -1, -1},
      {400, 530, -1, -1}, {-5, -5, -1, -1},
  };
  for (const Case &c : cases) {
    // 7 is not expected by any case, so a call that left its outputs untouched would fail.
    int r = 7, k = 7;
    grid_cell_at(game_grid(), c.x, c.y, &r, &k);
    EXPECT_EQ(r, c.row) << "point " << c.x << "," << c.y;
    EXPECT_EQ(k, c.col) << "point " << c.x << "," << c.y;
  }
  // The arguments are row then column, so the 3 moves x by 150 and the 2 moves y by 100.
  Rect cell = grid_cell_rect(game_grid(), 2, 3);
  EXPECT_EQ(cell.x, 318 + 150);
  EXPECT_EQ(cell.y, 80 + 100);
  EXPECT_EQ(cell.width, 50);
  EXPECT_EQ(cell.height, 50);
}

TEST(Grid, LayoutClampsRowsColumnsAndOrigin) {
  CellGrid *g = static_cast<CellGrid *>(mem_alloc_zero(sizeof(CellGrid)));
  // Each bad value is pulled to the nearest allowed one: the negative origin to 0, no rows to 1
  // row, and 200 columns to GRID_MAX.
  grid_setup(g, -10, -20, 100, 60, 0, 200);
  EXPECT_EQ(g->rows, 1);
  EXPECT_EQ(g->cols, GRID_MAX);
  Rect first = grid_cell_rect(g, 0, 0), last = grid_cell_rect(g, 0, GRID_MAX - 1);
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(first.y, 0);
  EXPECT_EQ(first.height, 60);
  EXPECT_EQ(first.width, 100 / GRID_MAX);
  // The cell width is a whole number of pixels, rounded down. Columns are placed by that rounded
  // width, so any remainder is left over at the right edge instead of being spread among the
  // cells.
  EXPECT_EQ(last.x, (GRID_MAX - 1) * (100 / GRID_MAX));
  mem_free(g);
}

// A 1 x 1 GIF whose one pixel is red.
const std::string RED_GIF("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          35);

// Builds the archive as the data of the members, then a directory, then a tail. The data has a
// zero byte after each member, and the directory holds name and decimal size, each ended by a zero
// byte. A 35-byte "red.gif" takes 36 bytes of data and 8 + 3 = 11 bytes of directory.
std::string archive_of(const std::vector<std::pair<std::string, std::string>> &members) {
  std::string data, dir;
  for (const auto &[name, bytes] : members) {
    data += bytes + std::string(1, '\0');
    dir += name + std::string(1, '\0') + std::to_string(bytes.size()) + std::string(1, '\0');
  }
  // The directory size is written without the zero byte that follows the directory; counting it
  // would shift the place where a reader looks for the directory's start.
  return data + dir + std::string(1, '\0') + std::to_string(dir.size()) + std::string(1, '\0') +
         ARCHIVE_TRAILER;
}

class Compositor : public HeadlessApp {
 protected:
  // The bitmap stays owned by the fixture, which deletes it in TearDown, so a test must not delete
  // it as well.
  Bitmap *solid(int w, int h, Colour c) {
    Bitmap *b = bitmap_new(win, w, h);
    Graphics *g = gr_new_bitmap(b);
    gr_set_colour(g, c);
    g->fill_rect(g, 0, 0, w, h);
    gr_del(g);
    made.push_back(b);
    return b;
  }
  void SetUp() override {
    HeadlessApp::SetUp();
    win = shown_window(300, 200);
    drain();
  }
  void TearDown() override {
    // The bitmaps were made for win, so they go before the base class ends what it set up.
    for (Bitmap *b : made) bitmap_del(b);
    HeadlessApp::TearDown();
  }
  uint32_t at(int x, int y) { return pixel(win, x, y); }
  Window *win = nullptr;
  std::vector<Bitmap *> made;
};

TEST_F(Compositor, PaintsActiveEntriesInOrderAndCopiesOnlyDirtyCells) {
  static BlitList list;
  // The list is static and keeps its contents between runs of the test, so it is emptied first.
  list = BlitList{};
  list.origin_x = 20;
  list.origin_y = 30;
  list.width = list.height = 100;
  // Positions are relative to the list's origin, and the size is taken from the bitmap. The last
  // argument is the active flag.
  blts_add(&list.entries[0], solid(100, 100, colour_rgb(255, 0, 0)), 0, 0, 1);
  blts_add(&list.entries[1], solid(50, 50, colour_rgb(0, 0, 255)), 50, 0, 1);
  blts_add(&list.entries[2], solid(50, 50, colour_rgb(0, 255, 0)), 0, 50, 0);
  blts_add(&list.entries[3], solid(50, 50, colour_rgb(255, 255, 0)), 50, 0, 1);
  // Yellow lies exactly over blue and was added as active. Clearing the flag afterwards must be
  // enough to hide it, so the flag has to be read when painting.
  list.entries[3].active = 0;
  list.count = 4;
  EXPECT_EQ(list.entries[1].width, 50);
  EXPECT_EQ(list.entries[1].height, 50);

  Graphics *g = gr_new_window(win);
  ASSERT_EQ(upd_scrn(win, g, &list), nullptr);
  // Window point (25, 35) less the origin (20, 30) is canvas point (5, 5), where only red lies.
  EXPECT_EQ(hex(at(25, 35)), hex(RGB_RED));
  EXPECT_EQ(hex(at(75, 35)), hex(RGB_BLUE)) << "later entries cover earlier ones";
  EXPECT_EQ(hex(at(25, 85)), hex(RGB_RED)) << "an inactive entry is not painted";
  EXPECT_EQ(hex(at(19, 35)), hex(RGB_WHITE)) << "nothing left of the origin";
  EXPECT_EQ(hex(at(120, 35)), hex(RGB_WHITE)) << "nothing beyond the canvas";

  // Switch the blue picture off and the green one on, but copy only the
  // bottom-left cell: the top-right cell keeps its old picture on screen.
  list.entries[1].active = 0;
  list.entries[2].active = 1;
  list.ndirty = 1;
  // Dirty rectangles use canvas coordinates too. This one covers window x 20 to 69 and y 80 to
  // 129, so it holds (25, 85) but not (75, 35).
  list.dirty[0] = Rect{0, 50, 50, 50};
  ASSERT_EQ(upd_scrn(win, g, &list), nullptr);
  EXPECT_EQ(hex(at(25, 85)), hex(RGB_GREEN));
  EXPECT_EQ(hex(at(75, 35)), hex(RGB_BLUE));
  // With no dirty rectangles the whole canvas is copied, and the removal of blue finally reaches
  // the window.
  list.ndirty = 0;
  ASSERT_EQ(upd_scrn(win, g, &list), nullptr);
  EXPECT_EQ(hex(at(75, 35)), hex(RGB_RED));
  gr_del(g);
}

TEST_F(Compositor, DrawBitmapAtCopiesTheWholePicture) {
  Graphics *g = gr_new_window(win);
  draw_bitmap_at(g, 10, 20, solid(30, 40, colour_rgb(0, 0, 255)));
  gr_del(g);
  EXPECT_EQ(hex(at(10, 20)), hex(RGB_BLUE));
  // A 30 x 40 picture at (10, 20) ends at 10 + 29 = 39 and 20 + 39 = 59; the next column and row
  // must stay white.
  EXPECT_EQ(hex(at(39, 59)), hex(RGB_BLUE));
  EXPECT_EQ(hex(at(40, 59)), hex(RGB_WHITE));
  EXPECT_EQ(hex(at(39, 60)), hex(RGB_WHITE));
}

TEST_F(Compositor, PicturesComeFromTheProgramsArchiveOrGiveAReason) {
  TempDir dir;
  const std::string prog = dir.file("prog");
  // A member of no bytes right before an intact picture.
  write_text(prog, archive_of({{"main.exe", "PROGRAM"}, {"empty.gif", ""}, {"red.gif", RED_GIF},
                               {"bad.gif", "GIF89a-not-really"}}));
  const char *reason = nullptr;
  Image *im = load_picture_image(prog.c_str(), "red.gif", &reason);
  ASSERT_NE(im, nullptr) << (reason ? reason : "");
  EXPECT_EQ(im->width, 1);
  EXPECT_EQ(im->height, 1);
  image_free(im);

  Bitmap *b = load_picture_bitmap(win, prog.c_str(), "red.gif", &reason);
  ASSERT_NE(b, nullptr) << (reason ? reason : "");
  Graphics *g = gr_new_window(win);
  draw_bitmap_at(g, 5, 5, b);
  gr_del(g);
  EXPECT_EQ(hex(at(5, 5)), hex(RGB_RED));
  // This bitmap did not come from solid, so TearDown does not know it and the test deletes it.
  bitmap_del(b);

  // A program or member that cannot be found gives "opening"; a member that is found but holds no
  // usable picture gives "reading".
  struct Case { const char *program, *name, *reason; } cases[] = {
      {prog.c_str(), "none.gif", "Error opening Image resource none.gif"},
      {prog.c_str(), "empty.gif", "Error reading Image resource empty.gif"},
      {prog.c_str(), "bad.gif", "Error reading Image resource bad.gif"},
      {"/nonexistent/prog", "red.gif", "Error opening Image resource red.gif"},
  };
  for (const Case &c : cases) {
    // Cleared so that the reason of the previous case cannot pass for this one.
    reason = nullptr;
    EXPECT_EQ(load_picture_bitmap(win, c.program, c.name, &reason), nullptr) << c.name;
    ASSERT_NE(reason, nullptr) << c.name;
    EXPECT_STREQ(reason, c.reason);
  }
}

// A picture cut anywhere before the end of its pixel data fails as damaged,
// even with an intact picture right after it in the archive; what follows
// the pixel data (the terminator and ';') is not needed to show it.
TEST_F(Compositor, ACutPictureMemberFailsAsDamaged) {
  TempDir dir;
  const std::string prog = dir.file("prog");
  // The last two bytes are not needed: of 35 bytes, cuts to 32 or fewer must fail and 33, 34 and
  // 35 must load.
  const size_t data_end = RED_GIF.size() - 2;
  for (size_t n = 1; n <= RED_GIF.size(); n++) {
    write_text(prog, archive_of({{"main.exe", "PROGRAM"}, {"cut.gif", RED_GIF.substr(0, n)}, {"red.gif", RED_GIF}}));
    const char *reason = nullptr;
    Image *im = load_picture_image(prog.c_str(), "cut.gif", &reason);
    if (n < data_end) {
      EXPECT_EQ(im, nullptr) << "cut after " << n << " bytes";
      EXPECT_STREQ(reason, "Error reading Image resource cut.gif") << "cut after " << n << " bytes";
    } else {
      ASSERT_NE(im, nullptr) << "cut after " << n << " bytes: " << (reason ? reason : "");
      EXPECT_EQ(im->rows8[0][0], 0) << "the one pixel, red";
    }
    // This also runs after the failed loads, so image_free has to accept a null pointer.
    image_free(im);
  }
}

}  // namespace
