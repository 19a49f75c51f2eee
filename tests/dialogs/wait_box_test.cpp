/*
 * Checks the wait box, which is drawn and left open without reading a key, and the message for a
 * disk error, which waits to be closed. show_wait_box leaves the handle of its window in the
 * global wait_box_window, through which the tests find the box and close it. report_disk_error
 * returns true and sets the global file_error for conditions it has a text for, and otherwise
 * leaves both screen and flag alone.
 */
#include "dialogs/wait_box.h"

#include <gtest/gtest.h>

#include "support/headless_fixture.h"
#include "support/screen_recorder.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

using platform::DiskError;

class WaitBox : public testing::HeadlessTest {};

TEST_F(WaitBox, SizeFollowsTheLinesAndTheLongestText) {
  struct Case {
    const char* line1;
    const char* line2;
    const char* line3;
    int row2, col1, col2;
  };
  // The box is centred on column 40 and reaches half the longest text, rounded down, plus 3 to
  // either side: 33 characters give 16 + 3 = 19, so columns 21 to 59. From row 6 it takes one row
  // per line and three more, so two lines end on row 10. An empty second or third line adds no row
  // here.
  const Case cases[] = {
      {"....Checking Programming Data....", "Please Wait", "", 10, 21, 59},  // 33 and 11 characters
      {"....Erasing data....", "", "", 9, 27, 53},
      {"....Saving....", "Please Wait", "< ESC : Abort >", 11, 30, 50},
      {"....Programming....", "Please Wait Approximately 4 Minutes", "< ESC: Abort >", 11, 20, 60},
      {"", "Please Wait", "", 10, 32, 48},  // an empty first line still counts as a row
  };
  for (const auto& c : cases) {
    // Closes the previous row's box, so the new one gets handle 1 again.
    ui_init();
    show_wait_box(c.line1, c.line2, c.line3);
    const WindowRecord* box = ui_window(wait_box_window);
    // The record is read through this pointer below, so a missing window must end the test.
    ASSERT_NE(box, nullptr) << c.line1;
    EXPECT_EQ(wait_box_window, 1);
    EXPECT_EQ(ui_current_window(), wait_box_window);
    EXPECT_EQ(box->row1, 6) << c.line1;
    EXPECT_EQ(box->row2, c.row2) << c.line1;
    EXPECT_EQ(box->col1, c.col1) << c.line1;
    EXPECT_EQ(box->col2, c.col2) << c.line1;
    EXPECT_LT(box->kind, 0) << "modal";
  }
  EXPECT_FALSE(term.starved());  // it never waits for a key
  EXPECT_EQ(term.pending(), 0u);
}

TEST_F(WaitBox, TwoLinesCentredBetweenEmptyRows) {
  show_wait_box("....Checking Programming Data....", "Please Wait", "");
  // Columns 20 to 60 hold the frame and the 39 columns between; entry 0 belongs to screen row 5.
  const char* expected[] = {
      "┌───────────────────────────────────────┐",  // row 5
      "│                                       │", "│   ....Checking Programming Data....   │",
      "│              Please Wait              │", "│                                       │",
      "│                                       │",
      "└───────────────────────────────────────┘",  // row 11
  };
  for (int r = 5; r <= 11; ++r) EXPECT_EQ(row(r, 20, 60), expected[r - 5]) << "row " << r;
  // Column 30 lies inside the first text line, which begins at column 24.
  EXPECT_EQ(cell(7, 30).fg, 0);
  EXPECT_EQ(cell(7, 30).bg, 7);
  ui_close_window(wait_box_window);
  EXPECT_EQ(row(7), std::string(80, ' '));
}

TEST_F(WaitBox, NothingWhenTenWindowsAreOpen) {
  // Occupies the windows 1 to 10, so that none is left for the wait box.
  for (int h = 1; h <= 10; ++h) ui_open_dialog_window(h, 3, 2, 4, 10);
  platform::Screen before = platform::screen();
  show_wait_box("....Loading....", "Please Wait", "");
  EXPECT_EQ(wait_box_window, 0);
  EXPECT_EQ(screen_difference(before), "");
}

class DiskErrorMessage : public testing::HeadlessTest {
 protected:
  testing::ScreenRecorder shown{term};
};

TEST_F(DiskErrorMessage, EachConditionItsBoxAndTheFlag) {
  struct Case {
    DiskError error;
    const char* text;
    int col2;
  };
  const Case cases[] = {
      {DiskError::disk_full, "Disk is full", 59},
      {DiskError::write_protected, "Disk is write-protected", 62},
      {DiskError::not_ready, "Disk is not ready", 55},
  };
  for (const auto& c : cases) {
    // Reset for each row, so that a true afterwards comes from this call and not from the previous
    // one.
    file_error = false;
    shown.clear();
    term.key(keys::esc);
    EXPECT_TRUE(report_disk_error(c.error));
    EXPECT_TRUE(file_error) << c.text;
    ASSERT_FALSE(shown.screens().empty());
    // The box: frame on rows 5 and 10, the text centred on row 6, Cancel on row 9.
    std::string frame_top = shown.row(5, 34, c.col2 + 1);
    // The row is UTF-8 text and a frame character takes three bytes, so the first and last three
    // bytes are the two corners.
    EXPECT_EQ(frame_top.substr(0, 3), "┌") << c.text;
    EXPECT_EQ(frame_top.substr(frame_top.size() - 3), "┐") << c.text;
    EXPECT_NE(shown.row(6, 35, c.col2).find(c.text), std::string::npos) << shown.row(6);
    EXPECT_NE(shown.row(9, 35, c.col2).find("< Cancel >"), std::string::npos) << shown.row(9);
    EXPECT_EQ(shown.row(5, c.col2 + 2, c.col2 + 2), " ") << "the box ends at column " << c.col2 + 1;
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(DiskErrorMessage, OtherFailuresShowNothing) {
  for (DiskError error : {DiskError::none, DiskError::other}) {
    file_error = false;
    EXPECT_FALSE(report_disk_error(error));
    EXPECT_FALSE(file_error);
  }
  EXPECT_TRUE(shown.screens().empty());
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
