/*
 * Runs the data check through its dialogs on a terminal without a screen and compares what is left
 * behind: the result, the reference step, the current channel, the windows and the text shown. The
 * fixture plays the caller's part, from wait box to outcome, while a recorder keeps the screens. A
 * single table-driven test goes through a pass and two refusals. The model and window state are
 * global, so each case resets them, and the key that answers a message is queued before the check
 * starts.
 */
#include "transfer/data_check_alert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/wait_box.h"
#include "image/image_fixtures.h"
#include "support/headless_fixture.h"
#include "support/screen_recorder.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

using testing::channel_table;
using testing::ChannelFrequencies;

class DataCheckDialog : public qm590::testing::HeadlessTest {
 protected:
  DataCheckDialog() { testing::reset_program_state(); }
  ~DataCheckDialog() override { testing::reset_program_state(); }

  // Where a text stands on the last screen shown: row and column, 0 when absent.
  std::pair<int, int> shown_at(const std::string& text) const {
    for (int r = 1; r <= platform::screen_rows; ++r) {
      const auto at = shown.row(r).find(text);
      // find() counts from 0 and the screen from 1, so a text at the left edge gives column 1 and
      // 0 is free to mean absent.
      if (at != std::string::npos) return {r, static_cast<int>(at) + 1};
    }
    return {0, 0};
  }

  // The check as Program's dialogs run it: in its wait box, the step kept,
  // then the outcome shown.
  static int16_t check_in_dialogs() {
    show_wait_box("....Checking Programming Data....", "Please Wait", "");
    const DataCheck check = check_data(programming_data);
    keep_reference_step(check);
    show_data_check_result(check);
    return check.result;
  }

  testing::ScreenRecorder shown{term};
};

TEST_F(DataCheckDialog, Outcomes) {
  struct Message {
    std::string line;
    int row1, col1, row2, col2;  // the box it must lie in
  };
  struct Case {
    std::string name;
    int16_t band;
    std::vector<ChannelFrequencies> channels;
    int16_t result;
    double step_after;      // reference_step was 9.0 before
    int16_t channel_after;  // current_channel was 7 before
    std::vector<Message> messages;
  };
  const Case cases[] = {
      {"passes quietly", band_u, {{1, 450.0125, 0.0}}, check_passed, 6.25, 7, {}},
      {"no channel keeps the step",
       band_u,
       {},
       check_no_channel,
       9.0,
       1,
       {{"At least one channel must be programmed", 10, 17, 13, 62}}},
      {"no common step",
       band_u,
       {{1, 450.0, 450.0}, {3, 450.0025, 450.0}},
       check_no_common_step,
       0.0,
       3,
       {{"INVALID frequency", 10, 15, 14, 64}, {"Common Reference Frequency could not be found", 10, 15, 14, 64}}},
  };
  for (const Case& c : cases) {
    testing::reset_program_state();
    ui_init();
    shown.clear();
    programming_data.band = c.band;
    programming_data.channels = channel_table(c.channels);
    // 9.0 and 7 are values that no outcome in the table sets, so finding them afterwards proves
    // that they were left alone.
    reference_step = 9.0;
    current_channel = 7;
    wait_box_window = 0;
    // The quiet case gets no key: a message that appeared there would find no input, and starved()
    // is checked at the end.
    if (!c.messages.empty()) term.key(keys::enter);

    EXPECT_EQ(check_in_dialogs(), c.result) << c.name;
    EXPECT_EQ(reference_step, c.step_after) << c.name;
    EXPECT_EQ(current_channel, c.channel_after) << c.name;
    EXPECT_NE(wait_box_window, 0) << c.name << ": the wait box was opened";
    EXPECT_EQ(ui_current_window(), 0) << c.name << ": every window closed";
    EXPECT_NE(shown.last_showing("....Checking Programming Data...."), nullptr)
        << c.name << ": the wait box was shown";
    if (!c.messages.empty()) {
      EXPECT_EQ(shown_at("Checking Programming Data").first, 0) << c.name << ": wait box closed first";
    }
    for (const Message& m : c.messages) {
      const auto [r, col] = shown_at(m.line);
      // The text must lie inside the side borders. The 39 characters of the first message, between
      // columns 17 and 62, may start at 18 to 23; from 23 they end at 61.
      EXPECT_TRUE(r >= m.row1 && r <= m.row2 && col > m.col1 && col + static_cast<int>(m.line.size()) <= m.col2)
          << c.name << ": \"" << m.line << "\" at " << r << ", " << col;
    }
    EXPECT_EQ(term.pending(), 0u) << c.name;
  }
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
